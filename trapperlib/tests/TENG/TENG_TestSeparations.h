#pragma once
// A page's separations as Ghostscript's tiffsep device renders them: one
// uncompressed 8-bit TIFF per ink, read back as ink coverage (0 none, 255
// full). Tests skip when Ghostscript is not installed.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

struct TENG_SepImage {
    int width = 0, height = 0;
    double dpi = 72;
    double pageHeight = 0;  // points
    std::vector<unsigned char> pixels;  // tiffsep: 0 is full ink
    // Ink coverage at a pixel, 0 outside the image.
    int InkAt(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        return 255 - pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }
    // Ink coverage at a point of the page (points, y up).
    int InkAtPoint(double x, double y) const {
        return InkAt(static_cast<int>(x * dpi / 72.0), static_cast<int>((pageHeight - y) * dpi / 72.0));
    }
};

inline bool TENG_HaveGhostscript() { return std::system("gs --version >/dev/null 2>&1") == 0; }

namespace TENG_TestSeparations_detail {
inline std::uint32_t U16(const std::string& d, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(d[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + 1])) << 8;
}
inline std::uint32_t U32(const std::string& d, std::size_t at) { return U16(d, at) | U16(d, at + 2) << 16; }

// An uncompressed little-endian 8-bit grey TIFF; false when it is not one.
inline bool ReadTiff(const std::string& path, TENG_SepImage& out) {
    // Read in one piece: a byte at a time is slow in unoptimised builds.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    std::string d(static_cast<std::size_t>(std::max<std::streamoff>(0, in.tellg())), '\0');
    in.seekg(0);
    if (!in.read(d.data(), static_cast<std::streamsize>(d.size()))) return false;
    if (d.size() < 8 || d.compare(0, 4, std::string("II*\0", 4)) != 0) return false;
    const std::size_t ifd = U32(d, 4);
    if (ifd + 2 > d.size()) return false;
    const std::uint32_t n = U16(d, ifd);
    std::uint32_t width = 0, height = 0, bits = 0, compression = 1;
    std::vector<std::uint32_t> offsets, counts;
    auto values = [&](std::size_t e, std::vector<std::uint32_t>& list) {
        const std::uint32_t type = U16(d, e + 2), count = U32(d, e + 4);
        const std::size_t size = type == 3 ? 2 : 4;
        std::size_t at = count * size <= 4 ? e + 8 : U32(d, e + 8);
        for (std::uint32_t i = 0; i < count && at + size <= d.size(); ++i, at += size)
            list.push_back(type == 3 ? U16(d, at) : U32(d, at));
    };
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::size_t e = ifd + 2 + 12 * static_cast<std::size_t>(i);
        if (e + 12 > d.size()) return false;
        const std::uint32_t tag = U16(d, e);
        std::vector<std::uint32_t> v;
        values(e, v);
        if (v.empty()) continue;
        if (tag == 256) width = v[0];
        if (tag == 257) height = v[0];
        if (tag == 258) bits = v[0];
        if (tag == 259) compression = v[0];
        if (tag == 273) offsets = v;
        if (tag == 279) counts = v;
    }
    if (bits != 8 || compression != 1 || offsets.size() != counts.size() || width == 0 || height == 0) return false;
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.pixels.clear();
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        if (offsets[i] + static_cast<std::size_t>(counts[i]) > d.size()) return false;
        out.pixels.insert(out.pixels.end(), d.begin() + offsets[i], d.begin() + offsets[i] + counts[i]);
    }
    return out.pixels.size() == static_cast<std::size_t>(width) * height;
}
}  // namespace TENG_TestSeparations_detail

// Renders page `page` (1-based) into separations named after their inks;
// false when Ghostscript fails or an ink's file cannot be read.
inline bool TENG_RenderSeparations(const std::string& pdf, int page, double dpi, double pageHeight,
                                   const std::string& base, const std::vector<std::string>& inks,
                                   std::map<std::string, TENG_SepImage>& out) {
    const std::string cmd = "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=tiffsep -sCompression=none -r" +
                            std::to_string(static_cast<int>(dpi)) + " -dFirstPage=" + std::to_string(page) +
                            " -dLastPage=" + std::to_string(page) + " '-sOutputFile=" + base + ".tif' '" + pdf +
                            "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) return false;
    for (const std::string& ink : inks) {
        TENG_SepImage image;
        if (!TENG_TestSeparations_detail::ReadTiff(base + "(" + ink + ").tif", image)) return false;
        image.dpi = dpi;
        image.pageHeight = pageHeight;
        out[ink] = image;
    }
    return true;
}
