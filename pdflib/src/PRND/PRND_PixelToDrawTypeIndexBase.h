#pragma once
// Turns rendered pixels into class indexes for recolouring.
#include <cstdint>

class PRND_PixelToDrawTypeIndexBase {
public:
    virtual ~PRND_PixelToDrawTypeIndexBase();
    // Writes one class index per pixel of the row into classes.
    virtual void Classify(const std::uint8_t* row, int bitsPerPixel, int count, std::uint8_t* classes) = 0;
    // The highest class index that Classify writes.
    virtual std::uint8_t GetMaxIndex() const = 0;
};
