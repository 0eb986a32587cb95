/*
 * Declares the page element for an image whose dictionary and data travel with the element, so it
 * needs no entry among the XObject resources. The questions of the image base class are answered
 * from that one member.
 */
#pragma once
// An inline image (BI ... ID data EI).
#include "CPDE/CPDE_ImageElementBase.h"
#include "CPDF/CPDF_InlineImage.h"

class CPDE_InlineImageElement : public CPDE_ImageElementBase {
public:
    CPDE_InlineImageElement() = default;
    CPDE_InlineImageElement(const CPDF_InlineImage& image, const CPDF_GraphicsState& state,
                            const CPDF_MarksList& marks, const CPDE_SharedResources& resources);

    CPDF_InlineImage GetInlineImage() const { return m_image; }

    CPDF_ImageParams GetParams() const override;
    bool IsImageMask() const override;
    // An inline image reports a mask only when it is an image mask itself; other kinds of mask are
    // not considered here.
    bool HasMask() const override { return IsImageMask(); }
    GLOB_Object GetShapeImage(GLOB_Doc& target) const override;
    GLOB_StreamData GetStreamData() const override;
    std::ostream& Dump(std::ostream& os) const override;
    void Write(GLOB_ObjectWriterBase& writer, CPDF_ResourcesDict& resources, CPDF_WrittenStateStack& stack,
               CPDF_MarksList& openMarks) const override;
    CPDE_ElementBase* Clone() const override;

private:
    CPDF_InlineImage m_image;
};
