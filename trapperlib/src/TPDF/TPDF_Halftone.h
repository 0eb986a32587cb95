#pragma once
// A halftone together with the screen name it was recorded under: the page
// screen of a page's screening information and the screen of an object.
// Copies share the halftone and copy the name; the default value holds no
// halftone and an empty name.
#include <string>

#include "CPDF/CPDF_Halftone.h"

class TPDF_Halftone : public CPDF_Halftone {
public:
    TPDF_Halftone() = default;
    TPDF_Halftone(const CPDF_Halftone& halftone, const std::string& screenName)
        : CPDF_Halftone(halftone), screenName(screenName) {}
    ~TPDF_Halftone() override = default;

    std::string GetScreenName() const { return screenName; }

    std::string screenName;
};
