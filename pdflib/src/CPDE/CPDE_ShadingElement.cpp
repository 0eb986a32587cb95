/*
 * Measures, dumps and writes a shading painted with sh. On writing, the shading object is
 * registered in the target resources, and the name returned there is used instead of the one it
 * was found under.
 */
#include "CPDE/CPDE_ShadingElement.h"

#include "GLOB/GLOB_ObjectWriterBase.h"

CPDE_ShadingElement::CPDE_ShadingElement(const std::string& name, const CPDF_Shading& shading,
                                         const CPDF_GraphicsState& state, const CPDF_MarksList& marks,
                                         const CPDE_SharedResources& resources)
    : CPDE_ElementBase(state, marks, resources), m_name(name), m_shading(shading) {}

GRPH_Rect CPDE_ShadingElement::BoundingBox(bool inPageSpace) const {
    // Without a shading there is no box to ask for, so the result is a default rectangle.
    if (m_shading.IsNull()) return GRPH_Rect();
    // The shading's own box is taken as it is; the CTM is applied only for page space, and the
    // element's clip plays no part.
    GRPH_Rect box = m_shading.GetBBox();
    if (inPageSpace) box.Transform(GraphicsState().GetCTM());
    return box;
}

std::ostream& CPDE_ShadingElement::Dump(std::ostream& os) const {
    os << "\n****CPDE Shading Element***\n";
    os << "Source Name        : " << m_name << "\n";
    os << "Shading            : ";
    m_shading.Dump(os);
    return os;
}

void CPDE_ShadingElement::Write(GLOB_ObjectWriterBase& writer, CPDF_ResourcesDict& resources,
                                CPDF_WrittenStateStack& stack, CPDF_MarksList& openMarks) const {
    WriteContext(writer, resources, stack, openMarks, 0);
    writer.WriteName(resources.AddShadingObject(m_shading.GetObject(), "Sh"));
    writer.WriteOperator("sh");
}

CPDE_ElementBase* CPDE_ShadingElement::Clone() const { return GLIB_NEW CPDE_ShadingElement(*this); }
