#pragma once
// The first page of a PDF file as poppler draws it, in RGB: the reference
// the engine's answers about a page are checked against.
#include <poppler-document.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

struct TENG_TestRaster {
    int width = 0, height = 0;
    double scale = 1;  // pixels per point
    std::vector<unsigned char> rgb;
    const unsigned char* At(int x, int y) const {
        return &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3];
    }
    // Whether the square of the given radius round (x, y) lies inside the
    // raster and shows one colour (no channel differs by more than tolerance).
    bool UniformAround(int x, int y, int radius = 3, int tolerance = 6) const {
        if (x < radius || y < radius || x >= width - radius || y >= height - radius) return false;
        const unsigned char* c0 = At(x, y);
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx) {
                const unsigned char* c = At(x + dx, y + dy);
                for (int k = 0; k < 3; ++k)
                    if (std::abs(int(c[k]) - int(c0[k])) > tolerance) return false;
            }
        return true;
    }
};

// An empty raster when the file cannot be opened.
inline TENG_TestRaster TENG_RenderFirstPage(const std::string& path, double dpi) {
    TENG_TestRaster r;
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(path));
    if (!doc) return r;
    std::unique_ptr<poppler::page> page(doc->create_page(0));
    poppler::page_renderer renderer;
    poppler::image img = renderer.render_page(page.get(), dpi, dpi);
    r.width = img.width();
    r.height = img.height();
    r.scale = dpi / 72.0;
    const char* data = img.const_data();
    for (int y = 0; y < r.height; ++y) {
        const unsigned char* row =
            reinterpret_cast<const unsigned char*>(data) + static_cast<std::ptrdiff_t>(y) * img.bytes_per_row();
        for (int x = 0; x < r.width; ++x)
            for (int c = 2; c >= 0; --c) r.rgb.push_back(row[4 * x + c]);
    }
    return r;
}
