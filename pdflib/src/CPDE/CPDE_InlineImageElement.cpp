/*
 * Lets an image embedded in the content stream serve as a page element, answering from the
 * dictionary and data held in m_image. Since there is no separate object to refer to, a new image
 * object has to be built when a shape image is needed, and writing puts out the image itself
 * instead of a name.
 */
#include "CPDE/CPDE_InlineImageElement.h"

#include "CPDF/CPDF_Image.h"

CPDE_InlineImageElement::CPDE_InlineImageElement(const CPDF_InlineImage& image, const CPDF_GraphicsState& state,
                                                 const CPDF_MarksList& marks, const CPDE_SharedResources& resources)
    : CPDE_ImageElementBase(state, marks, resources), m_image(image) {}

CPDF_ImageParams CPDE_InlineImageElement::GetParams() const { return m_image.Dictionary(); }
bool CPDE_InlineImageElement::IsImageMask() const { return m_image.Dictionary().IsImageMask(); }

GLOB_Object CPDE_InlineImageElement::GetShapeImage(GLOB_Doc& target) const {
    // Unlike the XObject element, which copies an existing object, this builds one in the target
    // document from the inline data and parameters on each call.
    return CPDF_Image(target, GetStreamData(), GetParams(), false).GetObject();
}

GLOB_StreamData CPDE_InlineImageElement::GetStreamData() const { return m_image.StreamData(); }

std::ostream& CPDE_InlineImageElement::Dump(std::ostream& os) const {
    os << "\n****CPDE Inline Image Element***\n";
    return CPDE_ElementBase::Dump(os);
}

void CPDE_InlineImageElement::Write(GLOB_ObjectWriterBase& writer, CPDF_ResourcesDict& resources,
                                    CPDF_WrittenStateStack& stack, CPDF_MarksList& openMarks) const {
    // The state must be in force before the image; StateFlags asks for the fill colour when the
    // image is a mask.
    WriteContext(writer, resources, stack, openMarks, StateFlags());
    // The image data goes to the stream directly: what the writer still
    // buffers goes first (WriteStream flushes it).
    m_image.Write(writer, resources);
}

CPDE_ElementBase* CPDE_InlineImageElement::Clone() const { return GLIB_NEW CPDE_InlineImageElement(*this); }
