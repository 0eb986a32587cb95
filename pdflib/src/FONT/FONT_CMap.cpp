/*
 * Keeps code ranges in the order they were added and answers lookups from flattened copies of
 * them. The Add methods and Append extend the lists and reset m_sorted; the next lookup runs Sort,
 * which has Flatten turn each list into disjoint segments in code order, and Find searches these
 * by bisection. A segment names its entry by list index, so a changed list needs new segments
 * before it is searched. Lookup tries the code space, then the mappings, then the notdef mappings.
 */
#include "FONT/FONT_CMap.h"

#include <algorithm>
#include <map>

#include "FONT/FONT_Utils.h"
#include "GLIB/GLIB_Exception.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_ObjectFactory.h"

namespace {

// The code before / after a code in the code order (shorter codes first):
// false when there is none.
bool Previous(const FONT_CMap::Code& code, FONT_CMap::Code& out) {
    std::string bytes = code.ToBytes();
    // Borrows from the last nonzero byte and sets the zeros behind it to FF: <0100> gives <00FF>.
    for (std::size_t i = bytes.size(); i-- > 0;) {
        if (bytes[i] != 0) {
            bytes[i] = static_cast<char>(static_cast<unsigned char>(bytes[i]) - 1);
            for (std::size_t k = i + 1; k < bytes.size(); ++k) bytes[k] = static_cast<char>(0xFF);
            out = FONT_CMap::Code::FromBytes(bytes);
            return true;
        }
    }
    // A code of zeros only is the first of its length, so the largest shorter code precedes it:
    // <0000> gives <FF>, while <00> has none.
    if (bytes.size() <= 1) return false;
    out = FONT_CMap::Code::FromBytes(std::string(bytes.size() - 1, static_cast<char>(0xFF)));
    return true;
}

// The inverse walk: <00FF> gives <0100>, and a code of FF bytes only moves on to the first longer
// code, so <FF> gives <0000>.
FONT_CMap::Code Next(const FONT_CMap::Code& code) {
    std::string bytes = code.ToBytes();
    for (std::size_t i = bytes.size(); i-- > 0;) {
        if (static_cast<unsigned char>(bytes[i]) != 0xFF) {
            bytes[i] = static_cast<char>(static_cast<unsigned char>(bytes[i]) + 1);
            for (std::size_t k = i + 1; k < bytes.size(); ++k) bytes[k] = 0;
            return FONT_CMap::Code::FromBytes(bytes);
        }
    }
    return FONT_CMap::Code::FromBytes(std::string(bytes.size() + 1, '\0'));
}

}  // namespace

template <class Range>
FONT_CMap::Segments FONT_CMap::Flatten(const std::vector<Range>& list) {
    // Entries are laid over one another in the order they were added.
    std::map<Code, Segment> segments;  // by low code
    for (std::size_t e = 0; e < list.size(); ++e) {
        const Code& low = list[e].GetLow();
        const Code& high = list[e].GetHigh();
        // A reversed range covers nothing, but e still counts it, so later segments keep the right
        // index into the list.
        if (high < low) continue;
        // The segments laid so far are disjoint, so of those that start at or before low only the
        // nearest can reach into the new range.
        auto it = segments.upper_bound(low);
        if (it != segments.begin()) --it;
        std::vector<Segment> keep;
        while (it != segments.end() && it->second.low <= high) {
            Segment s = it->second;
            if (s.high >= low) {
                Code before;
                // What sticks out on either side of the new range survives with its old entry
                // number. With <00>-<FF> laid first and <20>-<7E> second, <00>-<1F> and <7F>-<FF>
                // stay with entry 0.
                if (s.low < low && Previous(low, before)) keep.push_back(Segment{s.low, before, s.entry});
                if (s.high > high) keep.push_back(Segment{Next(high), s.high, s.entry});
                it = segments.erase(it);
            } else {
                ++it;
            }
        }
        // The remainders go in only after the walk, so the loop does not meet them again.
        for (const Segment& s : keep) segments[s.low] = s;
        segments[low] = Segment{low, high, e};
    }
    // The map iterates by low code, which gives Find the sorted vector its binary search needs.
    Segments result;
    result.reserve(segments.size());
    for (auto& entry : segments) result.push_back(entry.second);
    return result;
}

const FONT_CMap::Segment* FONT_CMap::Find(const Segments& segments, const Code& code) {
    // Finds the first segment that starts after the code; the one before it is the only candidate,
    // and its high end decides whether the code falls in a gap.
    auto it = std::upper_bound(segments.begin(), segments.end(), code,
                               [](const Code& c, const Segment& s) { return c < s.low; });
    if (it == segments.begin()) return nullptr;
    --it;
    return code <= it->high ? &*it : nullptr;
}

// The result has two bytes, high byte first, even for small values: 0x41 becomes <0041>, which is
// not equal to <41>.
FONT_CMap::Code::Code(std::uint16_t value) {
    m_bytes += static_cast<char>(value >> 8);
    m_bytes += static_cast<char>(value & 0xFF);
}

void FONT_CMap::Code::Add(std::int64_t n) { m_bytes = FONT_Utils::AddToBytes(GetBytes(), m_bytes.size(), n); }

std::uint32_t FONT_CMap::Code::ToDWord() const {
    // Four bytes are all that fit in the result. The length is lost in the number: <00> and <0000>
    // both give 0.
    if (m_bytes.size() > 4) {
        GLIB_OStringStream os;
        WriteHex(os);
        GLIB_THROW(FONT_Exception, 1170002, "The CID string code " << os.str() << " cannot be converted to a DWord");
    }
    std::uint32_t v = 0;
    for (char c : m_bytes) v = (v << 8) | static_cast<unsigned char>(c);
    return v;
}

std::ostream& FONT_CMap::Code::WriteHex(std::ostream& os) const {
    return FONT_Utils::WriteHexBytes(GetBytes(), m_bytes.size(), os);
}

bool FONT_CMap::Code::operator<(const Code& o) const {
    if (m_bytes.size() != o.m_bytes.size()) return m_bytes.size() < o.m_bytes.size();
    // The bytes are compared unsigned because plain char may be signed, which would put <80>
    // before <7F> and break the order the segments rely on.
    return std::lexicographical_compare(m_bytes.begin(), m_bytes.end(), o.m_bytes.begin(), o.m_bytes.end(),
                                        [](char a, char b) {
                                            return static_cast<unsigned char>(a) < static_cast<unsigned char>(b);
                                        });
}

void FONT_CMap::CIDValue::Add(std::int64_t n) {
    if (m_kind == kInteger) {
        // The sum is made in unsigned arithmetic, so it wraps instead of overflowing a signed
        // integer; a negative n works the same way.
        m_integer = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_integer) + static_cast<std::uint32_t>(n));
    } else if (m_kind == kString) {
        m_text = FONT_Utils::AddToBytes(reinterpret_cast<const unsigned char*>(m_text.data()), m_text.size(), n);
    }
}

std::ostream& FONT_CMap::CIDValue::Write(std::ostream& os) const {
    if (m_kind == kString)
        return FONT_Utils::WriteHexBytes(reinterpret_cast<const unsigned char*>(m_text.data()), m_text.size(), os);
    if (m_kind == kName) return os << m_text;
    return os << m_integer;
}

FONT_CMap::CIDValue FONT_CMap::CodeRangeToCID::ValueFor(const Code& code) const {
    // Answering for the low code without ToDWord lets a single mapping have a code longer than 4
    // bytes; further into a range such a code raises 1170002.
    if (code == GetLow()) return m_value;
    if (code > GetLow() && code <= GetHigh()) {
        CIDValue v = m_value;
        // With low <20> and value 1, code <23> gives 1 + 3 = 4. The low code is that of the entry
        // as added, so a segment cut from its middle still counts from there.
        v.Add(static_cast<std::int64_t>(code.ToDWord()) - static_cast<std::int64_t>(GetLow().ToDWord()));
        return v;
    }
    return CIDValue();
}

FONT_CMap::FONT_CMap() : m_dictionary(GLOB_ObjectFactory::GetScratchDoc().NewDict(6, false)) {}

void FONT_CMap::Clear() {
    m_dictionary = GLOB_ObjectFactory::GetScratchDoc().NewDict(6, false);
    m_codeSpace.clear();
    m_mappings.clear();
    m_notdefs.clear();
    m_codeSpaceSegments.clear();
    m_mappingSegments.clear();
    m_notdefSegments.clear();
    m_sorted = false;
    m_maxCodeLength = 0;
}

void FONT_CMap::AddCodeSpaceRange(const Code& low, const Code& high) {
    m_sorted = false;
    m_codeSpace.emplace_back(low, high);
    // Kept up to date here rather than in Sort, so GetMaxCodeLength needs no sorting first.
    m_maxCodeLength = std::max({m_maxCodeLength, low.GetLength(), high.GetLength()});
}

void FONT_CMap::AddMapping(const Code& code, const CIDValue& value) {
    m_sorted = false;
    m_mappings.emplace_back(code, code, value);
}

void FONT_CMap::AddMappingRange(const Code& low, const Code& high, const CIDValue& value) {
    m_sorted = false;
    m_mappings.emplace_back(low, high, value);
}

void FONT_CMap::AddNotdefMapping(const Code& code, const CIDValue& value) {
    m_sorted = false;
    m_notdefs.emplace_back(code, code, value);
}

void FONT_CMap::AddNotdefRange(const Code& low, const Code& high, const CIDValue& value) {
    m_sorted = false;
    m_notdefs.emplace_back(low, high, value);
}

// Appended entries count as added last and win over those already here. The other map must be a
// different object, since the lists grow while its lists are read.
void FONT_CMap::Append(const FONT_CMap& other) {
    for (const CodeRange& r : other.m_codeSpace) AddCodeSpaceRange(r.GetLow(), r.GetHigh());
    m_mappings.insert(m_mappings.end(), other.m_mappings.begin(), other.m_mappings.end());
    m_notdefs.insert(m_notdefs.end(), other.m_notdefs.begin(), other.m_notdefs.end());
    m_sorted = false;
}

// Runs from const lookups and writes the mutable segments, so threads that share a map need a lock
// of their own even for lookups.
void FONT_CMap::Sort() const {
    if (m_sorted) return;
    m_codeSpaceSegments = Flatten(m_codeSpace);
    m_mappingSegments = Flatten(m_mappings);
    m_notdefSegments = Flatten(m_notdefs);
    m_sorted = true;
}

bool FONT_CMap::IsInCodeSpace(const Code& code) const {
    Sort();
    return Find(m_codeSpaceSegments, code) != nullptr;
}

FONT_CMap::CIDValue FONT_CMap::Lookup(const Code& code) const {
    // A code outside the code space gives CID 0 even if a mapping covers it. This call also runs
    // Sort, which the Find below depends on.
    if (!IsInCodeSpace(code)) return CIDValue();
    const Segment* s = Find(m_mappingSegments, code);
    if (!s) return LookupNotdef(code);
    return m_mappings[s->entry].ValueFor(code);
}

FONT_CMap::CIDValue FONT_CMap::LookupNotdef(const Code& code) const {
    if (!IsInCodeSpace(code)) return CIDValue();
    const Segment* s = Find(m_notdefSegments, code);
    // A notdef range gives its one value to the whole range, without the advance of ValueFor:
    // <00>-<1F> with value 1 gives 1 for <05>, not 6.
    return s ? m_notdefs[s->entry].GetValue() : CIDValue();
}
