/*
 * Keeps a PostScript XObject as an opaque page element: it is dumped and written back by
 * reference, and its code is never interpreted here. Writing follows the same order as the other
 * XObject elements.
 */
#include "CPDE/CPDE_PSXObjectElement.h"

CPDE_PSXObjectElement::CPDE_PSXObjectElement(const std::string& name, const GLOB_Object& xobject,
                                             const CPDF_GraphicsState& state, const CPDF_MarksList& marks,
                                             const CPDE_SharedResources& resources)
    : CPDE_ElementBase(state, marks, resources), m_ref(name, xobject) {}

std::ostream& CPDE_PSXObjectElement::Dump(std::ostream& os) const {
    os << "\n*****CPDE PostScript XObject Element*****" << "\n";
    m_ref.Dump(os) << "\n";
    return CPDE_ElementBase::Dump(os);
}

void CPDE_PSXObjectElement::Write(GLOB_ObjectWriterBase& writer, CPDF_ResourcesDict& resources,
                                  CPDF_WrittenStateStack& stack, CPDF_MarksList& openMarks) const {
    // No state flags are requested, and the context must precede the reference that paints the
    // object.
    WriteContext(writer, resources, stack, openMarks, 0);
    m_ref.Write(writer, resources, "XObj");
}

CPDE_ElementBase* CPDE_PSXObjectElement::Clone() const { return GLIB_NEW CPDE_PSXObjectElement(*this); }
