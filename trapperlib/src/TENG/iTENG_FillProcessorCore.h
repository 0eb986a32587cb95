#pragma once
// The processor core of a plain fill colour, the colour an image mask
// paints: the same inks everywhere.
#include "TENG/iTENG_ProcessorCoreBase.h"

class iTENG_FillProcessorCore : public iTENG_ProcessorCoreBase {
public:
    // Throws 1227002 when the fill colour space would need colour matching.
    iTENG_FillProcessorCore(const std::vector<std::string>& inkNames, const std::vector<CPDF_ColorSpace>& inkSpaces,
                            const std::vector<CPDF_Color>& inkColors, const CPDF_GraphicsState& gs);
    ~iTENG_FillProcessorCore() override;

    int GetElementType() const override { return 0; }
    bool IsSameAs(const iTENG_ProcessorCoreBase&) const override { return false; }
    bool GetFillOverprint() const override { return m_gs.GetFillOverprint(); }
    GRPH_Matrix GetMatrix() override { return m_gs.GetCTM(); }
    GRPH_Matrix GetInverseMatrix() override { return m_gs.GetCTM().Invert(); }
    CPDF_GraphicsState GetGraphicsState() const override { return m_gs; }
    void GetInks(TENG_ColourEntries& out) const override { out = m_inks; }
    void GetAverageInks(TENG_ColourEntries& out) override { out = m_inks; }
    void GetInksAt(const GRPH_Point&, TENG_ColourEntries& out) override { out = m_inks; }
    void WriteTrap(const CPDF_Path& trap, const GRPH_Point& offset, double dpi, int flags,
                   const TENG_ColourEntries& trapInks, const CPDF_Color* weights, CPDF_ResourcesDict& resources,
                   TENG_ElementList& out) override;
    long long GetMemoryUse() const override { return 0; }
    void ReleaseMemory() override {}

private:
    CPDF_GraphicsState m_gs;
    TENG_ColourEntries m_inks;
    std::vector<int> m_colorantFlags;
};

// The message of a colour space that needs colour matching, traced at level
// ERROR and thrown with 1227002.
[[noreturn]] void TENG_ThrowColorMatching(const CPDF_ColorSpace& space, const char* source);
// The colour mapped onto the inks as engine entries.
void TENG_MapColour(const std::vector<std::string>& inks, const CPDF_ColorSpace& space, const CPDF_Color& color,
                    const GLOB_Object& transfer, bool overprint, int overprintMode, int mode,
                    TENG_ColourEntries& out);
