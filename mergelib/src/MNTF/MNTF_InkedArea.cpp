/*
 * Finds the box that a page's non-white paint can reach by stepping through its content operators
 * instead of drawing them. The static entry point joins the decoded content streams into one text
 * and hands it to a reader, which gathers operands until an operator symbol arrives and then
 * updates the graphics state, the current path's box or the inked area. Points are mapped to page
 * space as they arrive, and a painting operator merges the finished path box into the area. Doubt
 * is settled by widening: whatever cannot be followed makes the area the whole page, which ends
 * the reading.
 */
#include "MNTF/MNTF_InkedArea.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "CPDF/CPDF_ContentOperator.h"
#include "GLIB/GLIB_Exception.h"
#include "GLOB/GLOB_StreamData.h"
#include "GLOB/GLOB_StreamLexer.h"
#include "GRPH/GRPH_Matrix.h"

namespace {

// The state the reading follows, saved by q and restored by Q.
struct InkState {
    // Maps user space to page space; each cm puts its matrix in front of this one.
    GRPH_Matrix ctm;
    bool fillWhite = false;  // the initial colour is black
    bool strokeWhite = false;
    // These tell sc and scn how many operands a colour must have. The start value 1 stands for
    // DeviceGray, the initial space of a page.
    int fillSpace = 1, strokeSpace = 1;  // components of a device space; 0: another space
    double lineWidth = 1, miterLimit = 10;
    int render = 0;
    bool glyphProcedures = false;  // the font is a Type 3 font
};

// The number of components of a device colour space name; 0 for any other.
int DeviceSpace(const std::string& name) {
    // Spaces named through the resources give 0, so no colour set in them is ever taken for white.
    if (name == "DeviceGray" || name == "G") return 1;
    if (name == "DeviceRGB" || name == "RGB") return 3;
    if (name == "DeviceCMYK" || name == "CMYK") return 4;
    return 0;
}

// Whether the operands, the last `n` numbers, give white in a device space.
bool White(const std::vector<double>& numbers, int n) {
    // With n of 0, a space that is not followed, the answer is no, so its paint counts as ink.
    if (n <= 0 || numbers.size() < static_cast<std::size_t>(n)) return false;
    const double* v = numbers.data() + numbers.size() - n;
    // CMYK is subtractive: white is no colorant at all, so 0 0 0 0 passes while 0 0 0 0.1 does
    // not.
    if (n == 4) return v[0] <= 0 && v[1] <= 0 && v[2] <= 0 && v[3] <= 0;
    // Grey and RGB are white at full level in every component. The negated test also turns down a
    // NaN, which a plain v[i] < 1 would let through.
    for (int i = 0; i < n; ++i)
        if (!(v[i] >= 1)) return false;
    return true;
}

// What an operator does to the inked area.
enum InkOperator {
    kSave, kRestore, kConcat, kMoveLine, kCurve, kShortCurve, kRectangle, kNoPaint, kEndPath, kFill, kStroke,
    kFillStroke, kGrey, kRGB, kCMYK, kColorSpace, kColor, kLineWidth, kMiterLimit, kExtGState, kRender, kFont,
    kShow, kXObject, kNothing, kOther
};

// Folds operators that have the same effect on the box into one code. Fill rules and the closing
// variants of painting make no difference to a bounding box, so f and f* share a code, as do S and
// s.
InkOperator Code(const std::string& op) {
    switch (CPDF_ContentParser_OperatorCode(op)) {
        case CPDF_Op_q: return kSave;
        case CPDF_Op_Q: return kRestore;
        case CPDF_Op_cm: return kConcat;
        case CPDF_Op_m:
        case CPDF_Op_l: return kMoveLine;
        case CPDF_Op_c: return kCurve;
        case CPDF_Op_v:
        case CPDF_Op_y: return kShortCurve;
        case CPDF_Op_re: return kRectangle;
        // Closing joins two points already in the box. A clip could only shrink what is painted,
        // so leaving it out keeps the box large enough.
        case CPDF_Op_h:
        case CPDF_Op_W:
        case CPDF_Op_WStar: return kNoPaint;
        case CPDF_Op_n: return kEndPath;
        case CPDF_Op_f:
        case CPDF_Op_F:
        case CPDF_Op_fStar: return kFill;
        case CPDF_Op_S:
        case CPDF_Op_s: return kStroke;
        case CPDF_Op_B:
        case CPDF_Op_b:
        case CPDF_Op_BStar:
        case CPDF_Op_bStar: return kFillStroke;
        case CPDF_Op_g:
        case CPDF_Op_G: return kGrey;
        case CPDF_Op_rg:
        case CPDF_Op_RG: return kRGB;
        case CPDF_Op_k:
        case CPDF_Op_K: return kCMYK;
        case CPDF_Op_cs:
        case CPDF_Op_CS: return kColorSpace;
        case CPDF_Op_sc:
        case CPDF_Op_SC:
        case CPDF_Op_scn:
        case CPDF_Op_SCN: return kColor;
        case CPDF_Op_w: return kLineWidth;
        case CPDF_Op_M: return kMiterLimit;
        case CPDF_Op_gs: return kExtGState;
        case CPDF_Op_Tr: return kRender;
        case CPDF_Op_Tf: return kFont;
        case CPDF_Op_Tj:
        case CPDF_Op_TJ:
        case CPDF_Op_Quote:
        case CPDF_Op_DoubleQuote: return kShow;
        case CPDF_Op_Do: return kXObject;
        // Text positioning and spacing need no tracking because shown text counts either as
        // nothing or as the whole page.
        case CPDF_Op_d:
        case CPDF_Op_j:
        case CPDF_Op_J:
        case CPDF_Op_i:
        case CPDF_Op_ri:
        case CPDF_Op_TStar:
        case CPDF_Op_Tc:
        case CPDF_Op_Tw:
        case CPDF_Op_Tz:
        case CPDF_Op_TL:
        case CPDF_Op_Ts:
        case CPDF_Op_Td:
        case CPDF_Op_TD:
        case CPDF_Op_Tm:
        case CPDF_Op_BT:
        case CPDF_Op_ET:
        case CPDF_Op_BX:
        case CPDF_Op_EX:
        case CPDF_Op_MP:
        case CPDF_Op_DP:
        case CPDF_Op_BMC:
        case CPDF_Op_BDC:
        case CPDF_Op_EMC: return kNothing;
        default: return kOther;
    }
}

// Serves one reading: area, state and path start empty and are never reset. It keeps a reference
// to the page, which must outlive it.
class InkReader {
public:
    explicit InkReader(const CPDF_Page& page) : m_page(page) {}

    MNTF_InkedArea Read(const std::string& text) {
        GLOB_StreamLexer lexer(text);
        // A whole page cannot grow further, so the rest of the contents need not be read.
        while (m_area.kind != MNTF_InkedArea::kWhole) {
            lexer.Step();
            switch (lexer.GetTokenType()) {
                case GLOB_StreamLexer::MoreData:
                case GLOB_StreamLexer::Comment:
                    break;
                case GLOB_StreamLexer::EndOfData:
                    // Contents the lexer cannot read count as inked everywhere.
                    if (lexer.IsInError()) Whole();
                    return m_area;
                case GLOB_StreamLexer::Integer:
                    m_numbers.push_back(lexer.GetInteger());
                    break;
                case GLOB_StreamLexer::Fixed:
                    // A real that is not finite becomes 0 so that it cannot spoil the box
                    // arithmetic.
                    m_numbers.push_back(std::isfinite(lexer.GetReal()) ? lexer.GetReal() : 0);
                    break;
                case GLOB_StreamLexer::Name:
                    m_name = lexer.GetName();
                    m_others = true;
                    break;
                case GLOB_StreamLexer::Symbol:
                    Operator(lexer.GetTokenText());
                    // Operands belong to one operator only; left in place, they would be counted
                    // again by the next one.
                    m_numbers.clear();
                    m_others = false;
                    break;
                default:  // strings, arrays, dictionaries, booleans, null
                    m_others = true;
                    break;
            }
            if (lexer.IsInError()) Whole();
        }
        return m_area;
    }

private:
    void Whole() { m_area.kind = MNTF_InkedArea::kWhole; }

    // Counts operands back from the last: after 10 20 30 40 re, Number(3) is 10 and Number(0) is
    // 40. A missing operand reads as 0.
    double Number(std::size_t fromEnd) const {
        return m_numbers.size() > fromEnd ? m_numbers[m_numbers.size() - 1 - fromEnd] : 0;
    }

    // Maps the point with the matrix in force now, since a later cm must not move points already
    // placed, then widens the path's box to hold it.
    void Point(double x, double y) {
        m_state.ctm.TransformPoint(x, y);
        if (!std::isfinite(x) || !std::isfinite(y)) {
            Whole();
            return;
        }
        // The first point starts the box; widening from the initial zeros would drag the page
        // origin into it.
        if (!m_hasPath) {
            m_path = GRPH_Rect(x, y, x, y);
            m_hasPath = true;
            return;
        }
        m_path.x0 = std::min(m_path.x0, x);
        m_path.y0 = std::min(m_path.y0, y);
        m_path.x1 = std::max(m_path.x1, x);
        m_path.y1 = std::max(m_path.y1, y);
    }

    void Ink(const GRPH_Rect& r) {
        MNTF_InkedArea painted;
        painted.kind = MNTF_InkedArea::kBox;
        painted.box = r;
        m_area.Add(painted);
    }

    // Paints the current path: its fill, its stroke or both.
    void Paint(bool fill, bool stroke) {
        if (m_hasPath) {
            // White fill is skipped only while no ExtGState has been met.
            if (fill && (!m_state.fillWhite || m_anyPaint)) Ink(m_path);
            if (stroke && (!m_state.strokeWhite || m_anyPaint)) {
                // The stroke reaches half the line width from the path, as far
                // as the miter limit lets a join go, mapped to the page.
                const GRPH_Matrix& m = m_state.ctm;
                // The sum of the absolute entries is at least as large as the matrix's stretch
                // along either axis, rotated or skewed.
                const double scale = std::fabs(m.a) + std::fabs(m.b) + std::fabs(m.c) + std::fabs(m.d);
                // With line width 2, miter limit 10 and the identity matrix, scale is 2 and reach
                // is 0.5 * 2 * 10 * 2 = 20. The floor of 1 on the miter limit keeps at least half
                // the line width.
                const double reach = 0.5 * std::max(m_state.lineWidth, 0.0) * std::max(m_state.miterLimit, 1.0) * scale;
                if (!std::isfinite(reach)) return Whole();
                Ink(GRPH_Rect(m_path.x0 - reach, m_path.y0 - reach, m_path.x1 + reach, m_path.y1 + reach));
            }
        }
        // Painting ends the path even when its paint was white, so the next path starts a new box.
        m_hasPath = false;
    }

    void ShowText() {
        // Modes 4 to 6 paint as 0 to 2 do and also add to the clip; modes 3 and 7 paint nothing
        // and leave the area alone.
        const int mode = m_state.render & 7;
        const bool fill = mode == 0 || mode == 2 || mode == 4 || mode == 6;
        const bool stroke = mode == 1 || mode == 2 || mode == 5 || mode == 6;
        if (!fill && !stroke) return;
        // Glyph procedures of a Type 3 font can set colours of their own, so a white fill colour
        // proves nothing about them.
        if (m_state.glyphProcedures || m_anyPaint || (fill && !m_state.fillWhite) || (stroke && !m_state.strokeWhite))
            Whole();
    }

    // White needs exactly the operands of the space and nothing but numbers: 1 1 1 rg is white,
    // while a pattern name before scn, or three numbers in a one-component space, is not.
    void SetColor(bool stroke, int components) {
        bool& white = stroke ? m_state.strokeWhite : m_state.fillWhite;
        white = !m_others && White(m_numbers, components) && m_numbers.size() == static_cast<std::size_t>(components);
    }

    void XObject() {
        try {
            const GLOB_Object xobjects = m_page.GetResourcesOrEmpty().GetObject().Get("XObject");
            const GLOB_Object x = xobjects.IsNullHandle() ? GLOB_Object() : xobjects.Get(m_name);
            // Forms end here too: their own contents are not read, so they count as the whole
            // page.
            if (x.IsNullHandle() || x.GetType() != GLOB_TypeStream || !x.IsSubtype("Image")) return Whole();
            const GLOB_Object mask = x.GetStreamDict().Get("ImageMask");
            const bool stencil = !mask.IsNullHandle() && mask.GetType() == GLOB_TypeBoolean && mask.GetBoolean();
            // A stencil mask paints the fill colour; any other image its own.
            if (stencil && m_state.fillWhite && !m_anyPaint) return;
            // The corners go through the same path box as path points, so a path under
            // construction is set aside and put back afterwards.
            const bool had = m_hasPath;
            const GRPH_Rect path = m_path;
            m_hasPath = false;
            // An image fills the unit square of user space. Under 200 0 0 100 50 60 cm its corners
            // span 50,60 to 250,160.
            for (const auto& corner : {std::make_pair(0.0, 0.0), {1.0, 0.0}, {0.0, 1.0}, {1.0, 1.0}})
                Point(corner.first, corner.second);
            if (m_area.kind != MNTF_InkedArea::kWhole) Ink(m_path);
            m_hasPath = had;
            m_path = path;
        } catch (const GLIB_Exception&) {
            Whole();
        }
    }

    void Font() {
        // Set first, so that a missing font, an odd object or an exception leaves the cautious
        // answer; only a font dictionary of another subtype clears it.
        m_state.glyphProcedures = true;
        try {
            const GLOB_Object fonts = m_page.GetResourcesOrEmpty().GetObject().Get("Font");
            const GLOB_Object font = fonts.IsNullHandle() ? GLOB_Object() : fonts.Get(m_name);
            if (!font.IsNullHandle() && font.GetType() == GLOB_TypeDict && !font.IsSubtype("Type3"))
                m_state.glyphProcedures = false;
        } catch (const GLIB_Exception&) {
            // Counted as a font of glyph procedures: its text is the whole page.
        }
    }

    void Operator(const std::string& op) {
        const std::size_t count = m_numbers.size();
        switch (Code(op)) {
            case kSave:
                m_saved.push_back(m_state);
                break;
            case kRestore:
                // A Q without its q is ignored and the current state stays.
                if (!m_saved.empty()) {
                    m_state = m_saved.back();
                    m_saved.pop_back();
                }
                break;
            case kConcat: {
                if (count < 6) return Whole();
                const GRPH_Matrix m(Number(5), Number(4), Number(3), Number(2), Number(1), Number(0));
                // The new matrix applies first and the old one after it, as cm requires; the other
                // order would misplace everything under nested transformations.
                m_state.ctm = m.Multiply(m_state.ctm);
                break;
            }
            case kMoveLine:
                Point(Number(1), Number(0));
                break;
            case kCurve:
                // A Bézier curve stays within the hull of its end and control points, so boxing
                // the points boxes the curve without evaluating it.
                for (std::size_t k = 0; k < 3; ++k) Point(Number(5 - 2 * k), Number(4 - 2 * k));
                break;
            case kShortCurve:
                // For v the missing control point is the current point, for y it is the end point;
                // either way the two given points suffice.
                for (std::size_t k = 0; k < 2; ++k) Point(Number(3 - 2 * k), Number(2 - 2 * k));
                break;
            case kRectangle: {
                const double x = Number(3), y = Number(2), w = Number(1), h = Number(0);
                // All four corners are needed because the matrix may rotate; negative widths and
                // heights come out right through the minimum and maximum.
                Point(x, y);
                Point(x + w, y);
                Point(x, y + h);
                Point(x + w, y + h);
                break;
            }
            case kNoPaint:
                // Closing a path and clipping paint nothing.
                break;
            case kEndPath:
                m_hasPath = false;
                break;
            case kFill:
                Paint(true, false);
                break;
            case kStroke:
                Paint(false, true);
                break;
            case kFillStroke:
                Paint(true, true);
                break;
            case kGrey:
                (op[0] == 'g' ? m_state.fillSpace : m_state.strokeSpace) = 1;
                SetColor(op[0] == 'G', 1);
                break;
            case kRGB:
                (op[0] == 'r' ? m_state.fillSpace : m_state.strokeSpace) = 3;
                SetColor(op[0] == 'R', 3);
                break;
            case kCMYK:
                (op[0] == 'k' ? m_state.fillSpace : m_state.strokeSpace) = 4;
                SetColor(op[0] == 'K', 4);
                break;
            // Choosing a space also resets the colour, so a white set before it no longer holds.
            case kColorSpace: {
                const bool stroke = op[0] == 'C';
                (stroke ? m_state.strokeSpace : m_state.fillSpace) = DeviceSpace(m_name);
                (stroke ? m_state.strokeWhite : m_state.fillWhite) = false;  // the initial colour is black
                break;
            }
            case kColor: {
                const bool stroke = op[0] == 'S';
                SetColor(stroke, stroke ? m_state.strokeSpace : m_state.fillSpace);
                break;
            }
            case kLineWidth:
                m_state.lineWidth = std::fabs(Number(0));
                break;
            case kMiterLimit:
                m_state.miterLimit = Number(0);
                break;
            case kExtGState:
                // Kept outside the saved state, so a later Q does not clear it: white counts as
                // ink for the rest of the contents.
                m_anyPaint = true;
                break;
            case kRender:
                m_state.render = static_cast<int>(Number(0));
                break;
            case kFont:
                Font();
                break;
            case kShow:
                ShowText();
                break;
            case kXObject:
                XObject();
                break;
            case kNothing:
                // Text positions, line styles and marks paint nothing.
                break;
            case kOther:
                // Shadings, inline images, glyph metrics and anything unknown.
                Whole();
                break;
        }
    }

    const CPDF_Page& m_page;
    MNTF_InkedArea m_area;
    InkState m_state;
    std::vector<InkState> m_saved;
    std::vector<double> m_numbers;
    bool m_others = false;  // operands other than numbers came before the operator
    std::string m_name;     // the last name operand
    GRPH_Rect m_path{0, 0, 0, 0};
    bool m_hasPath = false;
    bool m_anyPaint = false;  // white paint counts too
};

}  // namespace

MNTF_InkedArea MNTF_InkedArea::Of(const CPDF_Page& page) {
    MNTF_InkedArea area;
    if (page.GetObject().IsNullHandle()) return area;
    try {
        const GLOB_Object contents = page.GetContents();
        std::string text;
        // A page without contents paints nothing, so it keeps the empty area.
        if (contents.IsNullHandle() || contents.GetType() == GLOB_TypeNull) return area;
        if (contents.GetType() == GLOB_TypeStream) {
            text = contents.GetStreamData().ReadDecoded();
        } else if (contents.GetType() == GLOB_TypeArray) {
            for (int i = 0; i < contents.Length(); ++i) {
                const GLOB_Object part = contents.GetAt(i);
                if (part.GetType() != GLOB_TypeStream) continue;
                text += part.GetStreamData().ReadDecoded();
                // Keeps the last token of one stream from fusing with the first of the next: q and
                // 1 g would otherwise read as q1 g.
                text += '\n';
            }
        } else {
            return area;
        }
        return InkReader(page).Read(text);
    } catch (const GLIB_Exception&) {
        // What cannot be read is drawn whole, and the drawing reports it.
        area.kind = kWhole;
        return area;
    }
}

void MNTF_InkedArea::Add(const MNTF_InkedArea& other) {
    // The kinds only ever grow from none to box to whole, so merging areas in any order gives the
    // same result.
    if (other.kind == kNone || kind == kWhole) return;
    if (other.kind == kWhole || kind == kNone) {
        *this = other;
        return;
    }
    // Both are boxes here; the result is the smallest box around the two and may take in blank
    // space between them.
    box.x0 = std::min(box.x0, other.box.x0);
    box.y0 = std::min(box.y0, other.box.y0);
    box.x1 = std::max(box.x1, other.box.x1);
    box.y1 = std::max(box.y1, other.box.y1);
}
