#pragma once
// Reads back the PNG images that the host writes of its page views (8-bit
// RGB, rows of filter 0): the tests of the host and of the host program
// check their pixels.
#include <zlib.h>

#include <string>
#include <vector>

struct UI_TestImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;  // rows top first, three bytes a pixel
    // A pixel as 0xRRGGBB.
    unsigned Pixel(int x, int y) const {
        size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
        return (static_cast<unsigned>(rgb[at]) << 16) | (static_cast<unsigned>(rgb[at + 1]) << 8) | rgb[at + 2];
    }
};

// False when the bytes are no PNG of that form.
inline bool UI_ReadTestPng(const std::string& bytes, UI_TestImage& image) {
    if (bytes.compare(0, 8, "\x89PNG\r\n\x1A\n") != 0) return false;
    auto word = [&](size_t at) {
        return (static_cast<unsigned>(static_cast<unsigned char>(bytes[at])) << 24) |
               (static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 16) |
               (static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 2])) << 8) |
               static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 3]));
    };
    std::string packed;
    for (size_t at = 8; at + 12 <= bytes.size();) {
        size_t length = word(at);
        std::string type = bytes.substr(at + 4, 4);
        if (type == "IHDR") {
            image.width = static_cast<int>(word(at + 8));
            image.height = static_cast<int>(word(at + 12));
            if (bytes[at + 16] != 8 || bytes[at + 17] != 2) return false;
        } else if (type == "IDAT") {
            packed += bytes.substr(at + 8, length);
        }
        at += 12 + length;
    }
    if (image.width <= 0 || image.height <= 0) return false;
    size_t rowBytes = static_cast<size_t>(image.width) * 3 + 1;
    std::vector<unsigned char> raw(rowBytes * static_cast<size_t>(image.height));
    uLongf size = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(packed.data()), static_cast<uLong>(packed.size())) !=
            Z_OK ||
        size != raw.size())
        return false;
    image.rgb.clear();
    for (size_t y = 0; y < static_cast<size_t>(image.height); ++y) {
        auto row = raw.begin() + static_cast<std::ptrdiff_t>(rowBytes * y);
        if (*row != 0) return false;
        image.rgb.insert(image.rgb.end(), row + 1, row + static_cast<std::ptrdiff_t>(rowBytes));
    }
    return true;
}
