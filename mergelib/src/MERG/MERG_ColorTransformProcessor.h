#pragma once
// Repaints a merged page so that the trap engine sees every marked object as
// a region of its own: each object with an object mark is painted in its own
// tint of one separation ink "Colorant1" (tints step down by 1/255 and wrap
// after 255 objects; the members of a blend share one tint). Forms, shadings,
// images without a mask and text whose glyphs have no outlines become filled
// areas of their extent, image masks
// keep their shape, hairlines are widened to 0.12 so that they cover area,
// and every element without an object mark is dropped. Elements passed on
// carry only their object marks, and never overprint.
#include "CPDE/CPDE_ElementProcessorBase.h"
#include "CPDF/CPDF_Color.h"
#include "CPDF/CPDF_ColorSpace.h"
#include "CPDF/CPDF_MarksList.h"
#include "GRPH/GRPH_Rect.h"

class TPDF_ColorantDetails;

// The smallest tint handed out.
constexpr double MERG_MinTint = 1.0 / 255.0;

// The Separation space "Colorant1" (alternate DeviceCMYK, tint t showing as
// 0 0 0 t), in the scratch document.
CPDF_ColorSpace MERG_MakeColorantSpace();
// The object marks of the list (tags beginning "VORN_o"), in order.
CPDF_MarksList MERG_ObjectMarksOnly(const CPDF_MarksList& marks);

class MERG_ColorTransformProcessor : public CPDE_ElementProcessorBase {
public:
    // box: the page box that areas are cut to (the merge passes the crop box).
    explicit MERG_ColorTransformProcessor(const GRPH_Rect& box);
    ~MERG_ColorTransformProcessor() override;

    void FormXObject(CPDE_Element& element) override;
    void ImageXObject(CPDE_Element& element) override;
    void InlineImage(CPDE_Element& element) override;
    void Path(CPDE_Element& element) override;
    void Shading(CPDE_Element& element) override;
    void TextObject(CPDE_Element& element) override;
    // Everything else (mark points, PostScript forms, raw content) is dropped.
    void ProcessElement(CPDE_Element& element) override;
    CPDE_ElementProcessorBase* Clone() const override;

    // Colorant details that describe the one ink "Colorant1" (neutral
    // density 0.5, Normal), for the engine that reads the repainted page.
    static void MakeColorantDetails(TPDF_ColorantDetails& out);

    // The tint the next object receives.
    double CurrentTint() const { return m_tint.GetComponent(0); }

private:
    // The colour of the next object; objects of mark kind 1 (members of a
    // blend before its last) do not step the tint.
    void NextColor(int kind, CPDF_ColorSpace& space, CPDF_Color& color);
    void PaintBox(CPDE_Element& element);
    void PaintImage(CPDE_Element& element);

    GRPH_Rect m_box;
    CPDF_ColorSpace m_space;
    CPDF_Color m_tint;
};
