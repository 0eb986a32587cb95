/*
 * Reads and writes a tiling pattern's settings directly in the dictionary of its stream object.
 * The functions here keep no copies, so what a setter stores is what the matching getter reads
 * next. New integers and the box array are made through the object's own document. The type
 * setters store the number as given; an unknown paint or tiling type is refused when its name is
 * asked for, as happens during a dump.
 */
#include "CPDF/CPDF_TilingPattern.h"

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_GeometryArrays.h"

// The base class receives pattern type 1 and the stream first, because the setters in the body
// write their keys into m_object.
CPDF_TilingPattern::CPDF_TilingPattern(int paintType, int tilingType, const GRPH_Rect& cell,
                                       const GRPH_Point& spacing, const CPDF_ResourcesDict& resources,
                                       const GLOB_Object& stream)
    : CPDF_PatternBase(1, stream) {
    SetPaintType(paintType);
    SetTilingType(tilingType);
    SetBBox(cell);
    SetSpacing(spacing);
    SetResources(resources);
}

void CPDF_TilingPattern::SetPaintType(int t) { m_object.PutKey("PaintType", m_object.GetDoc().NewInteger(t, false)); }
void CPDF_TilingPattern::SetTilingType(int t) {
    m_object.PutKey("TilingType", m_object.GetDoc().NewInteger(t, false));
}

GRPH_Rect CPDF_TilingPattern::GetBBox() const {
    // Starts at all zeros so that the rectangle has defined values before GLOB_GetRect is asked to
    // fill it.
    GRPH_Rect r(0, 0, 0, 0);
    GLOB_GetRect(m_object.Get("BBox"), r);
    return r;
}

void CPDF_TilingPattern::SetBBox(const GRPH_Rect& r) {
    GLOB_Doc doc = m_object.GetDoc();
    m_object.PutKey("BBox", GLOB_MakeRectArray(r, &doc));
}

GRPH_Point CPDF_TilingPattern::GetSpacing() const {
    // The typed getters refuse a missing or non-numeric step with an error
    // instead of reading a value of another type.
    return GRPH_Point(m_object.GetReal(std::string("XStep")), m_object.GetReal(std::string("YStep")));
}

void CPDF_TilingPattern::SetSpacing(const GRPH_Point& spacing) {
    m_object.PutReal("XStep", spacing.x);
    m_object.PutReal("YStep", spacing.y);
}

CPDF_ResourcesDict CPDF_TilingPattern::GetResources() const { return CPDF_ResourcesDict(m_object.Get("Resources")); }

void CPDF_TilingPattern::SetResources(const CPDF_ResourcesDict& resources) {
    m_object.PutKey("Resources", resources.GetObject());
}

// Accepts 1 and 2. Any other number throws 1128013, so a pattern with paint type 3 cannot be
// dumped.
std::string CPDF_TilingPattern::PaintTypeName(int value) {
    switch (value) {
        case 1: return "Colored Tiling Pattern";
        case 2: return "Uncolored Tiling Pattern";
        default: GLIB_THROW(CPDF_Exception, 1128013, "Unsupported pattern paint type: " << value);
    }
}

std::string CPDF_TilingPattern::TilingTypeName(int value) {
    switch (value) {
        case 1: return "Constant Spacing";
        case 2: return "No Distortion";
        case 3: return "Constant Spacing Faster Tiling";
        default: GLIB_THROW(CPDF_Exception, 1128013, "Unsupported pattern tiling type: " << value);
    }
}

void CPDF_TilingPattern::Dump(std::ostream& os) const {
    // The names, steps and matrix are fetched before anything is written, so an unsupported type
    // or a bad step throws while the output is still untouched.
    std::string paint = PaintTypeName(GetPaintType());
    std::string tiling = TilingTypeName(GetTilingType());
    GRPH_Point spacing = GetSpacing();
    GRPH_Matrix matrix = GetMatrix();
    os << "\n*******CPDF_TilingPattern*********\n"
       << "Paint Type  : " << paint << "Tiling Type : " << tiling << "Spacing     : " << spacing
       << "Matrix      : " << matrix;
}

