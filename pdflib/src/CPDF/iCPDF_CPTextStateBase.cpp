/*
 * Carries out content-stream operators by reading the operands that the parser has stacked,
 * checking their number and kind, and writing the result into the parser's graphics state.
 * Operands are read by position from the top and are not popped, so they remain on the stack after
 * the operator. The colour operators meet in a few shared helpers that take the side, stroke or
 * fill, as a flag. A wrong kind of operand goes to RaiseError, while a number out of range for i,
 * M or w is clamped with a warning. The text checks store the operands together with the current
 * state as the parser's text string.
 */
#include "CPDF/iCPDF_CPTextStateBase.h"

#include <algorithm>

#include <cmath>

#include "CPDF/CPDF_ColorSpace.h"
#include "CPDF/CPDF_ContentOperator.h"
#include "CPDF/CPDF_DashPattern.h"
#include "CPDF/CPDF_Font.h"
#include "CPDF/CPDF_Pattern.h"
#include "CPDF/iCPDF_ContentParserState.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_ObjectType.h"

namespace {
// The operand i places below the top.
const GLOB_Operand& Below(const GLOB_OperandStack& s, int i) { return s[s.GetCount() - 1 - i]; }
}  // namespace

// The code after the check relies on RaiseError not returning, here and in the methods below.
// Integers and reals are both accepted and come back as double.
double iCPDF_CPTextStateBase::NumberOperand(const char* message) {
    ExpectOperands(1);
    const GLOB_Operand& top = Parse().m_operands.Top();
    if (!GLOB_IsNumber(top)) RaiseError(message);
    return GLOB_NumberOf(top);
}

// ------------------------------------------------------------ general state

void iCPDF_CPTextStateBase::Op_d() {
    // The count is checked first because Below(s, 1) would compute a negative index on a stack
    // with fewer than two entries.
    ExpectOperands(2);
    const GLOB_OperandStack& s = Parse().m_operands;
    // Operands are stacked in written order, so the last one is on top: for "[3 2] 1 d" Below(s,
    // 0) is the phase 1 and Below(s, 1) is the array.
    const GLOB_Operand& array = Below(s, 1);
    const GLOB_Operand& phase = Below(s, 0);
    if (array.GetKind() != GLOB_Operand::KindArray || !GLOB_IsNumber(phase))
        RaiseError("array and number operands required");
    // The dash values must be numbers too, or the pattern cannot be built.
    const GLOB_Object& values = array.GetObject();
    // An empty array passes this loop without an error.
    for (int i = 0, n = values.Length(); i < n; ++i) {
        int t = values.GetAt(i).GetType();
        if (t != GLOB_TypeInteger && t != GLOB_TypeReal) RaiseError("array and number operands required");
    }
    Parse().m_state.SetDashPattern(CPDF_DashPattern(phase.ToObject(nullptr), values));
}

// The font cache and the resource context go along because a graphics state dictionary can name a
// font, just as Tf does.
void iCPDF_CPTextStateBase::Op_gs() {
    ExpectOperands(1);
    const GLOB_Operand& top = Parse().m_operands.Top();
    if (top.GetKind() != GLOB_Operand::KindName) RaiseError("name operand required");
    Parse().m_state.ApplyExtGState(Parse().m_resources.GetExtGState(top.GetText()), &Parse().m_fontCache,
                                   &Parse().m_resourceContext);
}

// A flatness outside 0 to 100 does not end the parse: it is moved to the nearest bound and traced.
// So 250 becomes 100 and -3 becomes 0.
void iCPDF_CPTextStateBase::Op_i() {
    ExpectOperands(1);
    const GLOB_Operand& top = Parse().m_operands.Top();
    if (!GLOB_IsNumber(top)) RaiseError("number operand required");
    double x = GLOB_NumberOf(top);
    // The negated test also catches not-a-number, for which every comparison is false; y then
    // becomes 0.
    if (!(x >= 0.0 && x <= 100.0)) {
        double y = x > 100.0 ? 100.0 : 0.0;
        GLIB_OStringStream os;
        os << Parse().m_operatorText << " operator requires a number operand in range [" << 0 << "," << 100
           << "]. Found: " << x << " , set to closest support value " << y;
        GLIB_Trace(GLIB_TRACE_WARNING, os.str().c_str(), "iCPDF_CPTextStateBase", 169);
        x = y;
    }
    Parse().m_state.SetFlatness(x);
}


// Only an integer from 0 to 2 is taken. Unlike i, M and w, a value out of range is an error and is
// not clamped, and a real operand is refused even if its value is whole.
void iCPDF_CPTextStateBase::Op_j() {
    ExpectOperands(1);
    const GLOB_Operand& top = Parse().m_operands.Top();
    if (top.GetKind() != GLOB_Operand::KindInteger) RaiseError("integer operand required");
    if (top.GetInteger() < 0 || top.GetInteger() > 2) RaiseError("out of range integer operand");
    Parse().m_state.SetLineJoin(top.GetInteger());
}

// Same rules as for j: an integer operand from 0 to 2, anything else is an error.
void iCPDF_CPTextStateBase::Op_J() {
    ExpectOperands(1);
    const GLOB_Operand& top = Parse().m_operands.Top();
    if (top.GetKind() != GLOB_Operand::KindInteger) RaiseError("integer operand required");
    if (top.GetInteger() < 0 || top.GetInteger() > 2) RaiseError("out of range integer operand");
    Parse().m_state.SetLineCap(top.GetInteger());
}

void iCPDF_CPTextStateBase::Op_M() {
    double x = NumberOperand("number operand required");
    // Written as a negation so that not-a-number is replaced by 1 as well. A limit of 0.5 also
    // becomes 1, and parsing goes on.
    if (!(x >= 1.0)) {
        GLIB_OStringStream os;
        os << Parse().m_operatorText << " operator requires a number operand >= " << 1 << ". Found: " << x
           << ", set to minimum value " << 1 << ".";
        GLIB_Trace(GLIB_TRACE_WARNING, os.str().c_str(), "iCPDF_CPTextStateBase", 246);
        x = 1.0;
    }
    Parse().m_state.SetMiterLimit(x);
}

void iCPDF_CPTextStateBase::Op_ri() {
    ExpectOperands(1);
    const GLOB_Operand& top = Parse().m_operands.Top();
    if (top.GetKind() != GLOB_Operand::KindName) RaiseError("name operand required");
    Parse().m_state.SetRenderingIntent(top.GetText());
}

void iCPDF_CPTextStateBase::Op_w() {
    double x = NumberOperand("number operand required");
    // Negative widths and not-a-number become 0; a width of exactly 0 is kept without a warning.
    if (!(x >= 0.0)) {
        GLIB_OStringStream os;
        os << Parse().m_operatorText << " operator requires a number operand >= " << 0 << ". Found: " << x
           << ", set to minimum value " << 0 << ".";
        GLIB_Trace(GLIB_TRACE_WARNING, os.str().c_str(), "iCPDF_CPTextStateBase", 292);
        x = 0.0;
    }
    Parse().m_state.SetLineWidth(x);
}

// The six numbers are collected and checked before the matrix is touched, so a bad operand leaves
// the current matrix unchanged.
void iCPDF_CPTextStateBase::Op_cm() {
    ExpectOperands(6);
    const GLOB_OperandStack& s = Parse().m_operands;
    double v[6];
    for (int i = 0; i < 6; ++i) {
        // Index 5 - i turns stack order back into written order. For "1 0 0 1 72 720 cm", i = 0
        // reads the deepest of the six, 1, and i = 4 reads Below(s, 1), which gives v[4] = 72.
        const GLOB_Operand& op = Below(s, 5 - i);
        if (!GLOB_IsNumber(op)) RaiseError("6 numeric operands required");
        v[i] = GLOB_NumberOf(op);
    }
    Parse().m_state.ConcatCTM(GRPH_Matrix(v[0], v[1], v[2], v[3], v[4], v[5]));
}

// ------------------------------------------------------------------- colour

void iCPDF_CPTextStateBase::ColorSpaceByName(bool stroke) {
    // Serves cs and CS. The names of the device spaces and Pattern are resolved directly; other
    // names are looked up in the resources. The side's colour is then replaced by the default
    // colour of the new space, so that no components of the former space are left with it.
    ExpectOperands(1);
    const GLOB_Operand& top = Parse().m_operands.Top();
    if (top.GetKind() != GLOB_Operand::KindName) RaiseError("name operand required");
    const std::string& name = top.GetText();
    CPDF_ColorSpace cs;
    switch (CPDF_ColorSpace::TypeFromName(name)) {
        case CPDF_CST_DeviceCMYK: cs = CPDF_ColorSpace::DeviceCMYK(); break;
        case CPDF_CST_DeviceGray: cs = CPDF_ColorSpace::DeviceGray(); break;
        case CPDF_CST_DeviceRGB: cs = CPDF_ColorSpace::DeviceRGB(); break;
        case CPDF_CST_Pattern: cs = CPDF_ColorSpace::Pattern(); break;
        default: cs = Parse().m_resources.GetColorSpace(name); break;
    }
    // Checked before the state is changed, so an unknown name leaves the former space and colour
    // in place.
    if (cs.IsNull()) RaiseError("Color space " + name + " does not exist in the resources dictionary");
    CPDF_GraphicsState& gs = Parse().m_state;
    if (stroke) {
        gs.SetStrokeColorSpace(cs);
        gs.SetStrokeColor(cs.DefaultColor());
    } else {
        gs.SetFillColorSpace(cs);
        gs.SetFillColor(cs.DefaultColor());
    }
}

void iCPDF_CPTextStateBase::Op_cs() { ColorSpaceByName(false); }
void iCPDF_CPTextStateBase::Op_CS() { ColorSpaceByName(true); }

// Reads n numbers into the colour of one side. The parameter below is the number of operands to
// skip at the top of the stack: 0 for plain numbers, 1 when a pattern name lies above them. The
// caller must have checked that n + below operands are present.
void iCPDF_CPTextStateBase::ReadComponents(bool stroke, int n, int below) {
    const GLOB_OperandStack& s = Parse().m_operands;
    CPDF_Color& color = Parse().m_colorOperands;
    // All n components are overwritten in the loop, so nothing remains of the colour read by an
    // earlier operator.
    color.Resize(n);
    for (int i = 0; i < n; ++i) {
        const GLOB_Operand& op = Below(s, below + i);
        if (!GLOB_IsNumber(op)) RaiseError("numeric operands required");
        // The loop goes down from the top of the stack, so components are filled from the last to
        // the first. For "0.2 0.4 0.6 rg", i = 0 puts 0.6 into component 2 and i = 2 puts 0.2 into
        // component 0.
        color.SetComponent(n - 1 - i, GLOB_NumberOf(op));
    }
    // The scratch colour is shared by the state; the next operator changes
    // a copy of it.
    if (stroke)
        Parse().m_state.SetStrokeColor(color);
    else
        Parse().m_state.SetFillColor(color);
}

bool iCPDF_CPTextStateBase::IsCurrentDeviceSpace(bool stroke, int deviceFamily) {
    // Setting the same device space again changes nothing but the identity
    // of its name object; skipping it spares a new name and colour space for
    // every element that sets its colour with g, rg or k.
    const CPDF_GraphicsState& gs = Parse().m_state;
    const CPDF_ColorSpace& current = stroke ? gs.GetStrokeColorSpace() : gs.GetFillColorSpace();
    if (current.GetType() != deviceFamily) return false;
    // With a pattern set the answer is false even if the space matches, so the caller sets the
    // device space again.
    if (!(stroke ? gs.GetStrokePattern() : gs.GetFillPattern()).IsNull()) return false;
    // The type alone is not enough: the space must also be held as a plain name object equal to
    // the family's own name. A space held as an array, for instance, is set anew.
    const GLOB_Object name = current.GetObject();
    if (name.IsNullHandle() || name.GetType() != GLOB_TypeName) return false;
    // Any family other than gray and RGB is taken as CMYK here, so callers may pass only the three
    // device families.
    const char* family = deviceFamily == CPDF_CST_DeviceGray  ? "DeviceGray"
                         : deviceFamily == CPDF_CST_DeviceRGB ? "DeviceRGB"
                                                              : "DeviceCMYK";
    return name.GetName() == family;
}

// A deviceFamily of 0 or more first selects that device space, as g, rg and k need; -1 keeps the
// current space, as sc and scn need. The space must be set before the numbers are read, because
// they belong to it.
void iCPDF_CPTextStateBase::ColorFromNumbers(bool stroke, int n, int deviceFamily) {
    ExpectOperands(n);
    if (deviceFamily >= 0 && !IsCurrentDeviceSpace(stroke, deviceFamily)) {
        CPDF_ColorSpace cs = deviceFamily == CPDF_CST_DeviceGray   ? CPDF_ColorSpace::DeviceGray()
                             : deviceFamily == CPDF_CST_DeviceRGB ? CPDF_ColorSpace::DeviceRGB()
                                                                  : CPDF_ColorSpace::DeviceCMYK();
        if (stroke)
            Parse().m_state.SetStrokeColorSpace(cs);
        else
            Parse().m_state.SetFillColorSpace(cs);
    }
    ReadComponents(stroke, n, 0);
}

void iCPDF_CPTextStateBase::Op_g() { ColorFromNumbers(false, 1, CPDF_CST_DeviceGray); }
void iCPDF_CPTextStateBase::Op_G() { ColorFromNumbers(true, 1, CPDF_CST_DeviceGray); }
void iCPDF_CPTextStateBase::Op_k() { ColorFromNumbers(false, 4, CPDF_CST_DeviceCMYK); }
void iCPDF_CPTextStateBase::Op_K() { ColorFromNumbers(true, 4, CPDF_CST_DeviceCMYK); }
void iCPDF_CPTextStateBase::Op_rg() { ColorFromNumbers(false, 3, CPDF_CST_DeviceRGB); }
void iCPDF_CPTextStateBase::Op_RG() { ColorFromNumbers(true, 3, CPDF_CST_DeviceRGB); }

// The number of operands depends on the current fill space: with a three-component space, sc needs
// three numbers. Op_SC does the same for the stroke space.
void iCPDF_CPTextStateBase::Op_sc() {
    ColorFromNumbers(false, Parse().m_state.GetFillColorSpace().NumComponents(), -1);
}

void iCPDF_CPTextStateBase::Op_SC() {
    ColorFromNumbers(true, Parse().m_state.GetStrokeColorSpace().NumComponents(), -1);
}

// Serves scn and SCN. In a space other than Pattern it works like sc. In a Pattern space the top
// operand names a pattern, and numbers are read only if that pattern is uncoloured.
void iCPDF_CPTextStateBase::ColorOrPattern(bool stroke) {
    CPDF_GraphicsState& gs = Parse().m_state;
    const CPDF_ColorSpace& cs = stroke ? gs.GetStrokeColorSpace() : gs.GetFillColorSpace();
    if (cs.GetType() != CPDF_CST_Pattern) {
        ColorFromNumbers(stroke, cs.NumComponents(), -1);
        return;
    }
    ExpectOperands(1);
    const GLOB_Operand& top = Parse().m_operands.Top();
    if (top.GetKind() != GLOB_Operand::KindName) RaiseError("pattern name required");
    GLOB_Object obj = Parse().m_resources.GetPattern(top.GetText());
    // An object of type Null stands for a missing pattern; it is refused before a CPDF_Pattern is
    // made from it.
    if (obj.GetType() == GLOB_TypeNull)
        RaiseError("Pattern " + top.GetText() + " does not exist in the resources dictionary");
    CPDF_Pattern pattern(obj);
    if (stroke)
        gs.SetStrokePattern(pattern);
    else
        gs.SetFillPattern(pattern);
    if (pattern.IsColored()) return;
    // An uncoloured pattern takes its colour in the underlying space: the
    // operands below the name.
    const CPDF_ColorSpace& side = stroke ? gs.GetStrokeColorSpace() : gs.GetFillColorSpace();
    int h = side.NumComponents();
    // One more than h, for the name on top. With h = 1, "0.5 /P1 scn" needs two operands, and
    // skipping one makes ReadComponents start at 0.5.
    ExpectOperands(h + 1);
    ReadComponents(stroke, h, 1);
}

void iCPDF_CPTextStateBase::Op_scn() { ColorOrPattern(false); }
void iCPDF_CPTextStateBase::Op_SCN() { ColorOrPattern(true); }

// -------------------------------------------------------------- text state

void iCPDF_CPTextStateBase::Op_Tc() {
    Parse().m_state.TextState().SetCharSpacing(NumberOperand("number operand required"));
}

// Selects font and size together. Both operands are checked first, so a bad size does not leave a
// new font with the old size.
void iCPDF_CPTextStateBase::Op_Tf() {
    ExpectOperands(2);
    const GLOB_OperandStack& s = Parse().m_operands;
    const GLOB_Operand& name = Below(s, 1);
    const GLOB_Operand& size = Below(s, 0);
    if (name.GetKind() != GLOB_Operand::KindName || !GLOB_IsNumber(size)) RaiseError("name and number operands required");
    // Fonts already made are kept by resource name, so switching back and forth between a few
    // fonts does not build them again. The list is searched from the start, which suits its
    // limited length.
    auto& known = Parse().m_fontsByName;
    auto it = std::find_if(known.begin(), known.end(), [&name](const auto& k) { return k.first == name.GetText(); });
    CPDF_TextState& t = Parse().m_state.TextState();
    if (it != known.end()) {
        t.SetFont(it->second);
    } else {
        GLOB_Object font = Parse().m_resources.GetFont(name.GetText());
        if (font.GetType() == GLOB_TypeNull)
            RaiseError("Font " + name.GetText() + " does not exist in the resources dictionary");
        CPDF_Font made(font, &Parse().m_fontCache, &Parse().m_resourceContext);
        // Once the list is full, further fonts still work but are built anew at each Tf. Errors
        // above leave no entry, so a missing font is looked up again the next time.
        if (known.size() < iCPDF_ContentParserState::kMaxFontsByName) known.emplace_back(name.GetText(), made);
        t.SetFont(made);
    }
    t.SetFontSize(GLOB_NumberOf(size));
}

void iCPDF_CPTextStateBase::Op_TL() {
    Parse().m_state.TextState().SetLeading(NumberOperand("number operand required"));
}

// Takes only an integer from 0 to 7; other values are errors and are not clamped.
void iCPDF_CPTextStateBase::Op_Tr() {
    ExpectOperands(1);
    const GLOB_Operand& top = Parse().m_operands.Top();
    if (top.GetKind() != GLOB_Operand::KindInteger) RaiseError("integer operand required");
    if (top.GetInteger() < 0 || top.GetInteger() > 7) RaiseError("out of range integer operand");
    Parse().m_state.TextState().SetRenderMode(top.GetInteger());
}

void iCPDF_CPTextStateBase::Op_Ts() { Parse().m_state.TextState().SetRise(NumberOperand("number operand required")); }

void iCPDF_CPTextStateBase::Op_Tw() {
    Parse().m_state.TextState().SetWordSpacing(NumberOperand("number operand required"));
}

void iCPDF_CPTextStateBase::Op_Tz() {
    Parse().m_state.TextState().SetHorizontalScaling(NumberOperand("number operand required"));
}

// ---------------------------------------------------------- marked content

void iCPDF_CPTextStateBase::Op_BDC() {
    ExpectOperands(2);
    ++Parse().m_markedContentLevels.Top();
}

void iCPDF_CPTextStateBase::Op_BMC() {
    ExpectOperands(1);
    ++Parse().m_markedContentLevels.Top();
}

void iCPDF_CPTextStateBase::Op_DP() { ExpectOperands(2); }

// The counter never falls below 0: an EMC too many is traced and otherwise ignored, so it cannot
// cancel a BDC or BMC that comes later.
void iCPDF_CPTextStateBase::Op_EMC() {
    int& level = Parse().m_markedContentLevels.Top();
    if (level > 0)
        --level;
    else
        GLIB_Trace(GLIB_TRACE_WARNING, "EMC with no matching BDC or BMC operator", "iCPDF_CPTextStateBase", 757);
}

void iCPDF_CPTextStateBase::Op_MP() { ExpectOperands(1); }

// Like DP and MP, this checks the number of operands and changes no state. The operator and its
// operands stay readable in the parser until the next NextOperator call.
void iCPDF_CPTextStateBase::Op_Do() { ExpectOperands(1); }

// ------------------------------------------------------------- text showing

void iCPDF_CPTextStateBase::RecordText(int code) {
    Parse().m_textString = CPDF_TextString(code, Parse().m_operands, Parse().m_state);
}

// This and the three checks below return true whenever they return; a failed check leaves through
// RaiseError, before the text string is replaced.
bool iCPDF_CPTextStateBase::CheckTj() {
    ExpectOperands(1);
    if (Parse().m_operands.Top().GetKind() != GLOB_Operand::KindString) RaiseError("string operand required");
    RecordText(CPDF_Op_Tj);
    return true;
}

bool iCPDF_CPTextStateBase::CheckTJ() {
    ExpectOperands(1);
    if (Parse().m_operands.Top().GetKind() != GLOB_Operand::KindArray) RaiseError("array operand required");
    RecordText(CPDF_Op_TJ);
    return true;
}

bool iCPDF_CPTextStateBase::CheckQuote() {
    ExpectOperands(1);
    if (Parse().m_operands.Top().GetKind() != GLOB_Operand::KindString) RaiseError("string operand required");
    RecordText(CPDF_Op_Quote);
    return true;
}

bool iCPDF_CPTextStateBase::CheckDoubleQuote() {
    ExpectOperands(3);
    const GLOB_OperandStack& s = Parse().m_operands;
    // The string is on top with the two numbers under it, as in "2 1 (abc)": Below(s, 0) is the
    // string, Below(s, 1) is 1 and Below(s, 2) is 2.
    if (Below(s, 0).GetKind() != GLOB_Operand::KindString || !GLOB_IsNumber(Below(s, 1)) || !GLOB_IsNumber(Below(s, 2)))
        RaiseError("1 string and 2 number operands required");
    RecordText(CPDF_Op_DoubleQuote);
    return true;
}
