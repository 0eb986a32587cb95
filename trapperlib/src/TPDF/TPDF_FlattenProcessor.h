#pragma once
// Rewrites paths and text so that every element paints in one way only: a
// path that fills and strokes in different paints becomes a fill followed by
// a stroke (unless both sides are black that can be unified), a shading
// pattern's background colour becomes an element of its own, and text
// strings are split by rendering (fill, stroke, clip) with clip-only copies
// moved behind the painted strings. In characters mode every unlabelled
// string is split into one string per glyph.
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
