#include "CPDF/CPDF_Pattern.h"

#include "CPDF/CPDF_ShadingPattern.h"
#include "CPDF/CPDF_TilingPattern.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_GeometryArrays.h"
#include "GLOB/GLOB_ObjectFactory.h"

// --- CPDF_PatternBase --------------------------------------------------------

CPDF_PatternBase::CPDF_PatternBase(int patternType, const GLOB_Object& obj) : m_object(obj) {
    GLOB_Doc doc = m_object.GetDoc();
    m_object.PutKey("Type", doc.NewName("Pattern", false));
    m_object.PutKey("PatternType", doc.NewInteger(patternType, false));
}

CPDF_PatternBase::~CPDF_PatternBase() = default;

GRPH_Matrix CPDF_PatternBase::GetMatrix() const {
    GRPH_Matrix m;
    GLOB_Object a;
    if (m_object.Lookup("Matrix", a)) GLOB_GetMatrix(a, m);
    return m;
}

void CPDF_PatternBase::SetMatrix(const GRPH_Matrix& m) {
    if (m.IsIdentity()) {
        m_object.Remove("Matrix");
        return;
    }
    GLOB_Doc doc = m_object.GetDoc();
    m_object.PutKey("Matrix", GLOB_MakeMatrixArray(m, &doc));
}

std::string CPDF_PatternBase::PatternTypeName(int type) {
    switch (type) {
        case 1: return "Tiling Pattern";
        case 2: return "Smooth Shading Pattern";
        default: GLIB_FATAL("Unsupported pattern type: " << type);
    }
}

// --- CPDF_TilingPattern ------------------------------------------------------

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
    GRPH_Rect r(0, 0, 0, 0);
    GLOB_GetRect(m_object.Get("BBox"), r);
    return r;
}

void CPDF_TilingPattern::SetBBox(const GRPH_Rect& r) {
    GLOB_Doc doc = m_object.GetDoc();
    m_object.PutKey("BBox", GLOB_MakeRectArray(r, &doc));
}

GRPH_Point CPDF_TilingPattern::GetSpacing() const {
    auto num = [](const GLOB_Object& v) {
        return v.GetType() == GLOB_TypeInteger ? static_cast<double>(v.GetInteger()) : v.GetReal();
    };
    return GRPH_Point(num(m_object.Get("XStep")), num(m_object.Get("YStep")));
}

void CPDF_TilingPattern::SetSpacing(const GRPH_Point& spacing) {
    m_object.PutReal("XStep", spacing.x);
    m_object.PutReal("YStep", spacing.y);
}

CPDF_ResourcesDict CPDF_TilingPattern::GetResources() const { return CPDF_ResourcesDict(m_object.Get("Resources")); }

void CPDF_TilingPattern::SetResources(const CPDF_ResourcesDict& resources) {
    m_object.PutKey("Resources", resources.GetObject());
}

std::string CPDF_TilingPattern::PaintTypeName(int value) {
    switch (value) {
        case 1: return "Colored Tiling Pattern";
        case 2: return "Uncolored Tiling Pattern";
        default: GLIB_FATAL("Unsupported pattern paint type: " << value);
    }
}

std::string CPDF_TilingPattern::TilingTypeName(int value) {
    switch (value) {
        case 1: return "Constant Spacing";
        case 2: return "No Distortion";
        case 3: return "Constant Spacing Faster Tiling";
        default: GLIB_FATAL("Unsupported pattern tiling type: " << value);
    }
}

void CPDF_TilingPattern::Dump(std::ostream& os) const {
    std::string paint = PaintTypeName(GetPaintType());
    std::string tiling = TilingTypeName(GetTilingType());
    GRPH_Point spacing = GetSpacing();
    GRPH_Matrix matrix = GetMatrix();
    os << "\n*******CPDF_TilingPattern*********\n"
       << "Paint Type  : " << paint << "Tiling Type : " << tiling << "Spacing     : " << spacing
       << "Matrix      : " << matrix;
}

// --- CPDF_ShadingPattern -----------------------------------------------------

CPDF_ShadingPattern::CPDF_ShadingPattern(const CPDF_Shading& shading, GLOB_Doc* doc)
    : CPDF_PatternBase(2, doc ? doc->NewDict(3, true) : GLOB_ObjectFactory::NewDict(3, true)) {
    SetShading(shading);
}

void CPDF_ShadingPattern::SetExtGState(const GLOB_Object& gs) {
    if (gs.GetType() == GLOB_TypeDict) m_object.PutKey("ExtGState", gs);
    else m_object.Remove("ExtGState");
}

void CPDF_ShadingPattern::Dump(std::ostream& os) const {
    os << "\n*******CPDF_ShadingPattern*********\n"
       << "Matrix:        " << GetMatrix() << "\n"
       << "Has ExtGState: " << (HasExtGState() ? "Yes\n" : "No\n") << "Shading:       \n";
    GetShading().Dump(os);
}

// --- CPDF_Pattern ------------------------------------------------------------

CPDF_Pattern::CPDF_Pattern(const GLOB_Object& obj) {
    GLOB_Object t;
    int kind = obj.GetType();
    bool found = (kind == GLOB_TypeDict || kind == GLOB_TypeStream) && obj.Lookup("PatternType", t);
    if (!found || t.GetType() != GLOB_TypeInteger)
        GLIB_THROW(CPDF_Exception, 1128013, "Invalid or missing " << "PatternType" << " key");
    switch (t.GetInteger()) {
        case 1: m_core.Reset(GLIB_NEW CPDF_TilingPattern(obj)); break;
        case 2: m_core.Reset(GLIB_NEW CPDF_ShadingPattern(obj)); break;
        default: GLIB_THROW(CPDF_Exception, 1128013, "Unknown pattern type: " << t.GetInteger());
    }
}

CPDF_PatternBase& CPDF_Pattern::Core() const {
    if (m_core.IsNull()) GLIB_THROW(CPDF_Exception, 1128013, "The null pattern has no core");
    return *m_core;
}

void CPDF_Pattern::Dump(std::ostream& os) const {
    if (m_core.IsNull()) os << "<null pattern>";
    else m_core->Dump(os);
}

CPDF_TilingPattern CPDF_Pattern::GetTilingPattern() const { return dynamic_cast<const CPDF_TilingPattern&>(Core()); }
CPDF_ShadingPattern CPDF_Pattern::GetShadingPattern() const {
    return dynamic_cast<const CPDF_ShadingPattern&>(Core());
}

std::ostream& operator<<(std::ostream& os, const CPDF_Pattern& pattern) {
    pattern.Dump(os);
    return os;
}
