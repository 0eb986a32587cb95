#pragma once
// The graphics state of one point in page content, as a small handle on a
// shared copy-on-write record: copying a state shares the record, and every
// setter first gives its handle a record of its own. This holds the
// parameters that colour mapping and painting read and set; the shared
// identity function object stands for the default black generation,
// transfer and undercolour removal.
#include <cstdint>

#include "CPDF/iCPDF_GraphicsStateCore.h"
#include "TMPL/TMPL_RefCountPrivateBase.h"

class CPDF_GraphicsState : public TMPL_RefCountPrivateBase<iCPDF_GraphicsStateCore> {
public:
    CPDF_GraphicsState() = default;
    CPDF_GraphicsState(const CPDF_GraphicsState&) = default;
    CPDF_GraphicsState& operator=(const CPDF_GraphicsState&) = default;
    ~CPDF_GraphicsState() = default;

    // Gives this handle a record of its own when the record is shared.
    void MakeUnique() { TMPL_RefCountPrivateBase::MakeUnique(); }
    bool SharesCoreWith(const CPDF_GraphicsState& other) const { return SharesRecordWith(other); }
    const iCPDF_GraphicsStateCore& Core() const { return Read(); }

    bool GetStrokeOverprint() const { return Read().m_strokeOverprint; }
    bool GetFillOverprint() const { return Read().m_fillOverprint; }
    int32_t GetOverprintMode() const { return Read().m_overprintMode; }
    const GLOB_Object& GetBlackGeneration() const { return Read().m_blackGeneration; }
    const GLOB_Object& GetTransfer() const { return Read().m_transfer; }
    const GLOB_Object& GetUndercolorRemoval() const { return Read().m_undercolorRemoval; }
    const CPDF_ColorSpace& GetFillColorSpace() const { return Read().m_fillColorSpace; }
    const CPDF_Color& GetFillColor() const { return Read().m_fillColor; }
    const CPDF_Pattern& GetFillPattern() const { return Read().m_fillPattern; }
    const CPDF_ColorSpace& GetStrokeColorSpace() const { return Read().m_strokeColorSpace; }
    const CPDF_Color& GetStrokeColor() const { return Read().m_strokeColor; }
    const CPDF_Pattern& GetStrokePattern() const { return Read().m_strokePattern; }

    // Setting a colour space drops the paint's pattern and keeps its colour.
    void SetFillColorSpace(const CPDF_ColorSpace& cs);
    void SetFillColor(const CPDF_Color& color);
    void SetFillPattern(const CPDF_Pattern& pattern);
    void SetStrokeColorSpace(const CPDF_ColorSpace& cs);
    void SetStrokeColor(const CPDF_Color& color);
    void SetStrokePattern(const CPDF_Pattern& pattern);
    void SetStrokeOverprint(bool v);
    void SetFillOverprint(bool v);
    void SetOverprintMode(int32_t v);
    void SetBlackGeneration(const GLOB_Object& v);
    void SetUndercolorRemoval(const GLOB_Object& v);
    void SetTransfer(const GLOB_Object& v);

    // The one process-wide identity function object: an indirect type 2
    // function dictionary in the scratch document, made on first use and
    // kept until the process ends.
    static const GLOB_Object& IdentityFunction();
    // The default objects of BG, UCR and TR; each is the identity function.
    static const GLOB_Object& DefaultBlackGeneration();
    static const GLOB_Object& DefaultUndercolorRemoval();
    static const GLOB_Object& DefaultTransfer();
    static const GLOB_Object& DefaultFunction() { return DefaultTransfer(); }
};
