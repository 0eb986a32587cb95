/*
 * Creates a shading pattern dictionary, maintains its optional graphics state and prints both. The
 * base class is built with the new dictionary first, because SetShading in the constructor body
 * already writes into m_object.
 */
#include "CPDF/CPDF_ShadingPattern.h"

#include "GLOB/GLOB_ObjectFactory.h"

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

