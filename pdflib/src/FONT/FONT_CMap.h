#pragma once
// One parsed CMap: which byte sequences are character codes (code-space
// ranges), the value of each code or range of codes, and the value of codes
// that no mapping covers (notdef mappings). The Type 0 font owns one and cuts
// its strings into codes with it.
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "GLOB/GLOB_Object.h"

class FONT_CMap {
public:
    // A character code of one or more bytes, first byte first. A shorter code
    // orders before a longer one; codes of one length order by their bytes.
    class Code {
    public:
        Code() = default;
        explicit Code(unsigned char byte) : m_bytes(1, static_cast<char>(byte)) {}
        explicit Code(std::uint16_t value);
        Code(const unsigned char* bytes, std::size_t length)
            : m_bytes(reinterpret_cast<const char*>(bytes), length) {}
        static Code FromBytes(const std::string& bytes) {
            Code c;
            c.m_bytes = bytes;
            return c;
        }

        std::size_t GetLength() const { return m_bytes.size(); }
        const unsigned char* GetBytes() const { return reinterpret_cast<const unsigned char*>(m_bytes.data()); }
        unsigned char operator[](std::size_t i) const { return static_cast<unsigned char>(m_bytes[i]); }
        void AppendByte(unsigned char byte) { m_bytes += static_cast<char>(byte); }
        // The code plus n as a big-endian number of its own length.
        void Add(std::int64_t n);
        // The big-endian value of a code of up to 4 bytes; a longer code
        // raises 1170002.
        std::uint32_t ToDWord() const;
        const std::string& ToBytes() const { return m_bytes; }
        std::ostream& WriteHex(std::ostream& os) const;

        bool operator==(const Code& o) const { return m_bytes == o.m_bytes; }
        bool operator!=(const Code& o) const { return !(*this == o); }
        bool operator<(const Code& o) const;
        bool operator>(const Code& o) const { return o < *this; }
        bool operator<=(const Code& o) const { return !(o < *this); }
        bool operator>=(const Code& o) const { return !(*this < o); }

    private:
        std::string m_bytes;
    };

    // The value a CMap gives a code: a CID (kind 0), a byte string (kind 1)
    // or a name (kind 2). The cleared value is the CID 0.
    class CIDValue {
    public:
        enum Kind { kInteger = 0, kString = 1, kName = 2 };
        CIDValue() = default;
        explicit CIDValue(std::int32_t cid) : m_integer(cid) {}
        static CIDValue FromString(const std::string& bytes) { return CIDValue(kString, bytes); }
        static CIDValue FromName(const std::string& name) { return CIDValue(kName, name); }

        int GetKind() const { return m_kind; }
        std::int32_t GetInteger() const { return m_kind == kInteger ? m_integer : 0; }
        // The bytes of a string or name value (all of them, zeros included).
        const std::string& GetText() const { return m_text; }
        void Clear() { *this = CIDValue(); }
        // Integer + n; a string's bytes + n (with carry); a name unchanged.
        void Add(std::int64_t n);
        std::ostream& Write(std::ostream& os) const;
        bool operator==(const CIDValue& o) const {
            return m_kind == o.m_kind && (m_kind == kInteger ? m_integer == o.m_integer : m_text == o.m_text);
        }
        bool operator!=(const CIDValue& o) const { return !(*this == o); }

    private:
        CIDValue(Kind kind, const std::string& text) : m_kind(kind), m_text(text) {}
        Kind m_kind = kInteger;
        std::int32_t m_integer = 0;
        std::string m_text;
    };

    class CodeRange {
    public:
        CodeRange(const Code& low, const Code& high) : m_low(low), m_high(high) {}
        virtual ~CodeRange() = default;
        const Code& GetLow() const { return m_low; }
        const Code& GetHigh() const { return m_high; }

    private:
        Code m_low, m_high;
    };

    class CodeRangeToCID : public CodeRange {
    public:
        CodeRangeToCID(const Code& low, const Code& high, const CIDValue& value) : CodeRange(low, high), m_value(value) {}
        const CIDValue& GetValue() const { return m_value; }
        // The low code's value, advanced by the code's distance from it.
        CIDValue ValueFor(const Code& code) const;

    private:
        CIDValue m_value;
    };

    FONT_CMap();

    void Clear();
    void AddCodeSpaceRange(const Code& low, const Code& high);
    void AddMapping(const Code& code, const CIDValue& value);
    void AddMappingRange(const Code& low, const Code& high, const CIDValue& value);
    void AddNotdefMapping(const Code& code, const CIDValue& value);
    void AddNotdefRange(const Code& low, const Code& high, const CIDValue& value);
    // Appends the other map's code space, mappings and notdef mappings (not
    // its dictionary).
    void Append(const FONT_CMap& other);

    bool IsInCodeSpace(const Code& code) const;
    CIDValue Lookup(const Code& code) const;
    CIDValue LookupNotdef(const Code& code) const;

    // The CMap's own keys (CMapName, CIDSystemInfo, WMode, ...).
    const GLOB_Object& GetDictionary() const { return m_dictionary; }
    bool HasCodeSpace() const { return !m_codeSpace.empty(); }
    // The length of the longest code of the code space (0 when it is empty).
    std::size_t GetMaxCodeLength() const { return m_maxCodeLength; }
    std::size_t CountMappings() const { return m_mappings.size(); }

private:
    // Disjoint segments [low, high] of the code order, each naming the entry
    // (by its place in a list) that answers for the codes it covers: where
    // ranges overlap, the one added last.
    struct Segment {
        Code low, high;
        std::size_t entry;
    };
    using Segments = std::vector<Segment>;
    template <class Range>
    static Segments Flatten(const std::vector<Range>& list);
    static const Segment* Find(const Segments& segments, const Code& code);
    void Sort() const;

    GLOB_Object m_dictionary;
    std::vector<CodeRange> m_codeSpace;
    std::vector<CodeRangeToCID> m_mappings;
    std::vector<CodeRangeToCID> m_notdefs;
    mutable Segments m_codeSpaceSegments, m_mappingSegments, m_notdefSegments;
    mutable bool m_sorted = false;
    std::size_t m_maxCodeLength = 0;
};
