#pragma once
// A halftone that the system carries without reading it: threshold arrays
// (types 6, 10 and 16) and any other HalftoneType.
#include "CPDF/CPDF_HalftoneCore.h"

class CPDF_UnknownHalftone : public CPDF_HalftoneCore {
public:
    CPDF_UnknownHalftone() = default;
    explicit CPDF_UnknownHalftone(const GLOB_Object& obj) : CPDF_HalftoneCore(obj) {}
    ~CPDF_UnknownHalftone() override = default;

    std::ostream& Dump(std::ostream& os) const override;
    // Always true.
    bool Validate(const GLOB_Object& obj, std::string& message) const override;
};
