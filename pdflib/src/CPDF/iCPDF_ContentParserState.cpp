/*
 * Turns a content stream into a sequence of operators. Operands are stacked until a keyword
 * arrives; the keyword is dispatched to the current state object and ends the call. The state
 * objects for page, path, text and image are built once and work on the operands, graphics state
 * and resources held here. Work that must wait until the caller has seen an operator is left as a
 * single pending action, which the next NextOperator call runs first.
 */
#include "CPDF/iCPDF_ContentParserState.h"

#include <cstdio>
#include <vector>

#include "CPDF/CPDF_ContentOperator.h"
#include "CPDF/CPDF_Type3Font.h"
#include "CPDF/iCPDF_CPImageState.h"
#include "CPDF/iCPDF_CPNullPathState.h"
#include "CPDF/iCPDF_CPNullTextState.h"
#include "CPDF/iCPDF_CPPageState.h"
#include "CPDF/iCPDF_CPPathState.h"
#include "CPDF/iCPDF_CPStateBase.h"
#include "CPDF/iCPDF_CPTextState.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/iGLOB_StreamDataLexerSource.h"

namespace {
// The inline image's data, read from the lexer's unread bytes on.
class LexerImageSource : public CPDF_InlineImage::Source {
public:
    explicit LexerImageSource(GLOB_StreamLexer& lexer) : m_lexer(lexer) {}
    bool Window(const unsigned char*& begin, const unsigned char*& end) override {
        return m_lexer.RawWindow(begin, end);
    }
    void Consume(std::size_t n) override { m_lexer.RawConsume(n); }
    void Unread(const std::string& bytes) override { m_lexer.RawUnread(bytes); }

private:
    // Borrowed, so the source must not outlive the lexer.
    GLOB_StreamLexer& m_lexer;
};
}  // namespace

iCPDF_ContentParserState::iCPDF_ContentParserState(int flags, const GLOB_StreamData& stream,
                                                   const GLOB_Object& resources, const CPDF_GraphicsState& initial,
                                                   const FONT_ResourceContext* context,
                                                   const CPDF_FontCache* fontCache)
    : GLOB_StreamLexer(std::unique_ptr<iGLOB_LexerSource>()),
      m_initialState(initial),
      m_state(initial),
      m_stateStack(32, 32),
      m_resources(resources.IsNullHandle() ? CPDF_ResourcesDict() : CPDF_ResourcesDict(resources)),
      m_markedContentLevels(32, 32),
      m_colorOperands(8),
      m_stream(stream),
      m_resourceContext(context ? *context : FONT_ResourceContext()),
      m_fontCache(fontCache ? *fontCache : CPDF_FontCache()),
      m_flags(flags) {
    // The bottom counter, so that BDC, BMC and EMC find an entry to work on from the start.
    m_markedContentLevels.Push(0);
    Restart(std::make_unique<iGLOB_StreamDataLexerSource>(stream));
    m_page = std::make_unique<iCPDF_CPPageState>(*this);
    // The flags choose between a working state and a null one, so m_path and m_text are always set
    // and need no test before use.
    if (flags & kBuildPaths)
        m_path = std::make_unique<iCPDF_CPPathState>(*this);
    else
        m_path = std::make_unique<iCPDF_CPNullPathState>(*this);
    if (flags & kProcessText)
        m_text = std::make_unique<iCPDF_CPTextState>(*this);
    else
        m_text = std::make_unique<iCPDF_CPNullTextState>(*this);
    m_image = std::make_unique<iCPDF_CPImageState>(*this);
    // Points into one of the owned state objects and owns nothing itself.
    m_current = m_page.get();
}

iCPDF_ContentParserState::~iCPDF_ContentParserState() = default;

void iCPDF_ContentParserState::RunPending() {
    PendingAction action = m_pending;
    // Cleared before the action runs, so an action that throws is not repeated by the next call.
    m_pending = kNoAction;
    switch (action) {
        case kApplyPendingClip: ApplyPendingClip(); break;
        case kAdvanceText: AdvanceText(); break;
        case kPushDictionaryMark: PushDictionaryMark(); break;
        case kClearInlineImage: ClearInlineImage(); break;
        case kNoAction: break;
    }
}

bool iCPDF_ContentParserState::NextOperator() {
    // The caller may still hold the operands of the last operator: it keeps
    // them, and the parse goes on with a record of its own.
    m_operands.Reset();
    m_openMarks = 0;
    m_inOperator = false;
    // Must come after the operands are reset: PushDictionaryMark puts a mark on the new record,
    // and a later reset would drop it.
    RunPending();
    for (;;) {
        Step();
        switch (GetTokenType()) {
            case MoreData:
            case Comment:
                continue;
            case EndOfData:
                // Operands with no keyword after them are never dispatched.
                CloseAtEnd();
                return false;
            case Null:
                m_operands.PushNull();
                break;
            case Boolean:
                m_operands.PushBoolean(GetBoolean());
                break;
            case Integer:
                m_operands.PushInteger(GetInteger());
                break;
            case Fixed:
                m_operands.PushReal(GetReal());
                break;
            case Name:
                m_operands.PushName(GLOB_StreamLexer::GetName());
                break;
            case String:
                m_operands.PushString(GetString());
                break;
            case ArrayBegin:
            case DictBegin:
                // Arrays and dictionaries share one count, and the limit is tested before another
                // mark is pushed.
                if (m_openMarks >= kMaxNesting)
                    GLIB_THROW(GLIB_Exception, 1151001,
                               "Arrays and dictionaries are nested deeper than " << kMaxNesting);
                ++m_openMarks;
                m_operands.PushMark();
                break;
            case ArrayEnd:
                m_operands.BuildArray(false);
                // A mark from PushDictionaryMark is not counted, so the bracket that closes it
                // arrives with the count at 0.
                if (m_openMarks > 0) --m_openMarks;
                break;
            case DictEnd:
                m_operands.BuildDict(false);
                if (m_openMarks > 0) --m_openMarks;
                break;
            case Symbol: {
                m_operatorText = GetTokenText();
                // A keyword's text holds no zero byte: its whole text is the operator.
                int code = CPDF_ContentParser_OperatorCode(std::string_view(m_operatorText));
                // F is treated as f from here on, so the states see one code for both;
                // m_operatorText keeps the text as written for messages.
                m_currentOperator = code == CPDF_Op_F ? CPDF_Op_f : code;
                m_inOperator = true;
                m_current->Dispatch(m_currentOperator);
                // Not reached when Dispatch throws; the flag then stays set until NextOperator
                // starts again.
                m_inOperator = false;
                return true;
            }
            default:
                break;
        }
    }
}

void iCPDF_ContentParserState::CloseAtEnd() {
    if (m_current != m_text.get() || HasFailed()) return;
    // A text object still open where the stream ends ends there, as readers
    // end it: as by ET, its matrices are reset, its marked-content level is
    // closed and the clip of clipping text applies from here on.
    GLIB_Trace(GLIB_TRACE_WARNING, "Text object without ET at the end of the content stream - ended there",
               "iCPDF_ContentParserState", __LINE__);
    m_text->Op_ET();
    // Whatever Op_ET leaves pending is run now, because the false result tells the caller that no
    // further operator follows.
    RunPending();
}

// Does not return. The exception carries state name, message, operator and offset as parameters,
// in that order, and the same values as text, for example "integer operand required, operator j at
// offset 120". A negative offset is reported as the end of the stream.
void iCPDF_ContentParserState::RaiseError(const std::string& message) {
    m_stopped = true;
    std::vector<std::string> params;
    params.emplace_back(m_current ? m_current->StateName() : "No State");
    params.push_back(message);
    params.push_back(m_operatorText);
    int offset = GetOffset();
    char number[16];
    std::snprintf(number, sizeof number, "%i", offset);
    params.emplace_back(number);
    GLIB_OStringStream os;
    os << "Error parsing page contents in state " << params[0] << ": " << params[1] << ", operator " << params[2];
    if (offset < 0)
        os << " at end of stream";
    else
        os << " at offset " << params[3];
    throw GLIB_Exception(1128037, params, os.str().c_str(), nullptr, 0);
}

void iCPDF_ContentParserState::ApplyPendingClip() {
    m_state.AddClipPath(m_pendingClip);
    // Emptied once added, so the next clip does not contain this one again.
    m_pendingClip.Clear();
}

// Run as a pending action, this moves the text position only after the caller has seen the string,
// so until then m_state is still the state in which the string was shown.
void iCPDF_ContentParserState::AdvanceText() { m_textString.Advance(m_state); }

void iCPDF_ContentParserState::PushDictionaryMark() { m_operands.PushMark(); }

void iCPDF_ContentParserState::ClearInlineImage() { m_inlineImage = CPDF_InlineImage(); }

void iCPDF_ContentParserState::ReadInlineImage() {
    try {
        m_operands.BuildDict(false);
    } catch (const GLIB_Exception& e) {
        // Set here as well as in RaiseError, because the exception passed on by the last throw
        // does not go through RaiseError.
        m_stopped = true;
        if (e.GetCode() == 1151002) RaiseError("Inline Image arguments don't form a dictionary");
        // The content itself can take the mark away ("BI ] ID"): a parse
        // error, not a failure of this code.
        if (e.GetCode() == 1151001) RaiseError("Inline image dict logic failed.  Beginning dict marker missing.");
        throw;
    }
    GLOB_Object dict = m_operands.Top().GetObject();
    // The one white-space byte after ID.
    const unsigned char* b = nullptr;
    const unsigned char* e = nullptr;
    if (!RawWindow(b, e)) RaiseError("Missing inline image data");
    RawConsume(1);
    // The source reads from this same lexer, so bytes the image consumes are not seen as tokens,
    // and bytes it gives back are read next.
    LexerImageSource source(*this);
    m_inlineImage = CPDF_InlineImage(dict, m_resources, source);
}

// Marks left open on this level are only traced. The counter is removed in either case, so a later
// EMC counts against the enclosing level.
void iCPDF_ContentParserState::EndMarkedContentLevel() {
    if (m_markedContentLevels.Top() != 0)
        GLIB_Trace(GLIB_TRACE_WARNING, "Incorrectly nested BDC/BMC - EMC mark operators detected",
                   "iCPDF_ContentParserState", 649);
    m_markedContentLevels.Pop();
}
