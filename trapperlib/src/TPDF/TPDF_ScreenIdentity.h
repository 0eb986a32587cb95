#pragma once
// Which registered screen an object is printed with: the registry index of
// the screen and of its calibration (-2 when the object has no halftone, -1
// when its halftone is not recognised) and, per colorant of the object's
// colorant list, the position of the screen-system colorant it is screened
// with.
#include <cstdint>
#include <vector>

class TPDF_ScreenIdentity {
public:
    TPDF_ScreenIdentity() = default;
    TPDF_ScreenIdentity(std::int32_t screenIndex, std::int32_t calibrationIndex,
                        const std::vector<std::int32_t>& colorants)
        : screen(screenIndex), calibration(calibrationIndex), colorantScreens(colorants) {}

    void Set(std::int32_t screenIndex, std::int32_t calibrationIndex, const std::vector<std::int32_t>& colorants) {
        screen = screenIndex;
        calibration = calibrationIndex;
        colorantScreens = colorants;
    }
    bool operator==(const TPDF_ScreenIdentity& other) const {
        return screen == other.screen && calibration == other.calibration &&
               colorantScreens == other.colorantScreens;
    }
    bool operator!=(const TPDF_ScreenIdentity& other) const { return !(*this == other); }
    // True when some colorant has a screen-system entry of its own.
    bool HasColorantScreen() const {
        for (std::int32_t v : colorantScreens)
            if (v >= 0) return true;
        return false;
    }

    std::int32_t screen = -2;
    std::int32_t calibration = -2;
    std::vector<std::int32_t> colorantScreens;
};
