/*
 * Derives both pixel values of a pattern from one colour, and defines the classifier interface's
 * destructor.
 */
#include "PRND/PRND_PixelPattern.h"

#include "PRND/PRND_PixelToDrawTypeIndexBase.h"
#include "PRND/PRND_Utils.h"

PRND_PixelToDrawTypeIndexBase::~PRND_PixelToDrawTypeIndexBase() = default;

void PRND_PixelPattern::SetColor(const CPDF_Color& color) {
    primary = PRND_Utils::ColorToPixel(color);
    secondary = PRND_Utils::ColorToPixel(PRND_Utils::ContrastColor(color));
}
