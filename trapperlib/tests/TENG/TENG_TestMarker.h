#pragma once
// Object marks for pages whose producer wrote none, as the workflow puts
// them on before it traps such a page.
#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_ElementProcessorBase.h"
#include "CPDE/CPDE_TextObjectElement.h"
#include "CPDF/CPDF_ColorUtils.h"
#include "CPDF/CPDF_GraphicsState.h"
#include "TPDF/TPDF_MarkUtils.h"

// Puts object marks VORN_o1, VORN_o2, ... on every painted element and
// turns its RGB colours into CMYK ones, as the workflow does before trapping
// a page whose producer dropped the marks and wrote RGB colours.
class TENG_TestMarker : public CPDE_ElementProcessorBase {
public:
    explicit TENG_TestMarker(int* next) : m_next(next) {}
    void Path(CPDE_Element& e) override {
        if (e.IsFilled() || e.IsStroked()) Mark(e);
        CPDE_ElementProcessorBase::Path(e);
    }
    void TextObject(CPDE_Element& e) override {
        CPDE_TextObjectElement* t = e.AsTextObject();
        if (t)
            for (CPDE_TextObjectElement::Iterator it(*t); !it.AtEnd(); it.Next()) {
                CPDE_Element s = it.Current();
                if (it.IsTextString()) Mark(s);
            }
        CPDE_ElementProcessorBase::TextObject(e);
    }
    CPDE_ElementProcessorBase* Clone() const override { return new TENG_TestMarker(m_next); }

private:
    void Mark(CPDE_Element& e) {
        TPDF_SetObjectMark(TPDF_MakeObjectMarkName((*m_next)++, 0), e);
        CPDF_GraphicsState gs = e.GraphicsState();
        gs.MakeUnique();
        if (gs.GetFillColorSpace().GetType() == CPDF_CST_DeviceRGB) {
            const CPDF_Color cmyk = CPDF_ColorUtils::ConvertToAlternate(gs.GetFillColor(), gs.GetFillColorSpace(),
                                                                        CPDF_Function(), CPDF_Function());
            gs.SetFillColorSpace(CPDF_ColorSpace::DeviceCMYK());
            gs.SetFillColor(cmyk);
        }
        if (gs.GetStrokeColorSpace().GetType() == CPDF_CST_DeviceRGB) {
            const CPDF_Color cmyk = CPDF_ColorUtils::ConvertToAlternate(gs.GetStrokeColor(), gs.GetStrokeColorSpace(),
                                                                        CPDF_Function(), CPDF_Function());
            gs.SetStrokeColorSpace(CPDF_ColorSpace::DeviceCMYK());
            gs.SetStrokeColor(cmyk);
        }
        e.SetGraphicsState(gs);
    }
    int* m_next;
};
