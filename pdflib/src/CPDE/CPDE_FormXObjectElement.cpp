/*
 * Places a form XObject on the page as one element and never opens the form's content. The object
 * is held through m_ref, and the bounding box is worked out anew on each call from the form's own
 * /BBox and /Matrix. On writing, the context goes out before the reference, because Do paints
 * under the state in force when it runs.
 */
#include "CPDE/CPDE_FormXObjectElement.h"

CPDE_FormXObjectElement::CPDE_FormXObjectElement(const std::string& name, const GLOB_Object& form,
                                                 const CPDF_GraphicsState& state, const CPDF_MarksList& marks,
                                                 const CPDE_SharedResources& resources)
    : CPDE_ElementBase(state, marks, resources), m_ref(name, form) {}

GRPH_Rect CPDE_FormXObjectElement::BoundingBox(bool inPageSpace) const {
    CPDF_Form form = XObject();
    GRPH_Rect box = form.GetBBox();
    GRPH_Matrix m = form.GetMatrix();
    // The form's matrix applies first and the CTM second. Matrix products do not commute, so
    // swapping the two would misplace any form whose /Matrix is not trivial.
    if (inPageSpace) m = m.Multiply(GraphicsState().GetCTM());
    box.Transform(m);
    return box;
}

std::ostream& CPDE_FormXObjectElement::Dump(std::ostream& os) const {
    os << "\n*****CPDE Form XObject Element*****" << "\n";
    m_ref.Dump(os) << "\n";
    return CPDE_ElementBase::Dump(os);
}

void CPDE_FormXObjectElement::Write(GLOB_ObjectWriterBase& writer, CPDF_ResourcesDict& resources,
                                    CPDF_WrittenStateStack& stack, CPDF_MarksList& openMarks) const {
    WriteContext(writer, resources, stack, openMarks, 0);
    m_ref.Write(writer, resources, "Fm");
}

CPDE_ElementBase* CPDE_FormXObjectElement::Clone() const { return GLIB_NEW CPDE_FormXObjectElement(*this); }
