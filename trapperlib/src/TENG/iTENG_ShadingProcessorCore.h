#pragma once
// The processor core of an axial or radial smooth shading: colours come from
// the shading's geometry and colour functions, and traps are written as
// shadings of the same geometry restricted to the trap's inks.
#include <memory>

#include "CPDF/CPDF_Function.h"
#include "CPDF/CPDF_Shading.h"
#include "TENG/iTENG_ProcessorCoreBase.h"

class iTENG_ShadingProcessorCore : public iTENG_ProcessorCoreBase {
public:
    iTENG_ShadingProcessorCore(const std::vector<std::string>& inkNames, const std::vector<CPDF_ColorSpace>& inkSpaces,
                               const std::vector<CPDF_Color>& inkColors, const CPDF_Shading& shading,
                               const CPDF_GraphicsState& gs, const GRPH_Matrix& shadingMatrix, double dpi);
    ~iTENG_ShadingProcessorCore() override;

    int GetElementType() const override { return 8; }
    bool IsSameAs(const iTENG_ProcessorCoreBase& other) const override;
    bool GetFillOverprint() const override { return m_gs.GetFillOverprint(); }
    GRPH_Matrix GetMatrix() override { return m_gs.GetCTM(); }
    GRPH_Matrix GetInverseMatrix() override { return m_gs.GetCTM().Invert(); }
    CPDF_GraphicsState GetGraphicsState() const override { return m_gs; }
    void GetInks(TENG_ColourEntries& out) const override { out = m_inks; }
    void GetAverageInks(TENG_ColourEntries& out) override;
    void GetInksAt(const GRPH_Point& p, TENG_ColourEntries& out) override;
    void WriteTrap(const CPDF_Path& trap, const GRPH_Point& offset, double dpi, int flags,
                   const TENG_ColourEntries& trapInks, const CPDF_Color* weights, CPDF_ResourcesDict& resources,
                   TENG_ElementList& out) override;
    long long GetMemoryUse() const override;
    void ReleaseMemory() override;

    const CPDF_Shading& Shading() const { return m_shading; }
    const GRPH_Matrix& ShadingMatrix() const { return m_matrix; }
    // The axis parameter s of a point of shading space (0 at the start, 1 at
    // the end, not clamped).
    double AxisParameter(double x, double y) const;

private:
    // Every component's value at shading-space point (x, y).
    void ComponentsAt(double x, double y, std::vector<double>& values) const;
    void StoreComponents(const std::vector<double>& values, TENG_ColourEntries& out) const;
    // One single-output function per component, made in doc on first need.
    const std::vector<CPDF_Function>& SplitFunctions(GLOB_Doc& doc);

    CPDF_Shading m_shading;
    CPDF_GraphicsState m_gs;
    GRPH_Matrix m_matrix;
    GRPH_Matrix m_inverse;
    double m_dpi;
    int m_type = 2;
    double m_sx = 0, m_sy = 0;  // start point or centre
    double m_ax = 0, m_ay = 0;  // axis
    double m_r0 = 0, m_dr = 0;
    double m_t0 = 0, m_t1 = 1;
    GLOB_Object m_function;            // the Function entry
    std::vector<CPDF_Function> m_functions;  // the entry's functions (an array's members, or one)
    int m_components = 0;
    std::vector<CPDF_Function> m_split;
    bool m_averaged = false;
    TENG_ColourEntries m_inks;
    std::vector<int> m_inkMap;
    bool m_gray = false;
    std::shared_ptr<iTENG_ProcessorCoreBase> m_trapImageCore;
};

// An axial shading, or a radial one whose circles are nested, with type 2
// functions (or type 3 over type 2) in DeviceCMYK, DeviceGray, Separation or
// DeviceN.
bool IsShadingSupported(const CPDF_Shading& shading);
bool IsShadingElementSupported(const CPDE_Element& element);
