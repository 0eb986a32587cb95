/*
 * Turns raw RGB pixels into the bytes of a PNG file and puts bytes on disk under a path. The
 * encoder works wholly in memory: each chunk is appended to one growing buffer, and an empty
 * result means failure. The writer knows nothing of images; it fills a temporary file and renames
 * it only after the write and the close have succeeded.
 */
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "HOST/HOST_NewFile.h"
#include "UI/iUI_Png.h"

namespace {

void PutWord(std::vector<unsigned char>& out, unsigned long v) {
    // Most significant byte first, as PNG requires: 800 (0x320) becomes 00 00 03 20.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>((v >> shift) & 0xFF));
}

// A chunk: length, type, data, and the CRC of type and data.
void PutChunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data) {
    PutWord(out, static_cast<unsigned long>(data.size()));
    // Marks where the type begins, so that the CRC below leaves out the length word.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, out.data() + start, static_cast<uInt>(out.size() - start));
    PutWord(out, crc);
}

}  // namespace

std::vector<unsigned char> iUI_EncodePng(int width, int height, const std::vector<unsigned char>& rgb) {
    std::vector<unsigned char> out;
    size_t rowBytes = static_cast<size_t>(width) * 3;
    if (width <= 0 || height <= 0 || rgb.size() < rowBytes * static_cast<size_t>(height)) return out;
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.assign(kSignature, kSignature + 8);
    std::vector<unsigned char> header;
    PutWord(header, static_cast<unsigned long>(width));
    PutWord(header, static_cast<unsigned long>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, filter method 0, no interlace
    PutChunk(out, "IHDR", header);
    std::vector<unsigned char> raw;
    raw.reserve((rowBytes + 1) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        // Each row costs one byte more than its pixels: a 2 by 2 image gives 2 * (6 + 1) = 14
        // bytes to deflate.
        raw.push_back(0);  // no filter
        auto row = rgb.begin() + static_cast<std::ptrdiff_t>(rowBytes * static_cast<size_t>(y));
        raw.insert(raw.end(), row, row + static_cast<std::ptrdiff_t>(rowBytes));
    }
    // The worst case serves as the buffer's size; compress2 then overwrites it with the length
    // really used, to which the buffer is cut.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> packed(size);
    if (compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) return {};
    packed.resize(size);
    PutChunk(out, "IDAT", packed);
    PutChunk(out, "IEND", {});
    return out;
}

bool iUI_WriteFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes, std::string& error) {
    // Created with the mode every new file gets (the process's mask applies).
    std::string temp = path + ".XXXXXX";
    int fd = HOST_NewFile::CreateUnique(temp, 0666);
    if (fd < 0) {
        error = "cannot write beside " + path + ": " + std::strerror(errno);
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // An interrupted write is tried again; a short one goes on from the bytes already taken.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    // Kept now because close and unlink may change errno before the message is made.
    int saved = errno;
    bool ok = done == bytes.size();
    // A failing close counts as a failed write, but does not replace the reason of an earlier one.
    if (::close(fd) != 0 && ok) {
        saved = errno;
        ok = false;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        saved = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        error = "cannot write " + path + ": " + std::strerror(saved);
    }
    return ok;
}
