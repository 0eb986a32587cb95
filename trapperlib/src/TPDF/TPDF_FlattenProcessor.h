#pragma once
// Rewrites paths and text so that every element paints in one way only: a
// path that fills and strokes in different paints becomes a fill followed by
// a stroke (unless both sides are black that can be unified), a shading
// pattern's background colour becomes an element of its own, and text
// strings are split by rendering (fill, stroke, clip) with clip-only copies
// moved behind the painted strings. Unlabelled text is regrouped: into
// runs of glyphs along one line (lines mode) or one word (words mode), or
// into one string per glyph (characters mode).
#include <vector>

#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_ElementProcessorBase.h"

class CPDF_GraphicsState;

class TPDF_FlattenProcessor : public CPDE_ElementProcessorBase {
public:
    // 0 none, 1 lines, 2 words, 3 characters; other values act as 0.
    explicit TPDF_FlattenProcessor(int textGrouping);

    void Path(CPDE_Element& element) override;
    void TextObject(CPDE_Element& element) override;
    CPDE_ElementProcessorBase* Clone() const override;

    int TextGrouping() const { return m_textGrouping; }

private:
    int m_textGrouping;
};

// Splits the shading background off one side (stroke true: the stroke) of
// state into background; false when the side has no shading pattern with a
// background.
bool TPDF_SplitShadingBackground(bool stroke, CPDF_GraphicsState& state, CPDF_GraphicsState& background);
// Makes fill and stroke one black paint (DeviceCMYK 0 0 0 k) when both are
// the same black level in different colour spaces.
bool TPDF_UnifyBlackPaint(CPDF_GraphicsState& state);
// Fill and stroke paint alike: same colour space, colour and overprint.
bool TPDF_FillAndStrokeAgree(const CPDF_GraphicsState& state);

// Text states agree in everything that decides how a run of glyphs looks.
bool TPDF_SameTextAppearance(const CPDF_GraphicsState& a, const CPDF_GraphicsState& b);
// Joins neighbouring glyphs of unlabelled text strings into runs, one text
// string per run (words true: a space glyph starts a new run).
std::vector<CPDE_Element> TPDF_GroupTextRuns(bool words, const std::vector<CPDE_Element>& list);
