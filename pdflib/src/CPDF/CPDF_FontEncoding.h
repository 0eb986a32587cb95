#pragma once
// A view of a simple font's /Encoding value: the name of a base encoding or
// an encoding dictionary with /BaseEncoding and /Differences.
#include <cstdint>
#include <ostream>
#include <string>

#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Object.h"

enum CPDF_BaseEncoding {
    CPDF_BaseEncodingNone = 0,
    CPDF_BaseEncodingMacRoman = 1,
    CPDF_BaseEncodingMacExpert = 2,
    CPDF_BaseEncodingWinAnsi = 3,
};

std::string CPDF_BaseEncodingName(int code);
int CPDF_BaseEncodingFromName(const std::string& name);

class CPDF_FontEncoding {
public:
    // Walks /Differences as (code, glyph name) pairs: [10 /a /b 20 /c] gives
    // (10, a), (11, b), (20, c).
    class DifferencesIterator {
    public:
        explicit DifferencesIterator(const CPDF_FontEncoding& encoding);
        bool HasNext() const { return m_index < m_length; }
        // The next pair; false when the array holds no further name (a
        // trailing code, or an element of another type: the pair is not given).
        bool Next(std::uint16_t& code, std::string& glyphName);

    private:
        GLOB_Object m_differences;
        std::int32_t m_code = 0;
        int m_index = 0;
        int m_length = 0;
    };

    // The base code's name as a direct name object.
    CPDF_FontEncoding(int baseEncoding, const GLOB_Doc* doc);
    // A new encoding dictionary with /Type, /BaseEncoding (unless 0) and
    // /Differences.
    CPDF_FontEncoding(int baseEncoding, const GLOB_Object& differences, const GLOB_Doc* doc);
    explicit CPDF_FontEncoding(const GLOB_Object& object) : m_object(object) {}

    const GLOB_Object& GetObject() const { return m_object; }
    int GetBaseEncoding() const;
    bool HasDifferences() const;
    GLOB_Object GetDifferences() const;

    static bool Validate(const GLOB_Object& object, std::string* message);
    std::ostream& Dump(std::ostream& os) const;
    void DumpToTrace() const;

private:
    GLOB_Object m_object;
};
