/*
 * Declares a font base that answers questions about single CIDs from a font dictionary and keeps
 * what it has worked out: parsed /W ranges, widths by CID, box, stem widths and face, filled on
 * first request. SetDW and SetW drop the cached state that their key feeds, so /DW and /W should
 * be changed through them. The two derived classes differ in the type they report and in how a CID
 * becomes a glyph index: CIDFontType0 asks the face, CIDFontType2 uses a map. Writing direction is
 * a flag that picks which metrics the vectors come from.
 */
#pragma once
// The base of the CID-keyed fonts, the descendants of Type 0 fonts: widths
// from /W and /DW, vertical metrics from /W2 and /DW2, displacements, box
// and stem widths from the descriptor, outlines through a face.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "CPDF/CPDF_FontCore.h"
#include "FONT/FONT_FaceBase.h"

// Values are in thousandths. The member order is the order of a /W2 triple, and
// GetCIDVerticalMetrics fills the struct by position, so the order must stay.
struct CPDF_VerticalMetrics {
    double w1y, vx, vy;
};

class CPDF_CIDBaseFont : public CPDF_FontCore {
public:
    ~CPDF_CIDBaseFont() override;

    bool Validate(std::string* messages) override;
    bool IsStandardFont() override { return false; }
    bool IsEmbedded() override;
    // Embeds nothing, only reports whether a font file is already present.
    bool Embed() override { return IsEmbedded(); }
    bool IsHorizontal() override { return m_horizontal; }
    bool HasFontDescriptor() override { return GetDictionary().Get("FontDescriptor").GetType() == GLOB_TypeDict; }
    GLOB_Object GetFontDescriptor() override { return GetDictionary().Get("FontDescriptor"); }
    void SetFontDescriptor(const GLOB_Object& descriptor) override { SetFontDescriptorShared(descriptor); }
    CPDF_StemWidths GetStemWidths() override;
    GRPH_Rect GetFontBBox() override;
    void DecodeString(const std::string& bytes, CPDF_GlyphList& glyphs) override;
    CPDF_Displacement GetGlyphDisplacement(const CPDF_Glyph& glyph, double charSpacing, double wordSpacing) override;
    CPDF_Displacement GetStringDisplacement(const std::string& bytes, double charSpacing, double wordSpacing) override;
    bool IsSpaceGlyph(const CPDF_Glyph& glyph) override;
    bool HasGlyphOutlines() override;
    void AppendGlyphPath(const CPDF_Glyph& glyph, const GRPH_Matrix& matrix, GRPH_Path& path) override;
    virtual std::uint16_t GetGlyphIndex(const FONT_CMap::CIDValue& cid);

    // Can be switched between calls without clearing anything, as no cached value depends on it.
    void SetHorizontal(bool horizontal) { m_horizontal = horizontal; }
    double GetCIDWidth(const FONT_CMap::CIDValue& cid);
    CPDF_VerticalMetrics GetCIDVerticalMetrics(const FONT_CMap::CIDValue& cid);
    GRPH_Point GetCIDWidthVector(const FONT_CMap::CIDValue& cid);
    GRPH_Point GetCIDPositionVector(const FONT_CMap::CIDValue& cid);
    CPDF_Displacement GetCIDDisplacement(const FONT_CMap::CIDValue& cid, double charSpacing, double wordSpacing);
    void CreateFace();
    void ReleaseFace() { m_face.reset(); }
    // The font keeps ownership; the pointer dies with ReleaseFace, a new CreateFace or the font
    // itself.
    FONT_FaceBase* GetFace() {
        if (!m_face) CreateFace();
        return m_face.get();
    }
    GLOB_Object GetCIDSystemInfo() const { return GetDictionary().Get("CIDSystemInfo"); }
    void SetDW(double dw);
    // Both the found widths and the parsed ranges come from the old /W, so both go; the fresh
    // WidthRanges has read false and makes the next lookup parse again.
    void SetW(const GLOB_Object& w) {
        PutKey("W", w);
        m_widths.clear();
        m_widthRanges = WidthRanges();
    }
    void SetDW2(double vy, double w1y);
    // No cache to clear: /W2 is read from the dictionary at each call.
    void SetW2(const GLOB_Object& w2) { PutKey("W2", w2); }

protected:
    CPDF_CIDBaseFont(const GLOB_Object& dict, const FONT_ResourceContext* context) : CPDF_FontCore(dict, context) {}
    CPDF_CIDBaseFont(const std::string& subtype, const std::string& baseFont, const GLOB_Object& cidSystemInfo,
                     const GLOB_Object& descriptor, const GLOB_Doc* doc);

private:
    [[noreturn]] void ThrowLookup(const std::string& tail);
    double LookUpCIDWidth(std::int64_t cid);
    void ReadWidthRanges();

    // The ranges of /W, read once: CIDs first to last have the width, or
    // the widths array's elements (read when asked); index is the place of
    // the range's second element in /W, for messages.
    struct WidthRange {
        std::int64_t first, last;
        double width;
        int index;
        GLOB_Object widths;
    };
    struct WidthRanges {
        // Tells an absent /W, read but without ranges, from one not parsed yet.
        bool read = false;
        std::vector<WidthRange> ranges;
        std::string error;  // the damage that ends them, if any
    };
    WidthRanges m_widthRanges;
    // Widths already looked up, by CID.
    std::unordered_map<std::int64_t, double> m_widths;
    bool m_horizontal = true;
    GRPH_Rect m_bbox{0, 0, 0, 0};
    bool m_bboxRead = false;
    // Negative until GetStemWidths has run.
    double m_stemV = -1.0;
    double m_stemH = -1.0;
    std::unique_ptr<FONT_FaceBase> m_face;
};

class CPDF_CIDType0Font : public CPDF_CIDBaseFont {
public:
    CPDF_CIDType0Font(const GLOB_Object& dict, const FONT_ResourceContext* context) : CPDF_CIDBaseFont(dict, context) {}
    // Builds from the same dictionary and context. The caches and the face start empty, as the
    // unique_ptr cannot be copied, and the writing direction starts as horizontal.
    CPDF_CIDType0Font(const CPDF_CIDType0Font& other)
        : CPDF_CIDBaseFont(other.GetDictionary(), &other.GetResourceContext()) {}
    CPDF_CIDType0Font(const std::string& baseFont, const GLOB_Object& cidSystemInfo, const GLOB_Object& descriptor,
                      const GLOB_Doc* doc)
        : CPDF_CIDBaseFont("CIDFontType0", baseFont, cidSystemInfo, descriptor, doc) {}
    ~CPDF_CIDType0Font() override = default;
    int GetFontType() const override { return CPDF_FontType_CIDFontType0; }
};

class CPDF_CIDType2Font : public CPDF_CIDBaseFont {
public:
    CPDF_CIDType2Font(const GLOB_Object& dict, const FONT_ResourceContext* context) : CPDF_CIDBaseFont(dict, context) {}
    CPDF_CIDType2Font(const CPDF_CIDType2Font& other)
        : CPDF_CIDBaseFont(other.GetDictionary(), &other.GetResourceContext()) {}
    CPDF_CIDType2Font(const std::string& baseFont, const GLOB_Object& cidSystemInfo, const GLOB_Object& descriptor,
                      const GLOB_Doc* doc)
        : CPDF_CIDBaseFont("CIDFontType2", baseFont, cidSystemInfo, descriptor, doc) {}
    ~CPDF_CIDType2Font() override;

    bool Validate(std::string* messages) override;
    int GetFontType() const override { return CPDF_FontType_CIDFontType2; }
    // Unlike the base version it needs no face.
    std::uint16_t GetGlyphIndex(const FONT_CMap::CIDValue& cid) override;
    void SetCIDToGIDMap(const GLOB_Object& map);

    // Largest CIDToGIDMap read (two bytes for each of 65536 CIDs and more).
    static constexpr std::size_t kMaxMapBytes = 1u << 20;

private:
    bool m_mapLoaded = false;
    std::string m_mapBytes;  // empty: the identity
    // Chooses the path in GetGlyphIndex: a stream, even an empty one, makes it false.
    bool m_identity = true;
};
