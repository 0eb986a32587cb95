// Element hashing and identifiers: the mixing table, the cells of the
// coordinate hash, the table sizes and growth, and identifiers shared by
// elements the comparator finds equal.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "../../../pdflib/tests/CPDE/CPDE_ParseTestSupport.h"
#include "MERG/MERG_ElementHasher.h"
#include "MERG/MERG_ElementIDGenerator.h"

// The cases of this file live in a namespace of their own, so that their
// helpers do not meet those of the other test files compiled with them.
namespace MERG_ElementIDGeneratorTest_cases {

namespace {

const std::vector<std::string> kInks = {"Cyan", "Magenta", "Yellow", "Black"};

TEST(MERG_HashTableTest, ConstantsAreDistinctAndOfTwoFifteenBitHalves) {
    const std::uint32_t* t = MERG_HashTable();
    const std::uint32_t first[8] = {1704723652u, 1815568455u, 1497968994u, 1471033648u,
                                    1994737864u, 1561291160u, 1917742570u, 399272505u};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(t[i], first[i]);
    std::set<std::uint32_t> seen;
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(t[i] & 0x80008000u, 0u) << i;
        seen.insert(t[i]);
    }
    EXPECT_EQ(seen.size(), 256u);
}

TEST(MERG_HashTableTest, MixingAndCells) {
    std::uint32_t h = 0;
    MERG_HashMixByte(h, 257);  // low byte 1
    EXPECT_EQ(h, MERG_HashTable()[1]);
    std::uint32_t i = 0;
    MERG_HashMixInt(i, 0x00000102);  // bytes 2, 1, 0, 0
    EXPECT_EQ(i, MERG_HashTable()[2] + MERG_HashTable()[1] + 2 * MERG_HashTable()[0]);

    struct Case {
        double v;
        std::size_t size;
    } cases[] = {
        {1.2, 1},     // [1.14, 1.26] inside cell 2 of 0.48
        {0.48, 2},    // spans the boundary of cells 0 and 1
        {0.0, 1},     // truncation toward zero: -0.06 and 0.06 both give cell 0
        {-0.5, 2},
    };
    for (const Case& c : cases) {
        MERG_HashList list{0};
        MERG_HashCoordinate(c.v, 0.06, 0.48, list);
        EXPECT_EQ(list.size(), c.size) << c.v;
    }
    // Both coordinates on a boundary: four values.
    MERG_HashList list{0};
    MERG_HashCoordinate(0.48, 0.06, 0.48, list);
    MERG_HashCoordinate(0.96, 0.06, 0.48, list);
    EXPECT_EQ(list.size(), 4u);
}

TEST(MERG_HashTableTest, HugeCoordinatesHaveDefinedCells) {
    EXPECT_EQ(MERG_TruncateToInt32(1e300), 2147483647);
    EXPECT_EQ(MERG_TruncateToInt32(-1e300), -2147483647 - 1);
    EXPECT_EQ(MERG_TruncateToInt32(std::nan("")), 0);
    EXPECT_EQ(MERG_TruncateToInt32(-2.9), -2);
    MERG_HashList list{0};
    MERG_HashCoordinate(1e300, 0.06, 0.48, list);
    EXPECT_EQ(list.size(), 1u);
}

TEST(MERG_HashTableTest, TableSizes) {
    EXPECT_EQ(MERG_NextTableSize(0), 5003u);
    EXPECT_EQ(MERG_NextTableSize(5003), 5003u);
    EXPECT_EQ(MERG_NextTableSize(5004), 10007u);
    EXPECT_EQ(MERG_NextTableSize(300000), 320009u);
    EXPECT_EQ(MERG_NextTableSize(4000000), 320009u);
}

class MERG_ElementIDGeneratorTest : public CPDE_ParseTest {
protected:
    CPDE_Element First(const std::string& content) { return Parse(content).front(); }
    MERG_ElementIDGenerator m_ids{5000, kInks, MERG_ComparatorSettings(), 0.75};
};

TEST_F(MERG_ElementIDGeneratorTest, EqualElementsShareAnIdentifier) {
    EXPECT_EQ(m_ids.BucketCount(), 5003u);
    EXPECT_EQ(m_ids.LoadLimit(), 75u);
    CPDE_Element a = First("0 0 0 1 k 10 10 20 20 re f");
    EXPECT_EQ(m_ids.IdFor(a), 1);
    EXPECT_EQ(m_ids.IdFor(a), 1);
    EXPECT_EQ(m_ids.Count(), 1);
    // 0.05 away, across the cell boundary at 9.6 + ... as well as inside a cell.
    EXPECT_EQ(m_ids.IdFor(First("0 0 0 1 k 10.05 10.05 20 20 re f")), 1);
    EXPECT_EQ(m_ids.IdFor(First("0 0 0 1 k 0.45 0.45 5 5 re f")), 2);
    EXPECT_EQ(m_ids.IdFor(First("0 0 0 1 k 0.5 0.5 5 5 re f")), 2);  // the other side of 0.48
    EXPECT_EQ(m_ids.IdFor(First("1 0 0 0 k 10 10 20 20 re f")), 3);  // another ink
    EXPECT_EQ(m_ids.Count(), 3);
    EXPECT_TRUE(m_ids.ElementAt(4).IsEmpty());
}

TEST_F(MERG_ElementIDGeneratorTest, TheTableGrowsPastItsLoadLimit) {
    // 3801 used buckets of 5003 pass the limit of 75 per cent (3801 / 50 > 75).
    for (std::uint32_t h = 0; h < 3801; ++h) m_ids.Insert(1, h);
    EXPECT_EQ(m_ids.BucketCount(), 5003u);
    m_ids.IdFor(Parse("0 0 1 1 re f").front());
    EXPECT_EQ(m_ids.BucketCount(), 10007u);
    EXPECT_LE(static_cast<std::uint32_t>(m_ids.UsedBuckets()) / 100u, 75u);
    // Every entry is still found after the entries were re-linked.
    for (std::uint32_t h = 0; h < 3801; h += 97) EXPECT_EQ(m_ids.FindEntries(h).size(), 1u) << h;
}

// An element within the tolerance of two registered elements that are not
// within it of each other takes the smaller identifier, whichever of the two
// was registered first (and so whichever sits first in the shared chains).
TEST_F(MERG_ElementIDGeneratorTest, TheSmallestEqualIdentifierWins) {
    const std::string near = "0 0 0 1 k 10 10 20 20 re f", far = "0 0 0 1 k 10.1 10.1 20 20 re f",
                      between = "0 0 0 1 k 10.05 10.05 20 20 re f";
    for (bool nearFirst : {true, false}) {
        MERG_ElementIDGenerator ids(5000, kInks, MERG_ComparatorSettings(), 0.75);
        EXPECT_EQ(ids.IdFor(First(nearFirst ? near : far)), 1);
        EXPECT_EQ(ids.IdFor(First(nearFirst ? far : near)), 2);
        EXPECT_EQ(ids.IdFor(First(between)), 1) << nearFirst;
        EXPECT_EQ(ids.Count(), 2);
    }
}

// The steps a caller that looks ahead takes (hash values, cache hints, then
// the look-up) give the identifiers of IdFor, on a page of repeats, near
// repeats, colours and a table that grows on the way.
TEST_F(MERG_ElementIDGeneratorTest, LookingAheadGivesTheSameIdentifiers) {
    std::string content;
    for (int i = 0; i < 7000; ++i) {
        // Every box twice, the second time 0.03 away; every tenth in cyan.
        const int cell = (i * 7919) % 3500;
        content += std::to_string(cell % 10 == 0 ? 1 : 0) + " 0 0 1 k " + std::to_string(cell % 50 * 3 + i / 3500 * 0.03) +
                   " " + std::to_string(cell / 50 * 3) + " 2 2 re f ";
    }
    const std::vector<CPDE_Element> elements = Parse(content);
    ASSERT_EQ(elements.size(), 7000u);
    MERG_ElementIDGenerator ahead(5000, kInks, MERG_ComparatorSettings(), 0.5);
    std::vector<MERG_HashList> hashes(elements.size());
    std::vector<std::int32_t> expected, got;
    for (const CPDE_Element& e : elements) expected.push_back(m_ids.IdFor(e));
    for (std::size_t i = 0; i < elements.size(); ++i) {
        ahead.HashOf(elements[i], hashes[i]);
        ahead.PrefetchBuckets(hashes[i]);
        if (i >= 1) ahead.PrefetchChains(hashes[i - 1]);
        if (i >= 2) got.push_back(ahead.IdFor(elements[i - 2], hashes[i - 2]));
    }
    for (std::size_t i = elements.size() - 2; i < elements.size(); ++i) got.push_back(ahead.IdFor(elements[i], hashes[i]));
    EXPECT_EQ(got, expected);
    EXPECT_EQ(m_ids.Count(), 3500);  // repeats share identifiers
    EXPECT_GT(ahead.BucketCount(), 5003u);
    EXPECT_GE(ahead.LongestChain(), 1);
}

// Identifiers against the definition, worked out by brute force: the
// smallest identifier of an earlier distinct element the comparator finds
// equal, else a new one. Boxes on a small grid 0.02 to 0.1 apart (around
// the tolerance of 0.06, so that one element is equal to several that are
// not equal to each other), in two colours, each page in its own order;
// a load limit of 1 % makes the table grow again and again on the way, and
// the steps of a caller that looks ahead must give the same identifiers.
TEST_F(MERG_ElementIDGeneratorTest, IdentifiersAreTheSmallestEqualOnesWhateverTheOrder) {
    std::string content;
    for (int i = 0; i < 400; ++i) {
        const int k = (i * 37) % 400;
        const double x = 10 + (k % 10) * 0.9 + (k / 10 % 4) * 0.04, y = 20 + (k / 40) * 0.03;
        content += std::string(k % 7 == 0 ? "1 0 0 0 k " : "0 0 0 1 k ") + std::to_string(x) + " " +
                   std::to_string(y) + " 5 5 re f ";
    }
    const std::vector<CPDE_Element> forward = Parse(content);
    ASSERT_EQ(forward.size(), 400u);
    const std::vector<CPDE_Element> backward(forward.rbegin(), forward.rend());
    const MERG_ElementComparator comparator(kInks, MERG_ComparatorSettings());
    for (const std::vector<CPDE_Element>* page : {&forward, &backward}) {
        std::vector<std::int32_t> expected;
        std::vector<const CPDE_Element*> distinct;
        for (const CPDE_Element& e : *page) {
            std::int32_t id = 0;
            for (std::size_t d = 0; d < distinct.size() && id == 0; ++d)
                if (comparator.Compare(*distinct[d], e) == 0) id = static_cast<std::int32_t>(d + 1);
            if (id == 0) {
                distinct.push_back(&e);
                id = static_cast<std::int32_t>(distinct.size());
            }
            expected.push_back(id);
        }
        ASSERT_LT(distinct.size(), page->size());  // some elements are equal to earlier ones

        MERG_ElementIDGenerator plain(0, kInks, MERG_ComparatorSettings(), 0.01);
        MERG_ElementIDGenerator ahead(0, kInks, MERG_ComparatorSettings(), 0.01);
        std::vector<std::int32_t> fromPlain, fromAhead;
        std::vector<MERG_HashList> hashes(page->size());
        for (std::size_t i = 0; i < page->size(); ++i) {
            fromPlain.push_back(plain.IdFor((*page)[i]));
            ahead.HashOf((*page)[i], hashes[i]);
            ahead.PrefetchBuckets(hashes[i]);
            if (i >= 1) ahead.PrefetchChains(hashes[i - 1]);
            if (i >= 2) fromAhead.push_back(ahead.IdFor((*page)[i - 2], hashes[i - 2]));
        }
        for (std::size_t i = page->size() - 2; i < page->size(); ++i)
            fromAhead.push_back(ahead.IdFor((*page)[i], hashes[i]));
        EXPECT_EQ(fromPlain, expected);
        EXPECT_EQ(fromAhead, expected);
        EXPECT_EQ(plain.Count(), static_cast<std::int32_t>(distinct.size()));
        EXPECT_GT(plain.BucketCount(), 5003u);
        for (std::int32_t id = 1; id <= plain.Count(); ++id)
            EXPECT_EQ(plain.ElementAt(id).Object(), distinct[static_cast<std::size_t>(id - 1)]->Object());
    }
}

// Pairs whose hash values collide: an element registered under values of
// another element is compared with it and not taken for it; the pairs of one
// value are all found across the end of the table and among other values
// that share their run.
TEST_F(MERG_ElementIDGeneratorTest, CollidingValuesAreComparedAndAllFound) {
    const CPDE_Element a = First("0 0 0 1 k 10 10 20 20 re f"), b = First("0 0 0 1 k 300 400 20 20 re f");
    MERG_HashList valuesOfB;
    m_ids.HashOf(b, valuesOfB);
    EXPECT_EQ(m_ids.IdFor(a), 1);
    for (std::uint32_t h : valuesOfB) m_ids.Insert(1, h);  // a now sits under b's values too
    EXPECT_EQ(m_ids.IdFor(b), 2);
    EXPECT_EQ(m_ids.IdFor(b), 2);
    EXPECT_EQ(m_ids.IdFor(a), 1);

    // A value whose home slot lies within 1000 slots of the table's end: a
    // run of 4000 pairs from there wraps around to the start.
    MERG_ElementIDGenerator ids(5000, kInks, MERG_ComparatorSettings(), 0.75);
    std::uint32_t wrapping = 0;
    for (std::uint32_t h = 1;; ++h) {
        MERG_ElementIDGenerator probe(5000, kInks, MERG_ComparatorSettings(), 0.75);
        probe.Insert(1, h);
        if (probe.FindEntries(h).front() > static_cast<std::int32_t>(probe.BucketCount()) - 1000) {
            wrapping = h;
            break;
        }
    }
    for (std::int32_t id = 1; id <= 4000; ++id) {
        ids.Insert(id, wrapping);
        if (id % 100 == 0) ids.Insert(id, wrapping + 1);  // other values inside the same run
    }
    const std::vector<std::int32_t> slots = ids.FindEntries(wrapping);
    EXPECT_EQ(slots.size(), 4000u);
    EXPECT_EQ(std::set<std::int32_t>(slots.begin(), slots.end()).size(), 4000u);
    EXPECT_NE(std::find(slots.begin(), slots.end(), 1), slots.end());
    EXPECT_NE(std::find(slots.begin(), slots.end(), static_cast<std::int32_t>(ids.BucketCount())), slots.end());
    EXPECT_EQ(ids.FindEntries(wrapping + 1).size(), 40u);
    EXPECT_EQ(ids.BucketCount(), 5003u);  // 4040 pairs still fit in 5003 slots
    EXPECT_GE(ids.LongestChain(), 4000);
}

// Growth: past nine tenths of the slots the table grows whatever its limit,
// through the list of sizes and past its end; with a limit of 0 it grows no
// further than the list's sizes while at most half full.
TEST_F(MERG_ElementIDGeneratorTest, TheTableGrowsPastTheListButNotWithoutEnd) {
    struct Case {
        double load;
        std::uint32_t pairs;
        std::uint32_t minSlots, maxSlots;
    } cases[] = {
        {0.75, 4502, 5003, 5003},        // nine tenths of 5003: still fits
        {0.75, 4503, 10007, 10007},      // one more: the next size
        {2.0, 300000, 320010, 700000},   // past the list's end
    };
    for (const Case& c : cases) {
        MERG_ElementIDGenerator ids(5000, kInks, MERG_ComparatorSettings(), c.load);
        for (std::uint32_t h = 0; h < c.pairs; ++h) ids.Insert(1, h * 2654435761u);
        EXPECT_GE(ids.BucketCount(), c.minSlots) << c.pairs;
        EXPECT_LE(ids.BucketCount(), c.maxSlots) << c.pairs;
        EXPECT_EQ(ids.EntryCount(), c.pairs);
        for (std::uint32_t h = 0; h < c.pairs; h += 997) EXPECT_EQ(ids.FindEntries(h * 2654435761u).size(), 1u) << h;
    }
    // 5000 pairs are a load past 0 % up to 500,000 slots.
    MERG_ElementIDGenerator none(5000, kInks, MERG_ComparatorSettings(), 0.0);
    for (std::uint32_t h = 0; h < 5000; ++h) none.Insert(1, h * 2654435761u);
    EXPECT_EQ(none.IdFor(First("0 0 1 1 re f")), 1);
    EXPECT_EQ(none.IdFor(First("5 5 1 1 re f")), 2);
    EXPECT_GT(none.BucketCount(), 80021u);
    EXPECT_LE(none.BucketCount(), 320009u);
}

// A text object kept whole (clipping text) of many strings, each placed on
// a cell boundary so that each position would double the hash list: the
// list stays short, and equal objects share an identifier while objects
// that differ in a later string do not.
TEST_F(MERG_ElementIDGeneratorTest, ManyStringsOfClippingTextHashToAShortList) {
    Put("Font", "F1", m_doc.ParseObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
    auto text = [](int strings, const std::string& last) {
        std::string content = "BT /F1 12 Tf 7 Tr ";
        for (int k = 0; k < strings; ++k)
            content += "1 0 0 1 " + std::to_string((10 + k) * 1.92) + " " + std::to_string((20 + k) * 1.44) + " Tm (" +
                       (k + 1 == strings ? last : "a") + ") Tj ";
        return content + "ET";
    };
    const CPDE_Element a = First(text(40, "a")), same = First(text(40, "a")), other = First(text(40, "b"));
    ASSERT_EQ(a.Type(), CPDE_TextObjectType);
    MERG_HashList values;
    m_ids.HashOf(a, values);
    EXPECT_LE(values.size(), 16u);
    EXPECT_EQ(m_ids.IdFor(a), 1);
    EXPECT_EQ(m_ids.IdFor(other), 2);
    EXPECT_EQ(m_ids.IdFor(same), 1);
    // Boxes on cell boundaries still double the list, once per coordinate.
    m_ids.HashOf(First("1.92 1.44 5 5 re f"), values);
    EXPECT_EQ(values.size(), 4u);
}

// The hasher keeps what the last few device colours mix in: a page of
// many colours, each hashed again after others pushed it out, hashes as a
// fresh hasher hashes each element alone (device, separation and pattern
// colours, fills and strokes).
TEST_F(MERG_ElementIDGeneratorTest, KeptColoursHashAsAFreshHasher) {
    Put("ColorSpace", "Gold", m_doc.ParseObject("[/Separation /Gold /DeviceCMYK << /FunctionType 2 /Domain [0 1] "
                                                "/C0 [0 0 0 0] /C1 [0 0.2 1 0] /N 1 >>]"));
    std::string content;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 12; ++i) {
            const double t = i / 11.0;
            content += std::to_string(t) + " 0 0 " + std::to_string(1 - t) + " k 0 0 5 5 re f ";
            content += std::to_string(t) + " g 1 1 5 5 re f ";
            content += "0 " + std::to_string(t) + " 0 RG 2 2 m 8 8 l S ";
        }
        content += "/Gold cs 0.5 sc 3 3 4 4 re f /DeviceGray cs ";
    }
    const std::vector<CPDE_Element> elements = Parse(content);
    ASSERT_EQ(elements.size(), 74u);
    MERG_ElementHasher kept(kInks, MERG_ComparatorSettings());
    MERG_HashList fromKept, fromFresh;
    for (const CPDE_Element& e : elements) {
        kept.Hash(e, fromKept);
        MERG_ElementHasher(kInks, MERG_ComparatorSettings()).Hash(e, fromFresh);
        EXPECT_EQ(fromKept, fromFresh);
    }
}

}  // namespace

}  // namespace MERG_ElementIDGeneratorTest_cases
