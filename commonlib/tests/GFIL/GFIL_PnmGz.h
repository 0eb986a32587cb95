#pragma once
// Reference renderings kept in the repository as gzip-compressed binary
// PNM files (P5 grey or P6 RGB, 8 bits): the pixel bytes, or nothing when
// the file is missing, of another kind or short.
#include <zlib.h>

#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

inline std::vector<unsigned char> GFIL_ReadPnmGz(const std::string& path, const char* magic, int& width, int& height) {
    std::string bytes;
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) return {};
    char buffer[65536];
    int got;
    while ((got = gzread(f, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<std::size_t>(got));
    gzclose(f);
    std::istringstream in(bytes);
    std::string kind;
    int maxval = 0;
    in >> kind >> width >> height >> maxval;
    in.get();
    if (kind != magic || maxval != 255 || width <= 0 || height <= 0) return {};
    const std::size_t channels = kind == "P6" ? 3 : 1;
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * channels;
    const std::size_t at = static_cast<std::size_t>(in.tellg());
    if (bytes.size() < at + size) return {};
    return std::vector<unsigned char>(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                      bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
}
