/*
 * Handles one text-showing operator: the text it shows, the glyphs with their positions, the
 * effect on the text position, and its output to a stream. A string keeps its operator code, its
 * operands and the graphics state it was met in. GlyphIterator decodes the operands and walks the
 * glyphs, carrying a text matrix along; boxes and paths are gathered from that walk. Advance
 * reaches the end position in one step from whole-string displacements, so its arithmetic and the
 * iterator's have to follow the same rules for spacing, TJ numbers and line moves.
 */
#include "CPDF/CPDF_TextString.h"

#include "CPDF/CPDF_ContentOperator.h"
#include "CPDF/CPDF_ContentParser.h"
#include "CPDF/CPDF_GlyphContent.h"
#include "CPDF/CPDF_Type3Font.h"
#include "CPDF/CPDF_Utils.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_ObjectType.h"
#include "GLOB/GLOB_ObjectWriterBase.h"

namespace {
// The operator's name for messages; code -1 (the default string) has none.
const char* NameOf(int code) {
    return code >= 0 && code < CPDF_Op_Count ? CPDF_ContentParser_OperatorName(code) : "<no operator>";
}
}  // namespace

// With no operator, ShownText and Write throw, while WriteDump only notes it.
CPDF_TextString::CPDF_TextString() : m_code(-1) {}

CPDF_TextString::CPDF_TextString(int code, const GLOB_OperandStack& operands, const CPDF_GraphicsState& state)
    : m_code(code), m_operands(operands), m_state(state) {}

CPDF_TextString& CPDF_TextString::operator=(const CPDF_TextString& other) {
    m_code = other.m_code;
    m_operands = other.m_operands;
    m_state.Assign(other.m_state);
    return *this;
}

// Stricter than Advance and the iterator, which take the last operand: here the operand count must
// match exactly. TJ strings are joined and the numbers between them dropped, so [(Wo) -80 (rld)]
// yields "World". Every mismatch leaves the switch and ends in the exception below.
std::string CPDF_TextString::ShownText() const {
    int n = m_operands.GetCount();
    switch (m_code) {
        case CPDF_Op_Tj:
        case CPDF_Op_Quote:
            if (n == 1 && m_operands[0].GetKind() == GLOB_Operand::KindString) return m_operands[0].GetText();
            break;
        case CPDF_Op_TJ:
            if (n == 1 && m_operands[0].GetKind() == GLOB_Operand::KindArray) {
                std::string shown;
                const GLOB_Object& array = m_operands[0].GetObject();
                for (int i = 0, len = array.Length(); i < len; ++i) {
                    GLOB_Object e = array.GetAt(i);
                    if (e.GetType() == GLOB_TypeString) shown += e.GetString();
                }
                return shown;
            }
            break;
        case CPDF_Op_DoubleQuote:
            if (n == 3 && m_operands[2].GetKind() == GLOB_Operand::KindString) return m_operands[2].GetText();
            break;
        default:
            break;
    }
    GLIB_OStringStream os;
    os << "Illegal text object " << NameOf(m_code) << ":\n";
    m_operands.Dump(os);
    throw CPDF_Exception(1128005, os.str().c_str(), "CPDF_TextString", 227);
}

bool CPDF_TextString::IsFilled() const { return CPDF_RenderModeFills(m_state.TextState().GetRenderMode()); }
bool CPDF_TextString::IsStroked() const { return CPDF_RenderModeStrokes(m_state.TextState().GetRenderMode()); }
bool CPDF_TextString::IsClipping() const { return CPDF_RenderModeClips(m_state.TextState().GetRenderMode()); }

bool CPDF_TextString::IsType3Font() const { return m_state.TextState().FontType() == 3; }

bool CPDF_TextString::HasGlyphOutlines() const {
    const CPDF_TextState& t = m_state.TextState();
    return t.HasFont() && t.GetFont().HasGlyphOutlines();
}

// Unites the font's bounding box placed at each glyph, so the result frames the font's extent and
// not the ink. A string without glyphs gives a default rectangle.
GRPH_Rect CPDF_TextString::BoundingBox(bool withCTM) const {
    GRPH_Rect box;
    for (GlyphIterator it(*this); it.HasGlyph(); it.Next()) box.Union(it.GlyphBox(withCTM));
    return box;
}

// Paths are appended to what `path` already holds. Whether outlines exist depends on the font, so
// without them the first glyph ends the loop with nothing added; a string without glyphs returns
// true.
bool CPDF_TextString::ToPath(CPDF_Path& path, bool withCTM) const {
    for (GlyphIterator it(*this); it.HasGlyph(); it.Next())
        if (!it.GlyphPath(path, withCTM)) return false;
    return true;
}

namespace {
double TextNumberValue(const GLOB_Object& v) {
    return v.GetType() == GLOB_TypeInteger ? static_cast<double>(v.GetInteger()) : v.GetReal();
}
double TextNumberValue(const GLOB_Operand& v) {
    return v.GetKind() == GLOB_Operand::KindInteger ? static_cast<double>(v.GetInteger()) : v.GetReal();
}

// The displacement of a string in text space per unit font size, spacings
// included. A font size of 0 would make the spacings infinite there: then
// only the spacings count, in text space itself (`unscaled`), as the glyph
// widths shrink to nothing.
void AddStringDisplacement(const CPDF_Font& font, const std::string& bytes, double tc, double tw, double size,
                           GRPH_Point& scaled, GRPH_Point& unscaled) {
    if (font.IsEmpty() || bytes.empty()) return;
    // Spacings are in text units while widths are per unit of font size, so the spacings are
    // divided here and Advance multiplies the sum by the size. Spacing 2 at size 10 goes in as 0.2
    // and comes out as 2.
    if (size != 0) {
        CPDF_Displacement d = font.GetStringDisplacement(bytes, tc / size, tw / size);
        scaled.x += d.x;
        scaled.y += d.y;
        return;
    }
    // The difference of the two calls leaves the spacings alone, since the glyph widths are in
    // both.
    CPDF_Displacement with = font.GetStringDisplacement(bytes, tc, tw);
    CPDF_Displacement without = font.GetStringDisplacement(bytes, 0, 0);
    unscaled.x += with.x - without.x;
    unscaled.y += with.y - without.y;
}
}  // namespace

// Works on a copy of the text state and stores it at the end. The font comes from the state this
// string was created with; size, spacings and matrices come from the `state` passed in.
void CPDF_TextString::Advance(CPDF_GraphicsState& state) const {
    CPDF_TextState t = state.TextState();
    int n = m_operands.GetCount();
    const CPDF_Font& font = m_state.TextState().GetFont();
    bool horizontal = font.IsEmpty() || font.IsHorizontal();
    GRPH_Point scaled;
    GRPH_Point unscaled;
    switch (m_code) {
        case CPDF_Op_DoubleQuote:
            // The operands are word spacing, character spacing and string, in that order. Both
            // spacings are set before the fall through, so they count for this string and stay in
            // force after it.
            if (n >= 3) {
                t.SetCharSpacing(TextNumberValue(m_operands[n - 2]));
                t.SetWordSpacing(TextNumberValue(m_operands[n - 3]));
            }
            [[fallthrough]];
        case CPDF_Op_Quote: {
            // The next line starts from the line matrix, and wherever the text matrix stood is
            // forgotten. With an unscaled matrix at height 700 and leading 14, both matrices end
            // at 686 before the string is measured.
            GRPH_Matrix line = t.GetLineMatrix();
            line.Translate(0, -t.GetLeading());
            t.SetLineMatrix(line);
            t.SetTextMatrix(line);
            [[fallthrough]];
        }
        case CPDF_Op_Tj:
            if (n > 0 && m_operands[n - 1].GetKind() == GLOB_Operand::KindString)
                AddStringDisplacement(font, m_operands[n - 1].GetText(), t.GetCharSpacing(), t.GetWordSpacing(),
                                      t.GetFontSize(), scaled, unscaled);
            break;
        case CPDF_Op_TJ:
            if (n > 0 && m_operands[n - 1].GetKind() == GLOB_Operand::KindArray) {
                const GLOB_Object& array = m_operands[n - 1].GetObject();
                for (int i = 0, len = array.Length(); i < len; ++i) {
                    GLOB_Object e = array.GetAt(i);
                    int type = e.GetType();
                    if (type == GLOB_TypeString) {
                        AddStringDisplacement(font, e.GetString(), t.GetCharSpacing(), t.GetWordSpacing(),
                                              t.GetFontSize(), scaled, unscaled);
                    } else if (type == GLOB_TypeInteger || type == GLOB_TypeReal) {
                        // TJ numbers are thousandths of the font size and are subtracted: -250 at
                        // size 12 moves 3 units forward. A vertical font takes them along y.
                        double v = TextNumberValue(e) * 0.001;
                        if (horizontal)
                            scaled.x -= v;
                        else
                            scaled.y -= v;
                    }
                }
            }
            break;
        default:
            break;
    }
    double size = t.GetFontSize();
    double th = t.GetHorizontalScaling() * 0.01;
    const GRPH_Matrix& tm = t.GetTextMatrix();
    // Carries size, scaling and text matrix for the scaled part. The rise has no effect here,
    // since vectors ignore the translation.
    GRPH_Matrix m = GRPH_Matrix(th * size, 0, 0, size, 0, t.GetRise()).Multiply(tm);
    double dx = scaled.x;
    double dy = scaled.y;
    m.TransformVector(dx, dy);
    // The spacings of a zero-size font are already in text units, so only the horizontal scaling
    // and the text matrix apply. tm refers into t, so both vectors are finished before the
    // translation changes it.
    double ux = unscaled.x * th;
    double uy = unscaled.y;
    tm.TransformVector(ux, uy);
    t.TranslateTextMatrix(dx + ux, dy + uy);
    state.SetTextState(t);
}

// ------------------------------------------------------------ glyph iterator

CPDF_TextString::GlyphIterator::GlyphIterator(const CPDF_TextString& text)
    : m_code(text.m_code), m_operands(text.m_operands), m_ctm(text.m_state.GetCTM()) {
    // While a glyph is current, m_textMatrix is its origin and m_dx, m_dy the step to the next,
    // already transformed by the text matrix. m_current indexes the decoded string, and -1 means
    // no glyph is current.
    const CPDF_TextState& t = text.m_state.TextState();
    m_size = t.GetFontSize();
    m_horizontalScaling = t.GetHorizontalScaling();
    m_textMatrix = t.GetTextMatrix();
    m_lineMatrix = t.GetTextMatrix();
    // Kept apart from the text matrix, which moves from glyph to glyph while size, scaling and
    // rise stay the same; GlyphMatrix joins the two.
    m_scaling = GRPH_Matrix(m_horizontalScaling * m_size * 0.01, 0, 0, m_size, 0, t.GetRise());
    m_zeroSize = m_size == 0;
    double tw = t.GetWordSpacing();
    double tc = t.GetCharSpacing();
    m_font = t.GetFont();
    int n = m_operands.GetCount();
    switch (m_code) {
        case CPDF_Op_TJ: {
            // Spacings are held per unit of font size, as the font's displacement calls take them;
            // a zero size keeps them in text units. GlyphAdvance and GlyphTextState undo this in
            // the same way.
            m_wordSpacing = m_zeroSize ? tw : tw / m_size;
            m_charSpacing = m_zeroSize ? tc : tc / m_size;
            // Taken out before m_operands is replaced by the array's elements. An operand of
            // another kind gives a null object and so no elements.
            GLOB_Object array = n > 0 && m_operands[n - 1].GetKind() == GLOB_Operand::KindArray
                                    ? m_operands[n - 1].GetObject()
                                    : GLOB_Object();
            // The array's elements, one operand each.
            m_operands = GLOB_OperandStack(m_operands.GetDoc());
            int len = array.GetType() == GLOB_TypeArray ? array.Length() : 0;
            for (int i = 0; i < len; ++i) {
                GLOB_Object e = array.GetAt(i);
                int type = e.GetType();
                if (type == GLOB_TypeString)
                    m_operands.PushString(e.GetString());
                else if (type == GLOB_TypeInteger || type == GLOB_TypeReal)
                    m_operands.PushReal(TextNumberValue(e));
                else
                    GLIB_THROW(GLIB_Exception, 1151007,
                               "Expecting a string or a number in a TJ array, found " << GLOB_Object::TypeName(type));
            }
            double dx = 0;
            double dy = 0;
            m_nextElement = 0;
            // Skips to the first string that yields a glyph, adding up the numbers before it. In
            // [-500 (A)] at size 10 with scaling 100, A starts 5 text units further on.
            while (m_nextElement < len) {
                const GLOB_Operand& element = m_operands[m_nextElement++];
                if (ProcessTJElement(element, dx, dy)) {
                    m_current = 0;
                    break;
                }
            }
            // Elements not yet read; Next continues from m_nextElement until this reaches 0.
            m_remaining = len - m_nextElement;
            m_textMatrix.e += dx;
            m_textMatrix.f += dy;
            break;
        }
        case CPDF_Op_DoubleQuote:
            // The operator's own spacings replace those of the state before they are divided by
            // the size below.
            if (n >= 3) {
                tw = TextNumberValue(m_operands[n - 3]);
                tc = TextNumberValue(m_operands[n - 2]);
            }
            [[fallthrough]];
        case CPDF_Op_Quote: {
            // The same move to the next line as in Advance; the two must agree, or the glyphs
            // would not end where the state says.
            GRPH_Matrix line = t.GetLineMatrix();
            line.Translate(0, -t.GetLeading());
            m_lineMatrix = m_textMatrix = line;
            [[fallthrough]];
        }
        case CPDF_Op_Tj:
            m_wordSpacing = m_zeroSize ? tw : tw / m_size;
            m_charSpacing = m_zeroSize ? tc : tc / m_size;
            if (!m_font.IsEmpty() && n > 0 && m_operands[n - 1].GetKind() == GLOB_Operand::KindString)
                Decode(m_operands[n - 1].GetText());
            m_current = m_glyphs.IsEmpty() ? -1 : 0;
            break;
        default:
            break;
    }
    // The first glyph's step is worked out now, because Next applies the stored step before it
    // computes a new one.
    if (m_current >= 0) GlyphAdvance();
}

bool CPDF_TextString::GlyphIterator::Horizontal() const { return m_font.IsEmpty() || m_font.IsHorizontal(); }

void CPDF_TextString::GlyphIterator::Decode(const std::string& bytes) {
    // Walking positions needs the codes and their advances only: a font that
    // can give those without its program keeps it unloaded until a glyph
    // itself is asked for.
    m_deferred = m_font.DecodeCodes(bytes, m_glyphs);
    if (!m_deferred) m_font.DecodeString(bytes, m_glyphs);
}

// Returns true when a string has put new glyphs into m_glyphs. A number only changes dx and dy,
// and it returns false like an empty string, so callers go on to the next element.
bool CPDF_TextString::GlyphIterator::ProcessTJElement(const GLOB_Operand& element, double& dx, double& dy) {
    if (element.GetKind() == GLOB_Operand::KindString) {
        if (m_font.IsEmpty()) return false;
        Decode(element.GetText());
        return !m_glyphs.IsEmpty();
    }
    double v = TextNumberValue(element) * 0.001;
    double x = Horizontal() ? v : 0;
    double y = Horizontal() ? 0 : v;
    // Scaled by size, and along x by the horizontal scaling too, then turned by the text matrix,
    // so the caller can add the result to e and f directly.
    x *= m_horizontalScaling * m_size * 0.01;
    y *= m_size;
    m_textMatrix.TransformVector(x, y);
    dx -= x;
    dy -= y;
    return false;
}

// Needs a current glyph. Width 0.5 with spacing 0.2 at size 10 and scaling 100 gives a step of 7.
// The matrix itself is left for Next to move.
void CPDF_TextString::GlyphIterator::GlyphAdvance() {
    const CPDF_Glyph& glyph = m_glyphs[static_cast<std::size_t>(m_current)];
    double x = 0;
    double y = 0;
    if (!m_zeroSize) {
        CPDF_Displacement d = m_font.GetGlyphDisplacement(glyph, m_charSpacing, m_wordSpacing);
        x = d.x * m_horizontalScaling * m_size * 0.01;
        y = d.y * m_size;
    } else {
        // No size: the glyph is nothing, the spacings count in text space.
        CPDF_Displacement with = m_font.GetGlyphDisplacement(glyph, m_charSpacing, m_wordSpacing);
        CPDF_Displacement without = m_font.GetGlyphDisplacement(glyph, 0, 0);
        x = (with.x - without.x) * m_horizontalScaling * 0.01;
        y = with.y - without.y;
    }
    m_textMatrix.TransformVector(x, y);
    m_dx = x;
    m_dy = y;
}

// When a string runs out, TJ continues with the next elements, whose numbers add to the step of
// the glyph just left. A step of 7 followed by the number 200 at size 10 becomes 5.
bool CPDF_TextString::GlyphIterator::Next() {
    if (m_current >= 0 && ++m_current >= static_cast<int>(m_glyphs.Size())) m_current = -1;
    if (m_code == CPDF_Op_TJ && m_current < 0) {
        while (m_remaining > 0) {
            --m_remaining;
            const GLOB_Operand& element = m_operands[m_nextElement++];
            if (ProcessTJElement(element, m_dx, m_dy)) {
                m_current = 0;
                break;
            }
        }
    }
    // Applied even after the last glyph, so the matrix ends behind the string. The step is then
    // cleared, and a further call past the end moves nothing.
    m_textMatrix.e += m_dx;
    m_textMatrix.f += m_dy;
    m_dx = m_dy = 0;
    if (m_current >= 0) GlyphAdvance();
    return m_current >= 0;
}

// Maps glyph units through size, scaling and rise, then the text matrix, and on request the CTM;
// the order cannot be swapped.
GRPH_Matrix CPDF_TextString::GlyphIterator::GlyphMatrix(bool withCTM) const {
    GRPH_Matrix m = m_scaling.Multiply(m_textMatrix);
    return withCTM ? m.Multiply(m_ctm) : m;
}

std::string CPDF_TextString::GlyphIterator::CharCode() const {
    return m_current >= 0 ? m_glyphs[static_cast<std::size_t>(m_current)].GetCode().ToBytes() : std::string();
}

CPDF_Glyph CPDF_TextString::GlyphIterator::GlyphRecord() const {
    if (m_current < 0) return CPDF_Glyph();
    const CPDF_Glyph& glyph = m_glyphs[static_cast<std::size_t>(m_current)];
    // After a deferred decode the stored record is good for code and advance only, so the full
    // glyph is fetched when asked for. The stored record stays as it was.
    return m_deferred ? m_font.ResolveGlyph(glyph) : glyph;
}

// The font's box placed at this glyph, not the glyph's own extent; an empty rectangle without a
// font.
GRPH_Rect CPDF_TextString::GlyphIterator::GlyphBox(bool withCTM) const {
    if (m_font.IsEmpty()) return GRPH_Rect();
    GRPH_Rect box = m_font.GetFontBBox();
    box.Transform(GlyphMatrix(withCTM));
    return box;
}

// m_hasOutlines is negative until the first call, then caches 0 or 1 for the rest of the walk.
bool CPDF_TextString::GlyphIterator::HasOutlines() const {
    // Asked only when an outline is wanted: it may load the font's face.
    if (m_hasOutlines < 0) m_hasOutlines = !m_font.IsEmpty() && m_font.HasGlyphOutlines() ? 1 : 0;
    return m_hasOutlines == 1;
}

CPDF_GlyphPathID CPDF_TextString::GlyphIterator::GlyphPathID(bool withCTM) const {
    if (m_current < 0 || !HasOutlines()) return CPDF_GlyphPathID();
    return CPDF_GlyphPathID(m_font.GetBaseFontKey(), GlyphRecord(), GlyphMatrix(withCTM));
}

bool CPDF_TextString::GlyphIterator::GlyphPath(CPDF_Path& path, bool withCTM) const {
    if (m_current < 0 || !HasOutlines()) return false;
    // Marks where this glyph's points begin, so the loop below leaves points already in the path
    // alone.
    int first = path.GetPointCount();
    m_font.AppendGlyphPath(GlyphRecord(), GlyphMatrix(true), path);
    // The outline was appended with the CTM applied; the inverse takes it back to user space,
    // which requires a CTM that can be inverted.
    if (!withCTM) {
        GRPH_Matrix back = m_ctm.Invert();
        for (int i = first; i < path.GetPointCount(); ++i) {
            GRPH_Point p = path.GetPoint(i);
            back.TransformPoint(p.x, p.y);
            path.SetPoint(i, p);
        }
    }
    return true;
}

// Turns the spacings back into text units, so 0.2 at size 10 is 2 again. Font, size and the
// remaining fields come from the argument.
CPDF_TextState CPDF_TextString::GlyphIterator::GlyphTextState(const CPDF_TextState& textState) const {
    CPDF_TextState t = textState;
    t.SetTextMatrix(m_textMatrix);
    t.SetLineMatrix(m_lineMatrix);
    t.SetWordSpacing(m_zeroSize ? m_wordSpacing : m_wordSpacing * m_size);
    t.SetCharSpacing(m_zeroSize ? m_charSpacing : m_charSpacing * m_size);
    return t;
}

void CPDF_TextString::GlyphIterator::PrepareGlyphContent(const GLOB_Object& resources,
                                                        const CPDF_GraphicsState& state,
                                                        const CPDF_TextState& textState, CPDF_ContentParser& parser,
                                                        const FONT_ResourceContext* context) const {
    if (m_current < 0 || m_font.IsEmpty())
        GLIB_THROW(CPDF_Exception, 1128032, "No glyph to prepare the content of");
    // A copy, so the caller's state is untouched. The glyph's text state goes in first because the
    // render mode is read from it below.
    CPDF_GraphicsState gs(state);
    gs.SetTextState(GlyphTextState(textState));
    GRPH_Matrix m = GlyphMatrix(false);
    CPDF_GlyphContent content =
        m_font.GetGlyphContent(GlyphRecord(), m, gs.TextState().GetRenderMode(), resources);
    // Content that is no procedure is run in the state as it stands; the glyph matrix has already
    // gone into GetGlyphContent.
    if (!content.isProcedure) {
        parser.Prepare(content.stream, content.resources, gs, context, nullptr);
        return;
    }
    // A Type 3 glyph procedure paints in the glyph's space, with the fill
    // colour for strokes too.
    gs.ConcatCTM(m);
    // Space before colour: in PDF, choosing a colour space resets the colour to that space's
    // initial value.
    gs.SetStrokeColorSpace(gs.GetFillColorSpace());
    gs.SetStrokeColor(gs.GetFillColor());
    parser.PrepareGlyph(content.stream, content.resources, gs, content.fontMatrix, context, nullptr);
    // Comes after PrepareGlyph, on a parser that already holds the glyph's content. The cast gives
    // null for other font classes, and the call is then left out.
    if (auto* type3 = dynamic_cast<CPDF_Type3Font*>(m_font.GetCore())) parser.EnterGlyphProcedure(*type3);
}

// The spacing in text units along the writing direction, without horizontal scaling or the text
// matrix.
void CPDF_TextString::GlyphIterator::WordSpacingVector(double& x, double& y) const {
    double v = m_zeroSize ? m_wordSpacing : m_wordSpacing * m_size;
    x = Horizontal() ? v : 0;
    y = Horizontal() ? 0 : v;
}

void CPDF_TextString::GlyphIterator::CharSpacingVector(double& x, double& y) const {
    double v = m_zeroSize ? m_charSpacing : m_charSpacing * m_size;
    x = Horizontal() ? v : 0;
    y = Horizontal() ? 0 : v;
}

// A missing or unfit operand of Tj, ' or TJ is replaced by an empty string or array, so the
// operator still has one to act on. Operands come first and the operator last, as content streams
// require.
void CPDF_TextString::Write(GLOB_ObjectWriterBase& writer) const {
    int n = m_operands.GetCount();
    switch (m_code) {
        case CPDF_Op_Tj:
        case CPDF_Op_Quote:
            writer.WriteString(n > 0 ? m_operands[n - 1].GetText() : std::string());
            break;
        case CPDF_Op_TJ:
            if (n > 0 && m_operands[n - 1].GetKind() == GLOB_Operand::KindArray)
                writer.WriteArray(m_operands[n - 1].GetObject());
            else
                writer.WriteRaw("[]");
            break;
        case CPDF_Op_DoubleQuote:
            // The last three operands in stack order: word spacing, character spacing, string.
            // With fewer, those present are written.
            for (int i = n >= 3 ? n - 3 : 0; i < n; ++i) writer.WriteOperand(m_operands[i]);
            break;
        default:
            GLIB_Trace(GLIB_TRACE_FATAL, "Attempt to write invalid text string operator.", "CPDF_TextString", 534);
            throw GLIB_FatalException(L"Attempt to write invalid text string operator.");
    }
    writer.WriteOperator(CPDF_ContentParser_OperatorName(m_code));
}

// Meant for inspection, so it does not throw on an unknown operator or a bad TJ element as Write
// or the iterator would, but prints a marker instead.
std::ostream& CPDF_TextString::WriteDump(std::ostream& os) const {
    int n = m_operands.GetCount();
    os << "\n***** Text String *****\n";
    os << "Text Show Operator   : " << NameOf(m_code) << "\n";
    switch (m_code) {
        case CPDF_Op_Tj:
        case CPDF_Op_Quote:
            os << "Text String Operand    : (" << (n > 0 ? m_operands[n - 1].GetText() : std::string()) << ")\n";
            break;
        case CPDF_Op_TJ: {
            os << "Text String Operands   : [";
            if (n > 0 && m_operands[n - 1].GetKind() == GLOB_Operand::KindArray) {
                const GLOB_Object& array = m_operands[n - 1].GetObject();
                for (int i = 0, len = array.Length(); i < len; ++i) {
                    GLOB_Object e = array.GetAt(i);
                    switch (e.GetType()) {
                        case GLOB_TypeString: os << " (" << e.GetString() << ")"; break;
                        case GLOB_TypeInteger: os << " " << e.GetInteger(); break;
                        case GLOB_TypeReal: os << " " << e.GetReal(); break;
                        default: os << " *** invalid operand ***"; break;
                    }
                }
            }
            os << "]\n";
            break;
        }
        case CPDF_Op_DoubleQuote:
            os << "Text String Operands   : ";
            if (n >= 3) {
                m_operands[n - 3].Dump(os) << " ";
                m_operands[n - 2].Dump(os) << " (" << m_operands[n - 1].GetText() << ")";
            }
            os << "\n";
            break;
        default:
            os << " *** invalid text show operator ***";
            break;
    }
    return os;
}

void CPDF_TextString::TraceDump() const {
    GLIB_OStringStream os;
    WriteDump(os);
    GLIB_Trace(GLIB_TRACE_INFO, os.str().c_str(), "CPDF_TextString", 431);
}

std::ostream& operator<<(std::ostream& os, const CPDF_TextString& text) { return text.WriteDump(os); }
