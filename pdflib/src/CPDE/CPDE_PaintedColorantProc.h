#pragma once
// Learns which colorants the elements of a page actually paint: each
// element's colours are taken through the transfer and converted to tints
// of their colour space's colorants, and every colorant with a tint outside
// the band of ±0.000001 joins the caller's list (in order of discovery,
// once). "All" and "None" are never listed. Elements pass on unchanged.
#include <string>
#include <vector>

#include "CPDE/CPDE_ElementProcessorBase.h"
#include "CPDF/CPDF_GraphicsState.h"

class CPDF_Color;
class CPDF_ColorSpace;
class CPDF_Pattern;

class CPDE_PaintedColorantProc : public CPDE_ElementProcessorBase {
public:
    using NameList = std::vector<std::string>;

    // The list stays the caller's; clones share it.
    explicit CPDE_PaintedColorantProc(NameList* result);
    ~CPDE_PaintedColorantProc() override;

    void ImageXObject(CPDE_Element& element) override;
    void InlineImage(CPDE_Element& element) override;
    void Path(CPDE_Element& element) override;
    void MarkPoint(CPDE_Element& element) override;
    void Raw(CPDE_Element& element) override;
    void Shading(CPDE_Element& element) override;
    void TextObject(CPDE_Element& element) override;
    CPDE_ElementProcessorBase* Clone() const override { return new CPDE_PaintedColorantProc(*this); }
    // Called with a coloured tiling pattern met as a fill or stroke colour;
    // tiling patterns contribute nothing here.
    virtual void ProcessTilingPattern(const CPDF_Pattern& pattern);

    // The four process colorants that stand in for spaces without conversion.
    static const NameList& FallbackColorants();
    // Appends the name unless it is "All" or "None" or already listed.
    static void AddName(NameList& list, const std::string& name);

private:
    void AddColorColorants(const CPDF_GraphicsState& gs, const CPDF_ColorSpace& space, const CPDF_Color& color);
    void AddPatternColorants(const CPDF_GraphicsState& gs, const CPDF_Pattern& pattern);
    void AddFillColorants(const CPDF_GraphicsState& gs);
    void AddStrokeColorants(const CPDF_GraphicsState& gs);
    void AddTextStringColorants(const CPDE_Element& string);
    void AddShadingColorants(const CPDE_Element& shading);
    static bool StateDiffers(const CPDF_GraphicsState& a, const CPDF_GraphicsState& b);

    CPDF_GraphicsState m_lastFill;
    CPDF_GraphicsState m_lastStroke;
    bool m_haveFill = false;
    bool m_haveStroke = false;
    NameList* m_result;
};

// The colorant names of the space's conversion, or the four process
// colorants when the space has none (1128004).
std::vector<std::string> CPDE_ConversionColorantsOrProcess(const CPDF_ColorSpace& space);
