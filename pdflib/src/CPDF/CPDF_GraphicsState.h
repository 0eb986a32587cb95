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

class CPDF_GraphicsState : private TMPL_RefCountPrivateBase<iCPDF_GraphicsStateCore> {
public:
    CPDF_GraphicsState() = default;
    CPDF_GraphicsState(const CPDF_GraphicsState&) = default;
    CPDF_GraphicsState& operator=(const CPDF_GraphicsState&) = default;
    ~CPDF_GraphicsState() = default;

    // Gives this handle a record of its own when the record is shared.
    void MakeUnique() { TMPL_RefCountPrivateBase::MakeUnique(); }
    using TMPL_RefCountPrivateBase::GetRefCount;
    bool SharesRecordWith(const CPDF_GraphicsState& other) const {
        return TMPL_RefCountPrivateBase::SharesRecordWith(other);
    }

    bool GetStrokeOverprint() const { return Read().strokeOverprint; }
    bool GetFillOverprint() const { return Read().fillOverprint; }
    int32_t GetOverprintMode() const { return Read().overprintMode; }
    const GLOB_Object& GetBlackGeneration() const { return Read().blackGeneration; }
    const GLOB_Object& GetTransfer() const { return Read().transfer; }
    const GLOB_Object& GetUndercolorRemoval() const { return Read().undercolorRemoval; }
    const CPDF_ColorSpace& GetFillColorSpace() const { return Read().fillColorSpace; }
    const CPDF_Color& GetFillColor() const { return Read().fillColor; }
    const CPDF_Pattern& GetFillPattern() const { return Read().fillPattern; }
    const CPDF_ColorSpace& GetStrokeColorSpace() const { return Read().strokeColorSpace; }
    const CPDF_Color& GetStrokeColor() const { return Read().strokeColor; }
    const CPDF_Pattern& GetStrokePattern() const { return Read().strokePattern; }

    void SetStrokeOverprint(bool on) { Write().strokeOverprint = on; }
    void SetFillOverprint(bool on) { Write().fillOverprint = on; }
    void SetOverprintMode(int32_t mode) { Write().overprintMode = mode; }
    void SetBlackGeneration(const GLOB_Object& function) { Write().blackGeneration = function; }
    void SetTransfer(const GLOB_Object& function) { Write().transfer = function; }
    void SetUndercolorRemoval(const GLOB_Object& function) { Write().undercolorRemoval = function; }
    // Setting a colour space drops the paint's pattern and keeps its colour.
    void SetFillColorSpace(const CPDF_ColorSpace& space);
    void SetFillColor(const CPDF_Color& color) { Write().fillColor = color; }
    void SetFillPattern(const CPDF_Pattern& pattern) { Write().fillPattern = pattern; }
    void SetStrokeColorSpace(const CPDF_ColorSpace& space);
    void SetStrokeColor(const CPDF_Color& color) { Write().strokeColor = color; }
    void SetStrokePattern(const CPDF_Pattern& pattern) { Write().strokePattern = pattern; }

    // The one process-wide identity function object: an indirect type 2
    // function dictionary in the scratch document, made on first use and
    // kept until the process ends.
    static GLOB_Object IdentityFunction();
    // The default objects of BG, UCR and TR; each is the identity function.
    static GLOB_Object DefaultBlackGeneration();
    static GLOB_Object DefaultUndercolorRemoval();
    static GLOB_Object DefaultTransfer();
};
