/*
 * Gives typed access to the dictionary keys and content stream of a tiling pattern, on top of the
 * object held by the base class. One constructor wraps an existing pattern; the other fills in the
 * keys on a given stream.
 */
#pragma once
// Tiling pattern (PatternType 1): a content stream repeated at fixed steps.
#include "CPDF/CPDF_PatternBase.h"
#include "CPDF/CPDF_ResourcesDict.h"
#include "GLOB/GLOB_StreamData.h"
#include "GRPH/GRPH_Point.h"
#include "GRPH/GRPH_Rect.h"

class CPDF_TilingPattern : public CPDF_PatternBase {
public:
    // Adds no keys and no checks of its own, so a bad value surfaces when a getter reads it.
    explicit CPDF_TilingPattern(const GLOB_Object& obj) : CPDF_PatternBase(obj) {}
    CPDF_TilingPattern(int paintType, int tilingType, const GRPH_Rect& cell, const GRPH_Point& spacing,
                       const CPDF_ResourcesDict& resources, const GLOB_Object& stream);

    // Any paint type other than 1 counts as uncolored, even one that PaintTypeName refuses.
    bool IsColored() const override { return GetPaintType() == 1; }
    void Dump(std::ostream& os) const override;

    int GetPaintType() const { return m_object.GetInteger(std::string("PaintType")); }
    int GetTilingType() const { return m_object.GetInteger(std::string("TilingType")); }
    void SetPaintType(int t);
    void SetTilingType(int t);
    GRPH_Rect GetBBox() const;
    void SetBBox(const GRPH_Rect& r);
    GRPH_Point GetSpacing() const;
    void SetSpacing(const GRPH_Point& spacing);
    CPDF_ResourcesDict GetResources() const;
    void SetResources(const CPDF_ResourcesDict& resources);
    GLOB_StreamData GetContentStream() const { return m_object.GetStreamData(); }

    static std::string PaintTypeName(int value);
    static std::string TilingTypeName(int value);
};
