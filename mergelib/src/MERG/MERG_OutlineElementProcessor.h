#pragma once
// Draws a thin outline in a highlight colour around every element a
// predicate accepts (the unique elements of a compare), into an outline
// content stream of its own, and passes every element on unchanged, exactly
// once. A path is outlined along itself, a shading along the area it paints,
// a text string along its glyphs, a stencil mask is painted again in the
// highlight colour, other images and forms get their box; the members of a
// blend share one rectangle. No outline reaches beyond the page box or the
// element's clip. Clones share the predicate and the outline writer, so all
// of them write into the one outline stream.
#include <memory>
#include <optional>

#include "CPDE/CPDE_ElementProcessorBase.h"
#include "CPDE/CPDE_ElementWriter.h"
#include "CPDE/CPDE_PredicateBase.h"
#include "CPDF/CPDF_Color.h"
#include "CPDF/CPDF_ColorSpace.h"
#include "CPDF/CPDF_DashPattern.h"
#include "CPDF/CPDF_GraphicsState.h"
#include "CPDF/CPDF_Path.h"
#include "CPDF/CPDF_PathList.h"
#include "GRPH/GRPH_Matrix.h"
#include "GRPH/GRPH_Rect.h"

class MERG_OutlineElementProcessor : public CPDE_ElementProcessorBase {
public:
    // The outline writer fills the stream and files the resources of the
    // outlines in the dictionary (a dictionary of the output document).
    MERG_OutlineElementProcessor(const CPDE_PredicateBase<CPDE_Element>& predicate, const CPDF_ColorSpace& space,
                                 const CPDF_Color& color, const GRPH_Rect& pageBox, const GLOB_StreamData& stream,
                                 const GLOB_Object& resources);

    void FormXObject(CPDE_Element& element) override;
    void ImageXObject(CPDE_Element& element) override;
    void InlineImage(CPDE_Element& element) override;
    void Path(CPDE_Element& element) override;
    void Shading(CPDE_Element& element) override;
    void TextObject(CPDE_Element& element) override;
    // Closes the outline stream.
    void Finish() override;
    CPDE_ElementProcessorBase* Clone() const override { return new MERG_OutlineElementProcessor(*this); }

    // The element's box in page space cut to its limit box, stroked.
    void OutlineBox(const CPDE_Element& element);
    // A stencil mask painted again in the highlight colour, else the box.
    void OutlineImage(const CPDE_Element& element);
    // The page box, cut to the box of the element's clip when it has one.
    GRPH_Rect LimitBox(const CPDE_Element& element) const;
    const GRPH_Rect& BlendRect() const { return m_blendRect; }

private:
    // Writes one stroked outline: the path under the matrix, with the line
    // width, dash and clip given.
    void WriteOutline(const CPDF_Path& path, const GRPH_Matrix& matrix, double lineWidth, const CPDF_DashPattern* dash,
                      const CPDF_PathList* clip);
    void WriteOutlineIn(const CPDF_Path& path, const CPDF_GraphicsState& state);
    void WriteRect(const GRPH_Rect& rect);
    void AddToBlend(const GRPH_Rect& box);

    std::shared_ptr<CPDE_PredicateBase<CPDE_Element>> m_predicate;
    CPDF_ColorSpace m_space;
    CPDF_Color m_color;
    GRPH_Rect m_pageBox;
    GRPH_Rect m_blendRect;
    std::shared_ptr<CPDE_ElementWriter> m_writer;
    // The state of the last outline drawn without dash or clip, used again
    // for the next one under the same matrix (bit for bit) and line width:
    // the outlines of a page share one state record instead of building one
    // each.
    std::optional<CPDF_GraphicsState> m_plainState;
};

// A closed rectangle path of the four corners of the box (nonzero rule).
CPDF_Path MERG_RectanglePath(const GRPH_Rect& rect);
