#pragma once
// Sets overprint on black objects of a page so that they print over the
// colours below instead of knocking them out: thin black strokes, black
// fills, small black text and black image masks, after the black-overprint
// settings of the engine trap parameters. It counts (and can list) the
// objects it changed; QueryOverprinted reads the result back.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CPDE/CPDE_ElementProcessorBase.h"
#include "CPDF/CPDF_Color.h"
#include "CPDF/CPDF_ColorSpace.h"
#include "GRPH/GRPH_Matrix.h"
#include "TPDF/TPDF_EngineRecords.h"

class CPDF_GraphicsState;

class TPDF_OverprintProcessor : public CPDE_ElementProcessorBase {
public:
    using IdList = std::shared_ptr<std::vector<std::int32_t>>;
    using FilterList = std::shared_ptr<const std::vector<std::int32_t>>;

    class QueryOverprinted : public CPDE_ElementProcessorBase::ResultBase {
    public:
        std::int32_t count = 0;
        IdList ids;
    };

    TPDF_OverprintProcessor(const TENG_TrapParams& params, bool collect);
    TPDF_OverprintProcessor(const TENG_TrapParams& params, bool collect, const FilterList& filter);
    ~TPDF_OverprintProcessor() override;

    void ImageXObject(CPDE_Element& element) override;
    void InlineImage(CPDE_Element& element) override;
    void Path(CPDE_Element& element) override;
    void TextObject(CPDE_Element& element) override;
    CPDE_ElementProcessorBase* Clone() const override;
    void GetResult(ResultBase* result) override;

    static bool OverprintIsOff(const CPDF_GraphicsState& state, bool stroke);
    bool IsBlackPaint(const CPDF_GraphicsState& state, bool stroke);
    double StrokeWidth(const CPDF_GraphicsState& state);
    double TextSize(const CPDF_GraphicsState& state);
    void RecordOverprinted(const CPDE_Element& element);

private:
    struct BlackCache {
        bool valid = false;
        CPDF_ColorSpace space;
        CPDF_Color color;
        bool black = false;
    };

    bool Admitted(const CPDE_Element& element) const;
    void Image(CPDE_Element& element);

    std::vector<std::string> m_colorants;
    std::vector<bool> m_treatAsBlack;
    double m_blackColorLimit = 0.95;
    double m_fontSizeLimit = 12.0;
    double m_strokeWidthLimit = 1.0;
    bool m_blackFill = false;
    bool m_blackBitmap = false;
    FilterList m_filter;
    bool m_collect = false;
    std::int32_t m_count = 0;
    IdList m_ids;

    bool m_widthValid = false;
    double m_lineWidth = 0.0;
    GRPH_Matrix m_widthCTM;
    double m_strokeWidth = 0.0;
    bool m_textValid = false;
    GRPH_Matrix m_textMatrix;
    double m_textSize = 0.0;
    BlackCache m_fillCache;
    BlackCache m_strokeCache;
};

// Sets overprint on the objects of the set list and clears it on those of
// the clear list (the set list wins).
class TPDF_OverprintApplier : public CPDE_ElementProcessorBase {
public:
    using IdList = std::shared_ptr<const std::vector<std::int32_t>>;

    TPDF_OverprintApplier(const IdList& setList, const IdList& clearList);
    ~TPDF_OverprintApplier() override;

    void TextObject(CPDE_Element& element) override;
    void ProcessElement(CPDE_Element& element) override;
    CPDE_ElementProcessorBase* Clone() const override;

    bool IsListedObjectTrap(const CPDE_Element& element) const;

private:
    void Apply(CPDE_Element& element) const;

    IdList m_set;
    IdList m_clear;
};
