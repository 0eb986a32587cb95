/*
 * Lets an image XObject serve as a page element by answering the questions of the image base class
 * from the object behind m_ref. The CPDF_Image is built afresh for each question, so the element
 * keeps no copy of parameters or mask kind that could go stale. The kind of mask decides which
 * image describes the painted shape.
 */
#include "CPDE/CPDE_ImageXObjectElement.h"

CPDE_ImageXObjectElement::CPDE_ImageXObjectElement(const std::string& name, const GLOB_Object& image,
                                                   const CPDF_GraphicsState& state, const CPDF_MarksList& marks,
                                                   const CPDE_SharedResources& resources)
    : CPDE_ImageElementBase(state, marks, resources), m_ref(name, image) {}

bool CPDE_ImageXObjectElement::IsSameXObject(const CPDE_ImageXObjectElement& other) const {
    // Two elements without an object are not the same XObject, even if their null handles compare
    // equal.
    return m_ref.Object() == other.m_ref.Object() && !m_ref.Object().IsNullHandle();
}

CPDF_ImageParams CPDE_ImageXObjectElement::GetParams() const { return XObject().GetParams(); }
bool CPDE_ImageXObjectElement::IsImageMask() const { return XObject().GetMaskKind() == CPDF_IMK_ImageMask; }
// An image mask counts as having a mask too, not only an image with a separate mask or a colour
// key.
bool CPDE_ImageXObjectElement::HasMask() const { return XObject().GetMaskKind() != CPDF_IMK_NoMask; }

GLOB_Object CPDE_ImageXObjectElement::GetShapeImage(GLOB_Doc& target) const {
    CPDF_Image image = XObject();
    switch (image.GetMaskKind()) {
        case CPDF_IMK_MaskByPosition:
            return target.Copy(image.GetMask(), 1);
        case CPDF_IMK_MaskByColor: {
            // A colour key has no mask image of its own, so one is made from the samples directly
            // in the target document.
            CPDF_Image mask;
            image.MakePositionMask(mask, &target);
            return mask.GetObject();
        }
        default:
            // Image masks come here as well as images without a mask; the image itself is the
            // shape.
            return target.Copy(image.GetObject(), 1);
    }
}

GLOB_StreamData CPDE_ImageXObjectElement::GetStreamData() const { return XObject().GetStream(); }

std::ostream& CPDE_ImageXObjectElement::Dump(std::ostream& os) const {
    os << "\n*****CPDE Image XObject Element*****" << "\n";
    m_ref.Dump(os) << "\n";
    return CPDE_ElementBase::Dump(os);
}

void CPDE_ImageXObjectElement::Write(GLOB_ObjectWriterBase& writer, CPDF_ResourcesDict& resources,
                                     CPDF_WrittenStateStack& stack, CPDF_MarksList& openMarks) const {
    WriteContext(writer, resources, stack, openMarks, StateFlags());
    m_ref.Write(writer, resources, "Im");
}

CPDE_ElementBase* CPDE_ImageXObjectElement::Clone() const { return GLIB_NEW CPDE_ImageXObjectElement(*this); }
