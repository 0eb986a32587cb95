/*
 * Gathers helpers for trap work on page content: overprint in a graphics state, tests over a
 * trap's inks, bit operations on image masks, a check for existing marks and font embedding.
 * Stroke and fill share one implementation, with Side choosing the members to use. The mask
 * functions take the painted sample value from Decode and work on decoded bytes, and their readers
 * close the stream when an exception passes through as well. The functions keep no state between
 * calls.
 */
#include "TPDF/TPDF_TrapUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "CPDF/CPDF_Color.h"
#include "CPDF/CPDF_ColorSpace.h"
#include "CPDF/CPDF_ContentOperator.h"
#include "CPDF/CPDF_ContentParser.h"
#include "CPDF/CPDF_Font.h"
#include "CPDF/CPDF_GraphicsState.h"
#include "CPDF/CPDF_Page.h"
#include "CPDF/CPDF_Pattern.h"
#include "CPDF/CPDF_ResourcesDict.h"
#include "CPDF/CPDF_ShadingPattern.h"
#include "FILT/FILT_FilterBuffer.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_ObjectType.h"
#include "TPDF/TPDF_MarkUtils.h"
#include "TPDF/TPDF_TrapEnums.h"
#include "TPDF/iTPDF_Scratch.h"

namespace {

// One side of a graphics state.
struct Side {
    // True selects the stroke members of the graphics state and false the fill members; every
    // accessor below branches on it.
    bool stroke;

    const CPDF_ColorSpace& Space(const CPDF_GraphicsState& gs) const {
        return stroke ? gs.GetStrokeColorSpace() : gs.GetFillColorSpace();
    }
    const CPDF_Color& Color(const CPDF_GraphicsState& gs) const {
        return stroke ? gs.GetStrokeColor() : gs.GetFillColor();
    }
    const CPDF_Pattern& Pattern(const CPDF_GraphicsState& gs) const {
        return stroke ? gs.GetStrokePattern() : gs.GetFillPattern();
    }
    void SetColor(CPDF_GraphicsState& gs, const CPDF_Color& c) const {
        stroke ? gs.SetStrokeColor(c) : gs.SetFillColor(c);
    }
    void SetSpace(CPDF_GraphicsState& gs, const CPDF_ColorSpace& cs) const {
        stroke ? gs.SetStrokeColorSpace(cs) : gs.SetFillColorSpace(cs);
    }
    void SetPattern(CPDF_GraphicsState& gs, const CPDF_Pattern& p) const {
        stroke ? gs.SetStrokePattern(p) : gs.SetFillPattern(p);
    }
    void SetOverprint(CPDF_GraphicsState& gs, bool on) const {
        stroke ? gs.SetStrokeOverprint(on) : gs.SetFillOverprint(on);
    }
};

// Moves a shading pattern's ExtGState into the painting state and installs a copy of the pattern
// without it. Pattern type 2 is a shading pattern in PDF; null patterns, other types and shadings
// without the key are left alone, so repeating the call does no harm.
void DetachPatternExtGState(CPDF_GraphicsState& gs, Side side) {
    const CPDF_Pattern& pattern = side.Pattern(gs);
    if (pattern.IsNull() || pattern.GetPatternType() != 2) return;
    const CPDF_ShadingPattern shading = pattern.GetShadingPattern();
    if (!shading.HasExtGState()) return;
    // Applied before the key is dropped, so that its parameters still take effect. They may
    // include overprint, which is why callers set or clear the flag only after this function
    // returns.
    gs.ApplyExtGState(shading.GetExtGState());
    // The pattern's own graphics state would otherwise override the
    // overprint settings of the painting state.
    GLOB_Object copy = pattern.GetObject().CopyToScratchDoc();
    copy.Remove("ExtGState");
    side.SetPattern(gs, CPDF_Pattern(copy));
}

void ApplyOverprint(CPDF_GraphicsState& gs, Side side) {
    if (side.Space(gs).GetType() == CPDF_CST_Pattern) DetachPatternExtGState(gs, side);
    if (side.Space(gs).GetType() == CPDF_CST_DeviceGray) {
        const double g = side.Color(gs).NumComponents() > 0 ? side.Color(gs).GetComponent(0) : 0.0;
        // Gray g becomes black 1 - g, so 0.25 turns into 0 0 0 0.75. A colour without components
        // counts as g = 0, which is full black.
        const double cmyk[4] = {0.0, 0.0, 0.0, 1.0 - g};
        // The colour first: setting the space keeps the colour.
        side.SetColor(gs, CPDF_Color(cmyk, 4));
        side.SetSpace(gs, CPDF_ColorSpace::DeviceCMYK());
    }
    side.SetOverprint(gs, true);
    // In mode 1 a DeviceCMYK component of zero leaves the ink beneath it unchanged. That is why
    // gray was rewritten as black alone: its three zero components no longer knock out the
    // backdrop.
    gs.SetOverprintMode(1);
}

// The pattern is detached first, because its ExtGState could turn overprint on again. Only the
// flag is cleared here; the overprint mode is not reset.
void ClearOverprint(CPDF_GraphicsState& gs, Side side) {
    if (side.Space(gs).GetType() == CPDF_CST_Pattern) DetachPatternExtGState(gs, side);
    side.SetOverprint(gs, false);
}

// The painted sample value of a mask: 1 when Decode starts with 1.
int PaintedValue(const CPDF_ImageParams& params) {
    GLOB_Object decode;
    // A missing, empty or non-numeric Decode gives 0, in line with the PDF default for image
    // masks.
    if (!params.Lookup("Decode", &decode) || decode.GetType() != GLOB_TypeArray || decode.Length() < 1) return 0;
    const GLOB_Object first = decode.GetAt(0);
    const int t = first.GetType();
    if (t != GLOB_TypeInteger && t != GLOB_TypeReal) return 0;
    const double v = t == GLOB_TypeInteger ? static_cast<double>(first.GetInteger()) : first.GetReal();
    // The slack is about 0.0000153, so 0.99999 still counts as 1 and 0.9999 does not.
    return std::fabs(v - 1.0) <= 1.0 / 65535.0 ? 1 : 0;
}

// Up to `limit` decoded bytes of a stream.
std::string ReadDecodedPrefix(const GLOB_StreamData& data, std::uint64_t limit) {
    std::string result;
    GLOB_StreamReadState state = data.OpenRead(0);
    try {
        // A stream shorter than limit simply gives a shorter string, so the caller has to compare
        // sizes.
        while (result.size() < limit) {
            FILT_FilterBuffer& buf = data.Read(state);
            const unsigned n = buf.DataAvailable();
            if (n == 0) break;
            const std::uint64_t take = std::min<std::uint64_t>(n, limit - result.size());
            result.append(reinterpret_cast<const char*>(buf.GetReadPosition()), static_cast<std::size_t>(take));
            // The whole buffer is consumed even when part of it was taken: with a limit of 10 and
            // 4096 bytes at hand, 10 are kept and the loop ends.
            buf.Consume(n);
        }
    } catch (...) {
        data.CloseRead(state);
        throw;
    }
    data.CloseRead(state);
    return result;
}

// Reads a stream window by window; Take hands out the bytes not yet used.
class WindowReader {
public:
    // Keeps a reference to data, which must therefore outlive the reader.
    explicit WindowReader(const GLOB_StreamData& data) : m_data(data), m_state(data.OpenRead(0)) {}
    ~WindowReader() {
        // An exception leaving a destructor would end the program, so a failed close is dropped.
        try {
            m_data.CloseRead(m_state);
        } catch (...) {
        }
    }
    WindowReader(const WindowReader&) = delete;
    WindowReader& operator=(const WindowReader&) = delete;

    // Refills when empty; false at the end of the data.
    bool Fill() {
        // Unused bytes are kept until Skip has passed them all. A refill replaces the window, so
        // pointers from Data do not survive it.
        if (m_pos < m_bytes.size()) return true;
        m_bytes.clear();
        m_pos = 0;
        FILT_FilterBuffer& buf = m_data.Read(m_state);
        const unsigned n = buf.DataAvailable();
        if (n == 0) return false;
        m_bytes.assign(reinterpret_cast<const char*>(buf.GetReadPosition()), n);
        buf.Consume(n);
        return true;
    }
    std::size_t Available() const { return m_bytes.size() - m_pos; }
    const unsigned char* Data() const { return reinterpret_cast<const unsigned char*>(m_bytes.data()) + m_pos; }
    // The count is not checked; n must not exceed Available().
    void Skip(std::size_t n) { m_pos += n; }

private:
    const GLOB_StreamData& m_data;
    GLOB_StreamReadState m_state;
    std::string m_bytes;
    std::size_t m_pos = 0;
};

}  // namespace

void TPDF_DetachStrokePatternExtGState(CPDF_GraphicsState& gs) { DetachPatternExtGState(gs, Side{true}); }
void TPDF_DetachFillPatternExtGState(CPDF_GraphicsState& gs) { DetachPatternExtGState(gs, Side{false}); }
void TPDF_ApplyStrokeOverprint(CPDF_GraphicsState& gs) { ApplyOverprint(gs, Side{true}); }
void TPDF_ApplyFillOverprint(CPDF_GraphicsState& gs) { ApplyOverprint(gs, Side{false}); }
void TPDF_ClearStrokeOverprint(CPDF_GraphicsState& gs) { ClearOverprint(gs, Side{true}); }
void TPDF_ClearFillOverprint(CPDF_GraphicsState& gs) { ClearOverprint(gs, Side{false}); }

// Looks at the role alone, so an ink that is not in use counts too, unlike in the role C tests
// below.
bool TPDF_AnyInkRoleIOrG(const std::vector<TPDF_TrapInk>& inks) {
    return std::any_of(inks.begin(), inks.end(), [](const TPDF_TrapInk& i) {
        return i.role == TPDF_TrapInkRole::I || i.role == TPDF_TrapInkRole::G;
    });
}

bool TPDF_AllUsedInksRoleC(const std::vector<TPDF_TrapInk>& inks) {
    // Keeps an empty list, or one with no ink in use, from counting as all C.
    bool seen = false;
    for (const TPDF_TrapInk& ink : inks) {
        if (!ink.InUse()) continue;
        if (ink.role != TPDF_TrapInkRole::C) return false;
        seen = true;
    }
    return seen;
}

bool TPDF_AnyUsedInkRoleC(const std::vector<TPDF_TrapInk>& inks) {
    return std::any_of(inks.begin(), inks.end(),
                       [](const TPDF_TrapInk& i) { return i.InUse() && i.role == TPDF_TrapInkRole::C; });
}

// Reduces a mask to its outline: a painted sample whose four direct neighbours are painted becomes
// unpainted, and the others keep their value. Reads come from in and writes go to out, so a
// cleared sample cannot affect the test of the next. In a fully painted 3 by 3 mask just the
// centre is cleared.
GLOB_StreamData TPDF_OutlineImageMask(const CPDF_ImageParams& params, const GLOB_StreamData& mask) {
    const int width = params.GetWidth();
    const int height = params.GetHeight();
    const int bits = params.GetBitsPerComponent();
    const int components = params.IsImageMask() ? 1 : params.GetColorSpace().NumComponents();
    if (width <= 0 || height <= 0)
        GLIB_THROW(TPDF_Exception, 1200030,
                   "Image mask geometry " << width << " x " << height << " does not describe a mask");
    // Rows are padded to whole bytes: a width of 10 takes 2 bytes, so a height of 3 needs 6. The
    // widening to 64 bits keeps this product from overflowing an int.
    const std::uint64_t rowLength = (static_cast<std::uint64_t>(width) + 7) / 8;
    const std::uint64_t needed = rowLength * static_cast<std::uint64_t>(height);
    const std::uint64_t bitsPerRow = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(std::max(bits, 1)) *
                                     static_cast<std::uint64_t>(std::max(components, 1));
    // The output grows when params declares more bits or components: 10 x 3 samples of 8 bits give
    // 30 bytes instead of 6. Bytes past the packed mask rows keep the fill value.
    const std::uint64_t size = std::max(needed, (bitsPerRow + 7) / 8 * static_cast<std::uint64_t>(height));

    // The geometry is checked against the data before any row is touched.
    const std::string in = ReadDecodedPrefix(mask, needed);
    if (in.size() < needed)
        GLIB_THROW(TPDF_Exception, 1200030,
                   "Image mask data holds " << in.size() << " bytes, its geometry " << width << " x " << height
                                            << " needs " << needed);

    const int painted = PaintedValue(params);
    // Starts out unpainted: one bits when 0 paints, zero bits when 1 paints. The padding bits of
    // the middle rows keep this fill.
    std::string out(static_cast<std::size_t>(size), painted == 0 ? '\xFF' : '\0');
    const std::size_t row = static_cast<std::size_t>(rowLength);
    auto bit = [&](std::size_t y, std::size_t x) {
        // The leftmost sample is the highest bit: x = 10 lies in byte 1 and is shifted right by 5.
        return (static_cast<unsigned char>(in[y * row + x / 8]) >> (7 - x % 8)) & 1;
    };
    auto put = [&](std::size_t y, std::size_t x, int v) {
        unsigned char& b = reinterpret_cast<unsigned char&>(out[y * row + x / 8]);
        const unsigned char m = static_cast<unsigned char>(0x80u >> (x % 8));
        b = static_cast<unsigned char>(v ? (b | m) : (b & ~m));
    };
    const std::size_t w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    // The first and last rows lack a neighbour above or below, so they are copied whole. With a
    // height of 1 both copies hit the same row and the loop does not run.
    std::copy(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(row), out.begin());
    for (std::size_t y = 1; y + 1 < h; ++y) {
        // Edge columns lack a left or right neighbour and keep their samples; with a width of 1
        // both writes set the same bit.
        put(y, 0, bit(y, 0));
        put(y, w - 1, bit(y, w - 1));
        for (std::size_t x = 1; x + 1 < w; ++x) {
            const int v = bit(y, x);
            const bool inside = v == painted && bit(y, x - 1) == painted && bit(y, x + 1) == painted &&
                                bit(y - 1, x) == painted && bit(y + 1, x) == painted;
            put(y, x, inside ? 1 - painted : v);
        }
    }
    const std::size_t last = (h - 1) * row;
    std::copy(in.begin() + static_cast<std::ptrdiff_t>(last), in.begin() + static_cast<std::ptrdiff_t>(last + row),
              out.begin() + static_cast<std::ptrdiff_t>(last));
    return GLOB_StreamData(out, 4096);
}

// Combines two masks byte by byte into a new Flate stream. Both must have the same geometry and
// follow the Decode of params, since samples are matched by position alone.
GLOB_StreamData TPDF_UnionImageMasks(const CPDF_ImageParams& params, const GLOB_StreamData& a,
                                     const GLOB_StreamData& b) {
    const int painted = PaintedValue(params);
    GLOB_Doc doc = params.GetDict().GetDoc();
    GLOB_StreamData result(doc.NewName("FlateDecode"), GLOB_Object(), 1);
    WindowReader ra(a), rb(b);
    std::string window;
    while (ra.Fill() && rb.Fill()) {
        // The windows may differ in length, so each pass handles the shorter remainder: with 4096
        // and 1000 bytes at hand, 1000 are combined and 3096 wait for the next pass. The loop ends
        // with the shorter stream.
        const std::size_t n = std::min(ra.Available(), rb.Available());
        window.resize(n);
        const unsigned char* pa = ra.Data();
        const unsigned char* pb = rb.Data();
        // A sample is painted when either mask paints it. Where 1 paints, that is OR; where 0
        // paints, it is AND, as a zero in either mask must survive: F0 and CC give C0.
        for (std::size_t i = 0; i < n; ++i)
            window[i] = static_cast<char>(painted == 1 ? (pa[i] | pb[i]) : (pa[i] & pb[i]));
        result.Write(window.data(), static_cast<std::int64_t>(n));
        ra.Skip(n);
        rb.Skip(n);
    }
    result.FinishWriting();
    return result;
}

namespace {

// Operators after which the content holds one painted element: paths
// (including those that only clip), XObjects, inline images, shadings and
// text strings.
bool PaintsElement(int op) {
    switch (op) {
        case CPDF_Op_b: case CPDF_Op_B: case CPDF_Op_bStar: case CPDF_Op_BStar:
        case CPDF_Op_f: case CPDF_Op_F: case CPDF_Op_fStar: case CPDF_Op_n:
        case CPDF_Op_s: case CPDF_Op_S:
        case CPDF_Op_Do: case CPDF_Op_EI: case CPDF_Op_sh:
        case CPDF_Op_Tj: case CPDF_Op_TJ: case CPDF_Op_Quote: case CPDF_Op_DoubleQuote:
            return true;
        default:
            return false;
    }
}

}  // namespace

// The first painted element decides the answer: true if an object or trap mark encloses it, false
// if not. Later content is not read, and a page that paints nothing gives false.
bool TPDF_IsPageMarked(const CPDF_Page& page) {
    CPDF_ContentParser parser(0);
    parser.PreparePage(page.GetContentStream(), page.GetResourcesOrEmpty().GetObject());
    // The tags of the marked-content sequences open at the current operator,
    // outermost first.
    std::vector<std::string> tags;
    while (parser.NextOperator()) {
        const int op = parser.CurrentOperator();
        if (op == CPDF_Op_BMC || op == CPDF_Op_BDC) {
            const GLOB_OperandStack operands = parser.Operands();
            // BDC takes a tag and a property operand, BMC a tag alone, so the tag is second from
            // the end or last. With too few operands first is negative, and named stays false
            // without indexing the stack.
            const int first = operands.GetCount() - (op == CPDF_Op_BDC ? 2 : 1);
            const bool named = first >= 0 && operands[first].GetKind() == GLOB_Operand::KindName;
            // A sequence without a name as its tag still gets an entry; otherwise its EMC would
            // remove the tag of the sequence around it.
            tags.push_back(named ? operands[first].GetText() : std::string());
        } else if (op == CPDF_Op_EMC) {
            // An EMC with no open sequence is ignored, as popping an empty vector is undefined.
            if (!tags.empty()) tags.pop_back();
        } else if (PaintsElement(op)) {
            // The mark may sit at any nesting level, so all open tags are tested, not just the
            // innermost.
            for (const std::string& tag : tags)
                if (TPDF_ParseObjectMarkName(tag) != 0 || TPDF_IsTrapMarkName(tag)) return true;
            return false;
        }
    }
    return false;
}

// Rebuilds each font in the page's own font resources, using the caller's context and cache. A
// page without a font dictionary is left untouched.
void TPDF_EmbedPageFonts(const CPDF_Page& page, FONT_ResourceContext* context, CPDF_FontCache* cache) {
    const CPDF_ResourcesDict resources = page.GetResourcesOrEmpty();
    const GLOB_Object fonts = resources.GetFontDict();
    if (fonts.GetType() != GLOB_TypeDict) return;
    GLOB_KeyValueList entries;
    fonts.GetKeyValues(entries, true);
    for (const auto& entry : entries) {
        CPDF_Font font(entry.second, cache, context);
        // A font that cannot be rebuilt is only traced and the loop goes on, so the caller gets no
        // sign of it; an exception would still end the loop.
        if (!font.Rebuild()) GLIB_TRACE(GLIB_TRACE_WARNING, "Failed to embed font " << font.GetFontName());
    }
}
