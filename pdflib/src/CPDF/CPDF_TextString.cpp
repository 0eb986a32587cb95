#include "CPDF/CPDF_TextString.h"

#include "CPDF/CPDF_ContentOperator.h"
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

CPDF_TextString::CPDF_TextString() : m_code(-1) {}

CPDF_TextString::CPDF_TextString(int code, const GLOB_OperandStack& operands, const CPDF_GraphicsState& state)
    : m_code(code), m_operands(operands), m_state(state) {}

CPDF_TextString& CPDF_TextString::operator=(const CPDF_TextString& other) {
    m_code = other.m_code;
    m_operands = other.m_operands;
    m_state.Assign(other.m_state);
    return *this;
}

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

bool CPDF_TextString::HasGlyphOutlines() const { return false; }

GRPH_Rect CPDF_TextString::BoundingBox(bool) const { return GRPH_Rect(); }

bool CPDF_TextString::ToPath(CPDF_Path&, bool) const { return true; }

namespace {
double NumberValue(const GLOB_Object& v) {
    return v.GetType() == GLOB_TypeInteger ? static_cast<double>(v.GetInteger()) : v.GetReal();
}
}  // namespace

void CPDF_TextString::Advance(CPDF_GraphicsState& state) const {
    CPDF_TextState t = state.TextState();
    int n = m_operands.GetCount();
    double dx = 0;
    double dy = 0;
    bool horizontal = true;
    switch (m_code) {
        case CPDF_Op_DoubleQuote:
            if (n >= 3) {
                const GLOB_Operand& ac = m_operands[n - 2];
                const GLOB_Operand& aw = m_operands[n - 3];
                t.SetCharSpacing(ac.GetKind() == GLOB_Operand::KindInteger ? ac.GetInteger() : ac.GetReal());
                t.SetWordSpacing(aw.GetKind() == GLOB_Operand::KindInteger ? aw.GetInteger() : aw.GetReal());
            }
            [[fallthrough]];
        case CPDF_Op_Quote: {
            GRPH_Matrix line = t.GetLineMatrix();
            line.Translate(0, -t.GetLeading());
            t.SetLineMatrix(line);
            t.SetTextMatrix(line);
            break;
        }
        case CPDF_Op_TJ:
            if (n > 0 && m_operands[n - 1].GetKind() == GLOB_Operand::KindArray) {
                const GLOB_Object& array = m_operands[n - 1].GetObject();
                for (int i = 0, len = array.Length(); i < len; ++i) {
                    GLOB_Object e = array.GetAt(i);
                    int type = e.GetType();
                    if (type != GLOB_TypeInteger && type != GLOB_TypeReal) continue;
                    double v = NumberValue(e) * 0.001;
                    if (horizontal)
                        dx -= v;
                    else
                        dy -= v;
                }
            }
            break;
        default:
            break;
    }
    double size = t.GetFontSize();
    GRPH_Matrix m = GRPH_Matrix(t.GetHorizontalScaling() * size * 0.01, 0, 0, size, 0, t.GetRise())
                        .Multiply(t.GetTextMatrix());
    m.TransformVector(dx, dy);
    t.TranslateTextMatrix(dx, dy);
    state.SetTextState(t);
}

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
            for (int i = n >= 3 ? n - 3 : 0; i < n; ++i) writer.WriteOperand(m_operands[i]);
            break;
        default:
            GLIB_Trace(GLIB_TRACE_FATAL, "Attempt to write invalid text string operator.", "CPDF_TextString", 534);
            throw GLIB_FatalException(L"Attempt to write invalid text string operator.");
    }
    writer.WriteOperator(CPDF_ContentParser_OperatorName(m_code));
}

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
