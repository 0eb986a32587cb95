// Throughput of the stream codecs, each on the same data in one run:
// Flate decode/encode through a FILT_FilterPipe against a plain zlib loop,
// DCT decode through the filter against plain libjpeg, and MB/s of the
// ASCIIHex, ASCII85, RunLength, CCITT G4 and PNG-predictor codecs.
// Build with -DCMAKE_BUILD_TYPE=Release and without sanitizers for figures.
// Each timed run of a filter and of its plain counterpart happens in a fresh
// child process (forked from the same state, alternating which goes first),
// and both sides' outputs are checked equal before any timing.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <zlib.h>

#include "FILT/FILT_ASCII85Decode.h"
#include "FILT/FILT_ASCII85Encode.h"
#include "FILT/FILT_ASCIIHexDecode.h"
#include "FILT/FILT_ASCIIHexEncode.h"
#include "FILT/FILT_CCITTFaxDecode.h"
#include "FILT/FILT_CCITTFaxEncode.h"
#include "FILT/FILT_DCTDecode.h"
#include "FILT/FILT_DCTEncode.h"
#include "FILT/FILT_FilterBuffer.h"
#include "FILT/FILT_FilterPipe.h"
#include "FILT/FILT_FlateDecode.h"
#include "FILT/FILT_FlateEncode.h"
#include "FILT/FILT_PredictDecode.h"
#include "FILT/FILT_PredictEncode.h"
#include "FILT/FILT_RunLengthDecode.h"
#include "FILT/FILT_RunLengthEncode.h"
#include "GLIB/GLIB_Exception.h"

namespace {

// Builds test data in memory from fixed seeds, runs it through the stream filters and prints their
// speed. The main program first compares kept output with the input or with what zlib or libjpeg
// gives, and only then repeats the same work for timing with the output dropped. DriveNew makes a
// filter for one run and Drive pulls the data through it window by window. Flate and DCT decoding
// have a plain library counterpart and go through Pair, which forks a child for each run; the
// other codecs are timed in this process by Seconds. Filter and library loops write to the one
// block from OutputBlock, so a window's bytes last only until the next window is filled.
constexpr std::size_t kOutChunk = 65536;  // every consumer drains 64 KiB windows

// The one output block of every run, filter and plain alike: timings then do
// not depend on where a run's output happens to lie in memory.
unsigned char* OutputBlock() {
    // The block is 131072 bytes, twice the usual window, because LibjpegDecode widens its window
    // to a whole row when a row is longer than 64 KiB. Its size check depends on this same sum, so
    // change both together.
    alignas(64) static unsigned char block[kOutChunk + 65536];
    return block;
}

// Runs f in this process and gives the shortest time in seconds, since other load can only
// lengthen a run. The start value 1e30 is returned unchanged when repeat is 0; main passes at
// least 1.
double Seconds(const std::function<void()>& f, int repeat) {
    double best = 1e30;
    for (int i = 0; i < repeat; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        f();
        auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    }
    return best;
}

// Times one run of f in a child process forked for it, so that neither side
// of a comparison inherits the other's heap or cache state.
double SecondsInChild(const std::function<void()>& f) {
    int fds[2];
    if (pipe(fds) != 0) std::exit(1);
    // The child normally leaves through _exit, which writes no buffered text, but Drive can end it
    // with std::exit, which does. Emptying the buffers before the fork keeps lines inherited from
    // the parent from being printed twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) std::exit(1);
    if (child == 0) {
        close(fds[0]);
        // The clock starts inside the child, so the cost of the fork itself is not counted. Page
        // copies caused by the child's first writes to shared memory are.
        auto t0 = std::chrono::steady_clock::now();
        f();
        auto t1 = std::chrono::steady_clock::now();
        const double sec = std::chrono::duration<double>(t1 - t0).count();
        const bool ok = write(fds[1], &sec, sizeof sec) == static_cast<ssize_t>(sizeof sec);
        // _exit skips the exit handlers and static destructors, which belong to the parent's run.
        _exit(ok ? 0 : 1);
    }
    // The parent must close its own write end before reading. Otherwise a child that dies without
    // writing would leave the read waiting forever instead of returning 0 at end of file.
    close(fds[1]);
    double sec = 0;
    const bool got = read(fds[0], &sec, sizeof sec) == static_cast<ssize_t>(sizeof sec);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // Both the figure and a clean exit are needed. One failed run ends the whole benchmark, so no
    // ratio is printed from a partial set.
    if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "a timed run failed\n");
        std::exit(1);
    }
    return sec;
}

// Gives the load line without its newline, or "unknown" when the file can't be opened or read.
std::string LoadAverage() {
    FILE* f = std::fopen("/proc/loadavg", "r");
    char buf[128] = "unknown";
    if (f) {
        // After a read error the buffer's contents are unspecified, so the fallback text is put
        // back.
        if (!std::fgets(buf, sizeof buf, f)) std::strcpy(buf, "unknown");
        std::fclose(f);
    }
    std::string s(buf);
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

// Drives a filter over the whole input (one window, end of data set) into
// 64 KiB output windows; keeps the output when asked.
std::size_t Drive(FILT_Filter& f, const std::string& input, std::string* keep = nullptr) {
    // The buffer takes a non-const pointer and an int length, so the input must stay below 2 GiB;
    // the largest one made here is 32 MiB.
    FILT_FilterBuffer in(const_cast<char*>(input.data()), static_cast<int>(input.size()), false);
    in.Produce(static_cast<unsigned>(input.size()));
    in.SetEndOfData();
    FILT_FilterBuffer out(OutputBlock(), static_cast<int>(kOutChunk), false);
    std::size_t total = 0;
    // Counts rounds in a row that gave no output. A filter may need some of these while it only
    // takes in data, and any output sets the count back to 0; 1000 empty rounds in a row count as
    // a hang and end the program.
    for (int idle = 0; idle < 1000;) {
        f.ProcessBytes(in, out);
        unsigned n = out.DataAvailable();
        // The bytes are taken before Consume and Rewind give the window back, as the next round
        // writes over the same block.
        if (keep) keep->append(reinterpret_cast<const char*>(out.GetReadPosition()), n);
        total += n;
        out.Consume(n);
        bool done = out.IsEndOfData();
        out.Rewind();
        // The round that reports the end can also carry the last bytes, so the test comes after
        // they are counted and kept.
        if (done) return total;
        idle = n ? 0 : idle + 1;
    }
    std::fprintf(stderr, "%s made no progress\n", f.GetName());
    std::exit(1);
}

// Makes a new filter for each run, because one that has reached its end of data holds the state of
// a finished stream. When the call is timed, building and destroying the filter are part of the
// figure.
std::size_t DriveNew(const std::function<FILT_Filter*()>& make, const std::string& input, std::string* keep = nullptr) {
    std::unique_ptr<FILT_Filter> f(make());
    return Drive(*f, input, keep);
}

// Puts one filter in a new pipe, which the caller owns; DriveNew deletes it through its
// unique_ptr. After AddLast this program keeps no pointer to f.
FILT_Filter* InPipe(FILT_Filter* f) {
    auto* p = new FILT_FilterPipe(FILT_FilterPipe::DEFAULT_BUFFER_SIZE);
    p->AddLast(f);
    return p;
}

// Page-description-like data: content-stream text, smooth image rows and noise.
std::string MixedData(std::size_t n) {
    std::string s;
    s.reserve(n);
    unsigned x = 12345;
    char line[128];
    while (s.size() < n) {
        // The product wraps at 32 bits, and the fixed seed gives the same data on each run. Bits
        // 16 to 30 are used because the low bits of such a generator repeat quickly. The first
        // step gives x = 2644521496 and r = 7584, and as 7584 % 3 is 0 the data starts with a text
        // piece.
        x = x * 214013u + 2531011u;
        unsigned r = (x >> 16) & 0x7FFF;
        switch (r % 3) {
            case 0:
                std::snprintf(line, sizeof line, "%u.%02u %u.%02u m %u %u l %u.%u %u re f\nBT /F%u %u Tf (Text %u) Tj ET\n",
                              r % 600, r % 100, (r * 7) % 800, r % 97, r % 300, (r * 3) % 500, r % 50, r % 9, r % 70,
                              r % 5, 8 + r % 4, r);
                s += line;
                break;
            case 1:
                // Each value stands three times and then rises by one, so 256 bytes climb by 85,
                // wrapping past 255.
                for (int i = 0; i < 256; ++i) s += static_cast<char>((r / 7 + static_cast<unsigned>(i) / 3) & 0xFF);
                break;
            default:
                for (int i = 0; i < 64; ++i) {
                    x = x * 214013u + 2531011u;
                    s += static_cast<char>(x >> 24);
                }
        }
    }
    // The last piece may run past n, so the surplus is cut off.
    s.resize(n);
    return s;
}

// Gives the whole zlib stream in one string, for the equality check and as input to the decoders.
std::string ZlibDeflate(const std::string& in, int level) {
    std::string out;
    std::vector<unsigned char> chunk(kOutChunk);
    z_stream z{};
    // The zeroed z_stream makes zlib use its default allocators; deflateInit reads those fields.
    deflateInit(&z, level);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    int r;
    do {
        z.next_out = chunk.data();
        z.avail_out = static_cast<uInt>(chunk.size());
        // With Z_FINISH, Z_OK means that the output window filled up and more is to come.
        // Z_STREAM_END or an error ends the loop, and the bytes of that last call are still
        // appended.
        r = deflate(&z, Z_FINISH);
        out.append(reinterpret_cast<char*>(chunk.data()), chunk.size() - z.avail_out);
    } while (r == Z_OK);
    deflateEnd(&z);
    return out;
}

// Unpacks into the shared window over and over and only counts the bytes, so that no string growth
// enters the timing. This mirrors Drive without a keep string.
std::size_t ZlibInflate(const std::string& in) {
    unsigned char* chunk = OutputBlock();
    z_stream z{};
    inflateInit(&z);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    std::size_t total = 0;
    int r;
    do {
        z.next_out = chunk;
        z.avail_out = static_cast<uInt>(kOutChunk);
        r = inflate(&z, Z_NO_FLUSH);
        total += kOutChunk - z.avail_out;
    } while (r == Z_OK);
    inflateEnd(&z);
    return total;
}

// The timed twin of ZlibDeflate, counting instead of storing. Its level must stay 1, the level at
// which main checks that the filter and zlib give the same bytes; otherwise the two sides would do
// different work.
std::size_t ZlibDeflateCount(const std::string& in) {
    unsigned char* chunk = OutputBlock();
    z_stream z{};
    deflateInit(&z, 1);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    std::size_t total = 0;
    int r;
    do {
        z.next_out = chunk;
        z.avail_out = static_cast<uInt>(kOutChunk);
        r = deflate(&z, Z_FINISH);
        total += kOutChunk - z.avail_out;
    } while (r == Z_OK);
    deflateEnd(&z);
    return total;
}

// A photograph-like RGB image: gradients, edges and a little noise.
std::string PhotoImage(int w, int h) {
    // The size is worked out in int before the cast: 2400 * 1800 * 3 = 12960000 fits, but much
    // larger images would overflow.
    std::string s(static_cast<std::size_t>(w * h * 3), '\0');
    unsigned x = 7;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            x = x * 214013u + 2531011u;
            int n = (x >> 16) & 15;
            // Cuts the image into tiles of 97 by 61 pixels and marks one diagonal in three. The
            // tile at the origin is marked (0 % 3), its right neighbour is not (1 % 3).
            bool edge = ((c / 97) + (r / 61)) % 3 == 0;
            const std::size_t at = static_cast<std::size_t>((r * w + c) * 3);
            // Sums above 255 wrap and make further hard edges: at the right border 254 + 15 + 60 =
            // 329 becomes 73.
            s[at + 0] = static_cast<char>((c * 255 / w + n + (edge ? 60 : 0)) & 0xFF);
            s[at + 1] = static_cast<char>((r * 255 / h + n) & 0xFF);
            s[at + 2] = static_cast<char>(((c + r) * 127 / (w + h) + n + (edge ? 0 : 90)) & 0xFF);
        }
    return s;
}

std::string LibjpegEncode(const std::string& img, int w, int h) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    // The standard error manager prints a message and ends the process on a fatal error, so the
    // calls below have no checks of their own.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    // A null pointer with size 0 tells jpeg_mem_dest to allocate the buffer itself and to enlarge
    // it as needed.
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = static_cast<JDIMENSION>(w);
    c.image_height = static_cast<JDIMENSION>(h);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);  // quality 75, 2x2 luma sampling
    jpeg_start_compress(&c, TRUE);
    // jpeg_write_scanlines advances next_scanline, so the loop needs no counter.
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(const_cast<char*>(img.data())) + std::size_t(c.next_scanline) * static_cast<std::size_t>(w * 3);
        jpeg_write_scanlines(&c, &row, 1);
    }
    // Only finishing stores the final address and length in mem and size, so they must not be read
    // earlier.
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::string s(reinterpret_cast<char*>(mem), size);
    // The output buffer comes from malloc and not from libjpeg's own pools, so destroying the
    // compressor leaves it alive and it must be freed here.
    std::free(mem);
    return s;
}

// Plain libjpeg decode with the filter's settings (no fancy upsampling), one
// scanline per call into 64 KiB output windows.
std::size_t LibjpegDecode(const std::string& jpeg, std::string* keep = nullptr) {
    jpeg_decompress_struct d;
    jpeg_error_mgr err;
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
    jpeg_read_header(&d, TRUE);
    // jpeg_read_header fills in the defaults, which turn fancy upsampling on, so this must come
    // after it and before jpeg_start_decompress. With the default the pixels would differ from the
    // filter's and the equality check would fail.
    d.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&d);
    // The output width and component count are valid once decompression has started.
    const std::size_t rowBytes = std::size_t(d.output_width) * static_cast<std::size_t>(d.output_components);
    unsigned char* chunk = OutputBlock();
    const std::size_t chunkSize = std::max(kOutChunk, rowBytes);
    // A row may be up to 131072 bytes, the size of the block; a longer one would be written past
    // its end.
    if (chunkSize > kOutChunk + 65536) std::exit(1);
    std::size_t used = 0, total = 0;
    while (d.output_scanline < d.output_height) {
        // Starts again at the front when the next row doesn't fit whole. For the photo a row is
        // 7200 bytes, so 9 rows take 64800 and the tenth goes back to offset 0, leaving 736 bytes
        // unused.
        if (chunkSize - used < rowBytes) used = 0;  // consumer drains the window
        JSAMPROW row = chunk + used;
        jpeg_read_scanlines(&d, &row, 1);
        if (keep) keep->append(reinterpret_cast<const char*>(row), rowBytes);
        used += rowBytes;
        total += rowBytes;
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return total;
}

// A scanned-text-like bilevel page, rows of ceil(w / 8) bytes (1 = black).
std::string BilevelPage(int w, int h) {
    const int rowBytes = (w + 7) / 8;
    std::string s(static_cast<std::size_t>(rowBytes * h), '\0');
    unsigned x = 99;
    for (int r = 0; r < h; ++r) {
        // A text line takes 40 rows, 28 with ink and 12 blank.
        int lineInBlock = r % 40;
        if (lineInBlock >= 28) continue;  // line spacing
        for (int c = 100; c < w - 100; ++c) {
            int glyph = c / 18;
            x = x * 214013u + 2531011u;
            // Decides by character cell and text line, so a cell is blank or inked over its full
            // height. About one cell in eleven is blank: on the first text line cell 11, columns
            // 198 to 215, since 11 * 7919 divides by 11.
            bool word = (glyph * 7919 + r / 40 * 31) % 11 != 0;
            // A cell is 18 pixels wide with ink in the first 12, leaving a gap of 6. Inside,
            // slanted strokes cover 3 of 7 pixels, and rows 4, 13 and 22 of the line are solid
            // bars.
            bool ink = word && ((c % 18) < 12) && (((c % 18) + lineInBlock * 3 + glyph) % 7 < 3 || lineInBlock % 9 == 4);
            // The leftmost pixel is the highest bit: column 100 is byte 12, bit 0x08.
            if (ink) s[static_cast<std::size_t>(r * rowBytes + c / 8)] |= static_cast<char>(0x80 >> (c % 8));
        }
    }
    return s;
}

// Times a filter run and its plain counterpart alternately, each run in a
// fresh child process and the order swapped every round (best of each), so
// that both see the same machine load and start from the same state.
std::pair<double, double> Pair(const std::function<void()>& filter, const std::function<void()>& plain, int repeat) {
    // Each side keeps its own best, so the two times may come from different rounds. With 5 rounds
    // the filter goes first in three of them and the plain side in two.
    double f = 1e30, b = 1e30;
    for (int i = 0; i < repeat; ++i) {
        if (i % 2 == 0) {
            f = std::min(f, SecondsInChild(filter));
            b = std::min(b, SecondsInChild(plain));
        } else {
            b = std::min(b, SecondsInChild(plain));
            f = std::min(f, SecondsInChild(filter));
        }
    }
    return {f, b};
}

// Both speeds are based on the same byte count, the unencoded size, so it cancels out of the
// ratio. Plain 0.9 s against filter 1.0 s gives 0.900, and above 1 the filter is faster. The goal
// is only printed and doesn't change the exit status.
void Ratio(const char* name, std::pair<double, double> t, std::size_t bytes) {
    const double filterSec = t.first, baseSec = t.second;
    const double mb = static_cast<double>(bytes) / 1e6;
    const double mbF = mb / filterSec, mbB = mb / baseSec;
    std::printf("%-34s filter %9.1f MB/s   plain %9.1f MB/s   ratio (plain time / filter) %.3f  (goal >= 0.9)\n",
                name, mbF, mbB, baseSec / filterSec);
}

// A megabyte is 1e6 bytes here: 8388608 bytes in 0.1 s print as 83.9 MB/s.
void Speed(const char* name, double sec, std::size_t bytes) {
    std::printf("%-34s %9.1f MB/s  (%zu bytes of unencoded data)\n", name, static_cast<double>(bytes) / sec / 1e6, bytes);
}

void Require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Without an argument each measurement has 5 rounds. Text that is no number reads as 0 and is
    // raised to 1, as are negative values.
    const int repeat = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::printf("load before: %s\n", LoadAverage().c_str());
    try {
        // Flate.
        const std::string plain = MixedData(32u << 20);
        // Level 1 is needed for the byte-for-byte comparison with the filter's encoder below.
        const std::string deflated = ZlibDeflate(plain, 1);
        {
            std::string out;
            DriveNew([] { return InPipe(new FILT_FlateDecode); }, deflated, &out);
            Require(out == plain, "Flate decode output");
            std::string enc;
            DriveNew([] { return InPipe(new FILT_FlateEncode); }, plain, &enc);
            Require(enc == deflated, "Flate encode output (level 1, same as zlib)");
            std::printf("checked equal: Flate decode output = the %zu input bytes; Flate encode output = zlib's "
                        "level-1 output (%zu bytes)\n", plain.size(), deflated.size());
        }
        std::printf("Flate: %zu bytes, %zu deflated (level 1); best of %d runs, 64 KiB output windows\n",
                    plain.size(), deflated.size(), repeat);
        Ratio("Flate decode (FILT_FilterPipe)",
              Pair([&] { DriveNew([] { return InPipe(new FILT_FlateDecode); }, deflated); },
                   [&] { ZlibInflate(deflated); }, repeat),
              plain.size());
        Ratio("Flate encode (FILT_FilterPipe)",
              Pair([&] { DriveNew([] { return InPipe(new FILT_FlateEncode); }, plain); },
                   [&] { ZlibDeflateCount(plain); }, repeat),
              plain.size());

        // DCT.
        const int w = 2400, h = 1800;
        const std::string photo = PhotoImage(w, h);
        const std::string jpeg = LibjpegEncode(photo, w, h);
        {
            std::string viaFilter, viaLibrary;
            DriveNew([] { return new FILT_DCTDecode; }, jpeg, &viaFilter);
            LibjpegDecode(jpeg, &viaLibrary);
            // JPEG loses detail, so the pixels can't be compared with the photo itself. Only the
            // size is checked against it, and the contents against libjpeg's decode of the same
            // stream.
            Require(viaFilter.size() == photo.size() && viaFilter == viaLibrary, "DCT decode output");
            std::printf("checked equal: DCT decode output of the filter = plain libjpeg's (%zu bytes)\n",
                        viaFilter.size());
        }
        std::printf("DCT: %d x %d RGB, %zu bytes of JPEG (quality 75, 2x2 luma sampling)\n", w, h, jpeg.size());
        // Three times the rounds of the Flate runs: 15 per side by default, which makes 30 child
        // processes.
        Ratio("DCT decode (filter)",
              Pair([&] { DriveNew([] { return new FILT_DCTDecode; }, jpeg); }, [&] { LibjpegDecode(jpeg); },
                   3 * repeat),
              photo.size());
        Ratio("DCT decode (FILT_FilterPipe)",
              Pair([&] { DriveNew([] { return InPipe(new FILT_DCTDecode); }, jpeg); }, [&] { LibjpegDecode(jpeg); },
                   3 * repeat),
              photo.size());
        // The photo is bare rows without a header, so the encoder must be told the component
        // count, width and height before it gets data.
        auto makeDctEncoder = [w, h] {
            auto* e = new FILT_DCTEncode;
            e->SetComponentCount(3);
            e->SetWidth(w);
            e->SetHeight(h);
            return e;
        };
        Speed("DCT encode (filter)", Seconds([&] { DriveNew(makeDctEncoder, photo); }, repeat), photo.size());

        // ASCII and run-length codecs on the mixed data (8 MiB).
        const std::string data = plain.substr(0, 8u << 20);
        // Encodes, decodes the encoder's own output and requires the input back before timing
        // either direction. The names, filters and input are passed in, so a new codec needs only
        // one more call.
        auto codec = [&](const char* encName, const char* decName, const std::function<FILT_Filter*()>& enc,
                         const std::function<FILT_Filter*()>& dec, const std::string& input) {
            std::string encoded, decoded;
            DriveNew(enc, input, &encoded);
            DriveNew(dec, encoded, &decoded);
            Require(decoded == input, decName);
            std::printf("checked equal: %s output = the %zu input bytes\n", decName, input.size());
            Speed(encName, Seconds([&] { DriveNew(enc, input); }, repeat), input.size());
            // The decoder is rated by the bytes it gives out, not by those it reads, so that
            // encode and decode speeds compare directly.
            Speed(decName, Seconds([&] { DriveNew(dec, encoded); }, repeat), input.size());
        };
        codec("ASCIIHex encode", "ASCIIHex decode", [] { return new FILT_ASCIIHexEncode; },
              [] { return new FILT_ASCIIHexDecode; }, data);
        codec("ASCII85 encode", "ASCII85 decode", [] { return new FILT_ASCII85Encode; },
              [] { return new FILT_ASCII85Decode; }, data);
        codec("RunLength encode", "RunLength decode", [] { return new FILT_RunLengthEncode; },
              [] { return new FILT_RunLengthDecode; }, data);

        // CCITT Group 4 on a bilevel page (A4 at 300 dpi).
        const int cw = 2480, ch = 3508;
        const std::string page = BilevelPage(cw, ch);
        codec(
            "CCITT G4 encode", "CCITT G4 decode",
            [] {
                auto* e = new FILT_CCITTFaxEncode;
                // Encoder and decoder must be given the same values, and ch goes before cw. The
                // width of 2480 is a multiple of 8, so a row is exactly 310 bytes without padding
                // bits.
                e->SetParameters(-1, false, false, true, true, ch, cw);
                return e;
            },
            [] {
                auto* d = new FILT_CCITTFaxDecode;
                d->SetParameters(-1, false, false, true, true, ch, cw);
                return d;
            },
            page);

        // PNG predictors on the photo (8-bit RGB rows): optimum (15) encode,
        // decode of its mixed row tags.
        auto predictor = [&](int p, bool encode) -> FILT_Filter* {
            // Both directions need the same row layout, or the decoder would split the data at the
            // wrong places. Columns count pixels, not bytes: 2400 of them with 3 colours of 8 bits
            // make rows of 7200 bytes.
            if (encode) {
                auto* e = new FILT_PredictEncode;
                e->predictor = p;
                e->columns = w;
                e->colors = 3;
                e->bitsPerComponent = 8;
                return e;
            }
            auto* d = new FILT_PredictDecode;
            d->predictor = p;
            d->columns = w;
            d->colors = 3;
            d->bitsPerComponent = 8;
            return d;
        };
        codec("PNG predictor 15 encode", "PNG predictor decode (15)", [&] { return predictor(15, true); },
              [&] { return predictor(15, false); }, photo);
        codec("PNG predictor 14 encode", "PNG predictor decode (14, Paeth)", [&] { return predictor(14, true); },
              [&] { return predictor(14, false); }, photo);
    } catch (const GLIB_Exception& e) {
        // Only exceptions of this type arrive here. Failed checks and stalled filters end the
        // program through std::exit, with the same status 1.
        std::fprintf(stderr, "exception %d: %s\n", e.GetCode(), e.GetDeveloperMessageNarrow().c_str());
        return 1;
    }
    std::printf("load after: %s\n", LoadAverage().c_str());
    return 0;
}
