#pragma once
// How one pixel class is painted: solid, an 8 x 8 pattern of the primary and
// a contrasting colour over the background, or the background.
#include <cstdint>

#include "CPDF/CPDF_Color.h"

class PRND_PixelPattern {
public:
    enum Type : std::int32_t { Solid = 0, Pattern = 1, Background = 2 };

    PRND_PixelPattern() = default;
    explicit PRND_PixelPattern(std::int32_t type) : type(type) {}
    PRND_PixelPattern(const CPDF_Color& color, std::int32_t type) : type(type) { SetColor(color); }

    // primary = the colour's pixel, secondary = its contrast colour's pixel.
    void SetColor(const CPDF_Color& color);
    void SetType(std::int32_t t) { type = t; }

    std::uint32_t primary = 0x00FFFFFF;
    std::uint32_t secondary = 0x00FFFFFF;
    std::int32_t type = Background;
};
