/*
 * Walks the bytes of a CFF font program to collect its strings and the string number (SID) of each
 * glyph. Read goes through header, Name INDEX, Top DICT INDEX and String INDEX in that order,
 * because each start is known only from what came before. The first Top DICT then gives the
 * offsets that lead to the glyph count and the charset. Positions count from the start of the
 * data, and a part that does not fit ends the reading early.
 */
#include "FKIT/iFKIT_Cff.h"

#include <utility>

namespace {

// Get and At check nothing themselves, so a caller has to establish the range first, with Has or
// an earlier bound.
class Reader {
public:
    Reader(const unsigned char* data, std::size_t length) : m_data(data), m_length(length) {}
    // Subtracting from the length, rather than adding pos and n, cannot wrap round: with length 10
    // and pos 8, n of 2 passes and 3 fails.
    bool Has(std::size_t pos, std::size_t n) const { return pos <= m_length && n <= m_length - pos; }
    std::uint32_t Get(std::size_t pos, std::size_t n) const {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < n; ++i) v = (v << 8) | m_data[pos + i];
        return v;
    }
    const unsigned char* At(std::size_t pos) const { return m_data + pos; }
    std::size_t Length() const { return m_length; }

private:
    const unsigned char* m_data;
    std::size_t m_length;
};

// One INDEX: the start of each element and the position after the INDEX.
struct Index {
    std::vector<std::size_t> starts;  // count + 1 entries
    std::size_t end = 0;
    bool ok = false;
    std::size_t Count() const { return starts.empty() ? 0 : starts.size() - 1; }
};

Index ReadIndex(const Reader& r, std::size_t pos) {
    Index index;
    if (!r.Has(pos, 2)) return index;
    std::uint32_t count = r.Get(pos, 2);
    if (count == 0) {
        index.starts.push_back(pos + 2);
        index.end = pos + 2;
        index.ok = true;
        return index;
    }
    if (!r.Has(pos + 2, 1)) return index;
    std::uint32_t offSize = r.Get(pos + 2, 1);
    if (offSize < 1 || offSize > 4) return index;
    std::size_t offsets = pos + 3;
    if (!r.Has(offsets, (static_cast<std::size_t>(count) + 1) * offSize)) return index;
    // Offsets count from 1, so the base lies one byte before the data. With pos 4, one element and
    // offSize 1, the offsets fill bytes 7 and 8, the base is 8 and offset 1 gives byte 9.
    std::size_t dataBase = offsets + (static_cast<std::size_t>(count) + 1) * offSize - 1;
    std::uint32_t previous = 0;
    for (std::uint32_t i = 0; i <= count; ++i) {
        std::uint32_t off = r.Get(offsets + static_cast<std::size_t>(i) * offSize, offSize);
        // Offsets that never fall keep element lengths from going negative; the last element may
        // end exactly where the data ends.
        if (off < 1 || off < previous || !r.Has(dataBase, off)) return index;
        previous = off;
        index.starts.push_back(dataBase + off);
    }
    index.end = index.starts.back();
    index.ok = true;
    return index;
}

// The operands of the operators of a DICT that the names need.
struct TopDict {
    std::int64_t charset = 0;
    std::int64_t charStrings = -1;
    bool ros = false;
};

// Operands come before their operator, so they pile up until one arrives, which uses at most the
// last and clears them. An operand cut off by the end stops the loop, and what was found so far is
// returned.
TopDict ReadTopDict(const Reader& r, std::size_t begin, std::size_t end) {
    TopDict dict;
    std::vector<std::int64_t> operands;
    std::size_t p = begin;
    while (p < end) {
        unsigned b0 = *r.At(p);
        if (b0 <= 21) {
            unsigned op = b0;
            ++p;
            if (b0 == 12) {
                if (p >= end) break;
                op = 1200 + *r.At(p);
                ++p;
            }
            if (op == 15 && !operands.empty()) dict.charset = operands.back();
            if (op == 17 && !operands.empty()) dict.charStrings = operands.back();
            if (op == 1230) dict.ros = true;
            operands.clear();
        } else if (b0 == 28) {
            if (p + 3 > end) break;
            operands.push_back(static_cast<std::int16_t>(r.Get(p + 1, 2)));
            p += 3;
        } else if (b0 == 29) {
            if (p + 5 > end) break;
            operands.push_back(static_cast<std::int32_t>(r.Get(p + 1, 4)));
            p += 5;
        } else if (b0 == 30) {
            // A real number: nibbles up to the terminator 0xF.
            ++p;
            while (p < end) {
                unsigned b = *r.At(p++);
                if ((b & 0x0F) == 0x0F || (b >> 4) == 0x0F) break;
            }
            operands.push_back(0);
        } else if (b0 >= 32 && b0 <= 246) {
            operands.push_back(static_cast<std::int64_t>(b0) - 139);
            ++p;
        } else if (b0 >= 247 && b0 <= 250) {
            if (p + 2 > end) break;
            // Bytes 247 0 give 108, and 250 255 give 3 * 256 + 255 + 108 = 1131; the next branch
            // mirrors this down to -1131.
            operands.push_back((static_cast<std::int64_t>(b0) - 247) * 256 + *r.At(p + 1) + 108);
            p += 2;
        } else if (b0 >= 251 && b0 <= 254) {
            if (p + 2 > end) break;
            operands.push_back(-(static_cast<std::int64_t>(b0) - 251) * 256 - *r.At(p + 1) - 108);
            p += 2;
        } else {
            ++p;  // reserved
        }
    }
    return dict;
}

}  // namespace

void iFKIT_CffNames::Read(const unsigned char* data, std::size_t length) {
    cidKeyed = false;
    strings.clear();
    sids.clear();
    Reader r(data, length);
    if (!r.Has(0, 4)) return;
    std::size_t hdrSize = r.Get(2, 1);
    Index names = ReadIndex(r, hdrSize);
    if (!names.ok) return;
    Index top = ReadIndex(r, names.end);
    if (!top.ok || top.Count() < 1) return;
    Index stringIndex = ReadIndex(r, top.end);
    if (!stringIndex.ok) return;
    for (std::size_t i = 0; i < stringIndex.Count(); ++i)
        strings.emplace_back(reinterpret_cast<const char*>(r.At(stringIndex.starts[i])),
                             stringIndex.starts[i + 1] - stringIndex.starts[i]);
    TopDict dict = ReadTopDict(r, top.starts[0], top.starts[1]);
    cidKeyed = dict.ros;
    // The charset of a CID-keyed font holds CIDs, not SIDs, so sids stays empty for one.
    if (cidKeyed || dict.charStrings < 0 || static_cast<std::uint64_t>(dict.charStrings) >= length) return;
    Index charStrings = ReadIndex(r, static_cast<std::size_t>(dict.charStrings));
    if (!charStrings.ok) return;
    std::size_t nGlyphs = charStrings.Count();
    if (dict.charset == 0) {
        // The ISOAdobe charset: glyph i is SID i.
        for (std::size_t g = 0; g < nGlyphs && g <= 228; ++g) sids.push_back(static_cast<std::int32_t>(g));
        return;
    }
    if (dict.charset < 3 || static_cast<std::uint64_t>(dict.charset) >= length) return;  // expert sets: unknown
    // A charset leaves out glyph 0, whose SID is 0, so the list starts with it.
    std::vector<std::int32_t> out{0};
    std::size_t p = static_cast<std::size_t>(dict.charset);
    unsigned format = r.Get(p, 1);
    ++p;
    while (out.size() < nGlyphs) {
        if (format == 0) {
            if (!r.Has(p, 2)) return;
            out.push_back(static_cast<std::int32_t>(r.Get(p, 2)));
            p += 2;
        } else if (format == 1 || format == 2) {
            std::size_t nLeftSize = format == 1 ? 1 : 2;
            if (!r.Has(p, 2 + nLeftSize)) return;
            std::uint32_t first = r.Get(p, 2);
            std::uint32_t nLeft = r.Get(p + 2, nLeftSize);
            p += 2 + nLeftSize;
            // nLeft counts the glyphs after the first: first 34 and nLeft 2 give 34, 35 and 36.
            // The size test cuts a range that runs past the last glyph.
            for (std::uint32_t k = 0; k <= nLeft && out.size() < nGlyphs; ++k)
                out.push_back(static_cast<std::int32_t>(first + k));
        } else {
            return;
        }
    }
    // Stored only once the glyphs are covered, so a charset cut short leaves sids empty instead of
    // partly filled.
    sids = std::move(out);
}
