/*
 * Finds the size, colour channel count, bit depth and device space of a JPEG 2000 image without
 * decoding it. Read() gathers a growing prefix of the raw data and hands it to Parse(), which goes
 * either straight to ParseCodestream() or from box to box until it meets the header box or a
 * codestream. The prefix may end anywhere, so the helpers test that bytes are present before
 * reading them, and a failed parse may simply mean that more data is needed. The output may be
 * partly filled on failure and counts only when the result is true.
 */
#include "CPDF/CPDF_JPXHeader.h"

#include <algorithm>
#include <limits>

#include "FILT/FILT_FilterBuffer.h"
#include "GLIB/GLIB_Exception.h"

namespace {

// Box types are four characters read as one big-endian number, so they compare directly with
// U32(): 6A 70 32 68 is "jp2h".
constexpr std::uint32_t kSignature = 0x6A502020;  // "jP  "
constexpr std::uint32_t kHeaderBox = 0x6A703268;  // "jp2h"
constexpr std::uint32_t kImageHeader = 0x69686472;  // "ihdr"
constexpr std::uint32_t kBitDepths = 0x62706363;  // "bpcc"
constexpr std::uint32_t kPalette = 0x70636C72;  // "pclr"
constexpr std::uint32_t kChannels = 0x63646566;  // "cdef"
constexpr std::uint32_t kCodestream = 0x6A703263;  // "jp2c"

// Big-endian access to the bytes. It keeps a reference, so the string must outlive it, and the U
// readers expect Has() to have covered their range first.
class Bytes {
public:
    explicit Bytes(const std::string& b) : m_b(b) {}
    // Subtracting instead of adding at + n keeps a huge n from wrapping round and passing the
    // test.
    bool Has(std::size_t at, std::size_t n) const { return at <= m_b.size() && n <= m_b.size() - at; }
    unsigned U8(std::size_t at) const { return static_cast<unsigned char>(m_b[at]); }
    unsigned U16(std::size_t at) const { return U8(at) << 8 | U8(at + 1); }
    std::uint32_t U32(std::size_t at) const {
        return static_cast<std::uint32_t>(U16(at)) << 16 | static_cast<std::uint32_t>(U16(at + 2));
    }
    std::uint64_t U64(std::size_t at) const { return static_cast<std::uint64_t>(U32(at)) << 32 | U32(at + 4); }
    std::size_t Size() const { return m_b.size(); }

private:
    const std::string& m_b;
};

// One box: its type and where its content lies; the content may reach
// beyond the bytes at hand.
struct Box {
    // Offsets count from the start of the data; the end is 64 bits wide because a box may declare
    // an extended length.
    std::uint32_t type = 0;
    std::size_t content = 0;
    std::uint64_t end = 0;
};

// The box at `at` within [at, limit); false when its header is cut off or
// malformed.
bool BoxAt(const Bytes& b, std::size_t at, std::uint64_t limit, Box& box) {
    if (!b.Has(at, 8)) return false;
    std::uint64_t length = b.U32(at);
    box.type = b.U32(at + 4);
    box.content = at + 8;
    // A length of 1 means the real length follows as 64 bits, making the box header 16 bytes; 0
    // means the box runs to the limit. A plain box at 12 of length 45 has its content at 20 and
    // its end at 57.
    if (length == 1) {
        if (!b.Has(at, 16)) return false;
        length = b.U64(at + 8);
        box.content = at + 16;
        if (length < 16) return false;
    } else if (length == 0) {
        length = limit - at;
    } else if (length < 8) {
        return false;
    }
    // Compared with the room left, so that at + length below cannot overflow.
    if (length > limit - at) return false;
    box.end = at + length;
    return true;
}

// A bit-depth byte: the depth less one in the low seven bits, the sign in
// the high one.
int Depth(unsigned byte) { return static_cast<int>(byte & 0x7F) + 1; }

// Other counts, such as 2, give kUnknown, yet the header still counts as parsed.
CPDF_JPXHeader::Space SpaceOf(int channels) {
    switch (channels) {
        case 1: return CPDF_JPXHeader::kGray;
        case 3: return CPDF_JPXHeader::kRGB;
        case 4: return CPDF_JPXHeader::kCMYK;
        default: return CPDF_JPXHeader::kUnknown;
    }
}

// The SIZ marker segment that follows the start of a codestream.
bool ParseCodestream(const Bytes& b, std::size_t at, CPDF_JPXHeader& out) {
    // The start-of-codestream marker must be followed at once by SIZ; 42 bytes reach to the end of
    // the component count.
    if (!b.Has(at, 42) || b.U16(at) != 0xFF4F || b.U16(at + 2) != 0xFF51) return false;
    const std::uint32_t x = b.U32(at + 8), y = b.U32(at + 12), x0 = b.U32(at + 16), y0 = b.U32(at + 20);
    const unsigned components = b.U16(at + 40);
    if (components == 0 || !b.Has(at + 42, 3) || x < x0 || y < y0) return false;
    // The size is the extent less the image offset: x = 1024 with x0 = 24 gives a width of 1000.
    out.width = x - x0;
    out.height = y - y0;
    // SIZ does not tell opacity from colour, so all components count as colour here, and the first
    // one's depth stands for them all.
    out.colorChannels = static_cast<int>(components);
    out.bitsPerComponent = Depth(b.U8(at + 42));
    out.space = SpaceOf(out.colorChannels);
    return true;
}

// The JP2 header box: image header, bit depths, palette, channel
// definitions.
bool ParseHeaderBox(const Bytes& b, const Box& header, CPDF_JPXHeader& out) {
    bool image = false;
    int channels = 0, depth = 0, opacity = 0;
    bool varying = false;
    std::size_t at = header.content;
    Box box;
    while (at < header.end && BoxAt(b, at, header.end, box)) {
        const std::size_t size = static_cast<std::size_t>(box.end - box.content);
        // The box's content is not all at hand; failing here lets Read() try again with a longer
        // prefix.
        if (!b.Has(box.content, size)) return false;
        switch (box.type) {
            case kImageHeader:
                if (size < 14) return false;
                out.height = b.U32(box.content);
                out.width = b.U32(box.content + 4);
                channels = static_cast<int>(b.U16(box.content + 8));
                // 0xFF says the channels differ in depth, so the depth stays 0 until a bit-depth
                // box supplies the first channel's. Otherwise a byte of 7 means 8 bits.
                varying = b.U8(box.content + 10) == 0xFF;
                depth = varying ? 0 : Depth(b.U8(box.content + 10));
                image = true;
                break;
            case kBitDepths:
                if (varying && size >= 1) depth = Depth(b.U8(box.content));
                break;
            case kPalette:
                // Samples index a palette: its columns are the channels.
                if (size >= 4) {
                    channels = static_cast<int>(b.U8(box.content + 2));
                    depth = Depth(b.U8(box.content + 3));
                }
                break;
            case kChannels:
                if (size >= 2) {
                    const unsigned n = b.U16(box.content);
                    // Entries are 6 bytes after a 2-byte count, with the type in their second
                    // field; the size test keeps a count that is too large from reading past the
                    // box.
                    for (unsigned i = 0; i < n && 2 + 6 * (i + 1) <= size; ++i) {
                        const unsigned type = b.U16(box.content + 2 + 6 * i + 2);
                        if (type == 1 || type == 2) ++opacity;
                    }
                }
                break;
            default:
                break;
        }
        at = static_cast<std::size_t>(box.end);
    }
    // At least one colour channel must remain: 4 channels with 1 of opacity leave 3, which is RGB.
    if (!image || channels <= opacity || depth == 0) return false;
    out.colorChannels = channels - opacity;
    out.bitsPerComponent = depth;
    out.space = SpaceOf(out.colorChannels);
    return true;
}

bool IsJPXFilter(GLOB_Object filter) {
    if (filter.IsNullHandle()) return false;
    // An array of one filter means the same as its name. A longer array fails, since the raw bytes
    // would then not have to begin with the JPEG 2000 header.
    if (filter.GetType() == GLOB_TypeArray && filter.Length() == 1) filter = filter.GetAt(0);
    return filter.GetType() == GLOB_TypeName && filter.GetName() == "JPXDecode";
}

}  // namespace

bool CPDF_JPXHeader::Parse(const std::string& bytes, CPDF_JPXHeader& out) {
    Bytes b(bytes);
    if (b.Has(0, 4) && b.U16(0) == 0xFF4F) return ParseCodestream(b, 0, out);
    if (!b.Has(0, 12) || b.U32(0) != 12 || b.U32(4) != kSignature) return false;
    // The bytes may be only a prefix, so their size is no limit for a box; half the 64-bit range
    // leaves room for adding offsets.
    const std::uint64_t limit = std::numeric_limits<std::uint64_t>::max() / 2;
    std::size_t at = 12;
    Box box;
    while (BoxAt(b, at, limit, box)) {
        if (box.type == kHeaderBox) return ParseHeaderBox(b, box, out);
        // A codestream before any header: its SIZ marker says it all.
        if (box.type == kCodestream) return ParseCodestream(b, box.content, out);
        // The next box begins beyond the bytes at hand. This test also makes the cast below
        // lossless.
        if (box.end >= b.Size()) return false;
        at = static_cast<std::size_t>(box.end);
    }
    return false;
}

bool CPDF_JPXHeader::IsJPX(const GLOB_Object& stream) {
    return stream.GetType() == GLOB_TypeStream && IsJPXFilter(stream.Get("Filter"));
}

bool CPDF_JPXHeader::IsJPX(const GLOB_StreamData& data) { return IsJPXFilter(data.GetFilter()); }

bool CPDF_JPXHeader::Read(const GLOB_Object& stream, CPDF_JPXHeader& out) {
    if (!IsJPX(stream)) return false;
    try {
        return Read(stream.GetStreamData(), out);
    } catch (const GLIB_Exception&) {
        return false;
    }
}

bool CPDF_JPXHeader::Read(const GLOB_StreamData& data, CPDF_JPXHeader& out) {
    // Most headers lie in the first few hundred bytes: read a little, and
    // more only when the boxes go on beyond it.
    std::string bytes;
    GLOB_StreamReadState state = data.OpenRead(1);
    bool parsed = false;
    try {
        std::size_t want = 4096;
        bool more = true;
        int idle = 0;
        // Each round parses again from the first byte, with 4096, then 65536, then 1048576 bytes
        // wanted. When the data ends early, what was gathered is still parsed once.
        while (!parsed && more) {
            while (bytes.size() < want) {
                FILT_FilterBuffer& buf = data.Read(state);
                const unsigned n = buf.DataAvailable();
                if (n == 0) {
                    // An empty window before the end is refilled by the
                    // next read; a few in a row mean the data has ended.
                    if (buf.IsEndOfData() || ++idle > 16) {
                        more = false;
                        break;
                    }
                    continue;
                }
                idle = 0;
                const unsigned take = static_cast<unsigned>(std::min<std::size_t>(n, want - bytes.size()));
                // Copy before Consume(), and take no more than is wanted, so the prefix never
                // grows past kMaxHeaderBytes.
                bytes.append(reinterpret_cast<const char*>(buf.GetReadPosition()), take);
                buf.Consume(take);
            }
            parsed = Parse(bytes, out);
            if (want >= kMaxHeaderBytes) break;
            want = std::min(want * 16, kMaxHeaderBytes);
        }
    } catch (...) {
        // The read state must be closed on this path too before the exception goes on.
        data.CloseRead(state);
        throw;
    }
    data.CloseRead(state);
    return parsed;
}

std::string CPDF_JPXHeader::SpaceName() const {
    switch (space) {
        case kGray: return "DeviceGray";
        case kRGB: return "DeviceRGB";
        case kCMYK: return "DeviceCMYK";
        default: return std::string();
    }
}
