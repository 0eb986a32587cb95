#pragma once
// One decoded character of a shown string (its code and the value its font
// gives the code) and the copy-on-write list a string decodes into.
#include <cstddef>
#include <vector>

#include "FONT/FONT_CMap.h"
#include "TMPL/TMPL_RefCountPrivateBase.h"

class CPDF_Glyph {
public:
    CPDF_Glyph() = default;
    CPDF_Glyph(const FONT_CMap::Code& code, const FONT_CMap::CIDValue& cid) : m_code(code), m_cid(cid) {}

    const FONT_CMap::Code& GetCode() const { return m_code; }
    const FONT_CMap::CIDValue& GetCID() const { return m_cid; }
    // The CID value as an integer (the glyph index of a simple font, the code
    // byte of a Type 3 font, normally the CID of a Type 0 font).
    std::int32_t GetInteger() const { return m_cid.GetInteger(); }
    bool operator==(const CPDF_Glyph& o) const { return m_code == o.m_code && m_cid == o.m_cid; }

private:
    FONT_CMap::Code m_code;
    FONT_CMap::CIDValue m_cid;
};

class CPDF_GlyphList : public TMPL_RefCountPrivateBase<std::vector<CPDF_Glyph>> {
public:
    CPDF_GlyphList() = default;

    std::size_t Size() const { return Read().size(); }
    bool IsEmpty() const { return Read().empty(); }
    const CPDF_Glyph& operator[](std::size_t i) const { return Read()[i]; }
    const CPDF_Glyph& GetAt(std::size_t i) const { return Read()[i]; }
    std::vector<CPDF_Glyph>::const_iterator begin() const { return Read().begin(); }
    std::vector<CPDF_Glyph>::const_iterator end() const { return Read().end(); }

    void Append(const CPDF_Glyph& glyph) { Write().push_back(glyph); }
    void RemoveLast(std::size_t n) {
        auto& v = Write();
        v.resize(n >= v.size() ? 0 : v.size() - n);
    }
    void Clear() { Write().clear(); }
    void Reserve(std::size_t n) { Write().reserve(n); }
    void MakeUnique() { TMPL_RefCountPrivateBase::MakeUnique(); }
    bool SharesWith(const CPDF_GlyphList& other) const { return SharesRecordWith(other); }
};
