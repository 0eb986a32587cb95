/*
 * Turns content streams into a sequence of page elements, which ParseNext hands out one by one. A
 * stack of contexts holds the streams being read: ReadTop runs operators of the top one, and the
 * handlers either send an element through the processor chain, whose last member fills m_elements,
 * or push contexts for a flattened form, pattern cell or glyph. Pushed content is read to its end
 * before the stream below goes on, which keeps the painting order. The marks in m_marks serve the
 * whole stack, while the open text object and the clip operator belong to one context.
 */
#include "CPDE/CPDE_ElementParser.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "CPDE/CPDE_FormXObjectElement.h"
#include "CPDE/CPDE_PathElement.h"
#include "CPDE/CPDE_RawOperator.h"
#include "CPDE/CPDE_TextObjectElement.h"
#include "CPDE/CPDE_TextStringElement.h"
#include "CPDF/CPDF_Color.h"
#include "CPDF/CPDF_ColorSpace.h"
#include "CPDF/CPDF_Form.h"
#include "CPDF/CPDF_Mark.h"
#include "CPDF/CPDF_Page.h"
#include "CPDF/CPDF_Pattern.h"
#include "CPDF/CPDF_Shading.h"
#include "CPDF/CPDF_TilingPattern.h"
#include "CPDF/CPDF_Utils.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_ObjectID.h"
#include "GLOB/GLOB_ObjectType.h"
#include "GRPH/GRPH_Utils.h"

namespace {

// The last member of every parser's chain: collects what reaches it.
class iCPDE_AppendElement : public CPDE_ElementProcessorBase {
public:
    // Holds a pointer to the parser's own vector, so a clone in the chain still fills the same
    // vector, and that vector must outlive the chain.
    explicit iCPDE_AppendElement(std::vector<CPDE_Element>* elements) : m_elements(elements) {}
    void ProcessElement(CPDE_Element& element) override { m_elements->push_back(element); }
    CPDE_ElementProcessorBase* Clone() const override { return new iCPDE_AppendElement(m_elements); }

private:
    std::vector<CPDE_Element>* m_elements;
};

// The operator n is among them although it paints nothing, because it ends a path and makes a
// preceding W or W* take effect.
bool IsPathPaint(int op) {
    switch (op) {
        case CPDF_Op_b: case CPDF_Op_B: case CPDF_Op_bStar: case CPDF_Op_BStar: case CPDF_Op_f: case CPDF_Op_F:
        case CPDF_Op_fStar: case CPDF_Op_n: case CPDF_Op_s: case CPDF_Op_S:
            return true;
        default:
            return false;
    }
}

// Pattern type 1 is a tiling pattern in PDF; type 2, a shading pattern, has no cells to flatten.
// The null test comes before the type is asked for.
bool IsTilingPatternSpace(const CPDF_ColorSpace& space, const CPDF_Pattern& pattern) {
    return space.GetType() == CPDF_CST_Pattern && !pattern.IsNull() && pattern.GetPatternType() == 1;
}

// A mark from the operands of BDC or DP: a name and a dictionary, or two
// names (the second names a /Properties entry). False for other operands.
bool MarkFromOperands(const GLOB_OperandStack& ops, const CPDF_ResourcesDict& resources, CPDF_Mark& mark) {
    // Operands are counted from the top of the stack, so surplus ones below the last two are
    // ignored.
    int n = ops.GetCount();
    if (n < 2 || ops[n - 2].GetKind() != GLOB_Operand::KindName) return false;
    if (ops[n - 1].GetKind() == GLOB_Operand::KindDict) {
        mark = CPDF_Mark(ops[n - 2].GetText(), ops[n - 1].GetObject(), true);
        return true;
    }
    if (ops[n - 1].GetKind() == GLOB_Operand::KindName) {
        // The last argument is false for a dictionary found through the resources and true above,
        // where it stands in the operands.
        mark = CPDF_Mark(ops[n - 2].GetText(), resources.GetProperties(ops[n - 1].GetText()), false);
        return true;
    }
    return false;
}

// Exceptions that end a parse whatever is collected: a cancel, memory
// running out, a font that cannot be found (its callers say which).
constexpr int kCancelCode = 1206003;
// EndsEveryParse compares with these codes; an exception with any other code can be noted as a
// problem when problems are collected.
constexpr int kOutOfMemoryCode = 1125002;
constexpr int kFontNotFoundCode = 1170005;

// "object 12 0" of an indirect object; empty for a direct one.
std::string ObjectText(const GLOB_Object& object) {
    if (object.IsNullHandle() || !object.IsIndirect()) return std::string();
    const GLOB_ObjectID id = object.GetObjectID();
    return "object " + std::to_string(id.GetNumber()) + " " + std::to_string(id.GetGeneration());
}

// "content stream (object 4 0)" or "content streams (objects 4 0, 5 0)".
std::string DescribeContents(const GLOB_Object& contents) {
    std::vector<std::string> ids;
    if (!contents.IsNullHandle() && contents.GetType() == GLOB_TypeArray) {
        // At most 8 numbers are listed, which keeps the text short for a page with very many
        // streams. Direct entries have no number and are passed over.
        for (int i = 0, n = contents.Length(); i < n && ids.size() < 8; ++i) {
            const std::string id = ObjectText(contents.GetAt(i));
            // The prefix "object " has 7 characters, so "object 12 0" is cut to "12 0" and the
            // word can be written once for the whole list.
            if (!id.empty()) ids.push_back(id.substr(7));
        }
    } else {
        const std::string id = ObjectText(contents);
        if (!id.empty()) ids.push_back(id.substr(7));
    }
    if (ids.empty()) return "content stream";
    std::string text = ids.size() == 1 ? "content stream (object " : "content streams (objects ";
    for (std::size_t i = 0; i < ids.size(); ++i) text += (i ? ", " : "") + ids[i];
    return text + ")";
}

// "form Fm1 (object 12 0)", "pattern P1 (object 9 0)".
std::string DescribeNamed(const std::string& kind, const std::string& name, const GLOB_Object& object) {
    const std::string id = ObjectText(object);
    return kind + " " + name + (id.empty() ? std::string() : " (" + id + ")");
}

}  // namespace

// Changes the element in place, and its sub-elements with it. In PDF, text render modes 4 to 7 add
// the text to the clip; a mode that the helper returns unchanged leaves the state alone. An empty
// handle is ignored.
void CPDE_StripTextClipping(CPDE_Element& textObject) {
    if (textObject.IsEmpty()) return;
    CPDF_GraphicsState& gs = textObject.GraphicsState();
    int mode = gs.TextState().GetRenderMode();
    if (CPDF_RenderModeWithoutClip(mode) != mode) {
        CPDF_GraphicsState copy(gs);
        copy.TextState().SetRenderMode(CPDF_RenderModeWithoutClip(mode));
        textObject.SetGraphicsState(copy);
    }
    if (CPDE_TextObjectElement* t = textObject.AsTextObject()) {
        for (const CPDE_Element& sub : t->SubElements()) {
            // The loop gives const handles and the call needs a changeable one. The copy shares
            // the object, so the change still reaches the sub-element of the text object.
            CPDE_Element handle = sub;
            CPDE_StripTextClipping(handle);
        }
    }
}

CPDE_ElementParser::CPDE_ElementParser(const GLOB_StreamData& stream, const GLOB_Object& resources, int flags,
                                       const FONT_ResourceContext* context, const CPDF_FontCache* fontCache) {
    // Init must come first, since Top needs the context that it pushes.
    Init(flags);
    Top().parser.PreparePage(stream, resources, context, fontCache);
}

CPDE_ElementParser::CPDE_ElementParser(const GLOB_StreamData& stream, const GLOB_Object& resources,
                                       const CPDF_GraphicsState& state, int flags,
                                       const FONT_ResourceContext* context, const CPDF_FontCache* fontCache) {
    Init(flags);
    // Unlike the constructor above, this one begins with the state given by the caller.
    Top().parser.Prepare(stream, resources, state, context, fontCache);
}

CPDE_ElementParser::CPDE_ElementParser(const CPDF_Page& page, int flags, const FONT_ResourceContext* context,
                                       const CPDF_FontCache* fontCache) {
    Init(flags);
    const GLOB_Object resources = page.GetResourcesOrEmpty().GetObject();
    try {
        // Described before the content is read, so that a failure in reading it can already name
        // the streams.
        Top().what = DescribeContents(page.GetContents());
        Top().parser.PreparePage(page.GetContentStream(), resources, context, fontCache);
    } catch (const GLIB_Exception& e) {
        // The start of the content cannot be read: whether that is a problem
        // to note or an error is known when the parse starts, which starts
        // over no content.
        if (EndsEveryParse(e.GetCode())) throw;
        m_startError = std::current_exception();
        m_startErrorText = e.GetDeveloperMessageNarrow();
        Top().parser.PreparePage(GLOB_StreamData(std::string()), resources, context, fontCache);
    }
}

CPDE_ElementParser::~CPDE_ElementParser() = default;

// Establishes two things the rest relies on: a bottom context for the page stream, and a chain
// that ends with the collector. Without the collector no element would ever reach ParseNext.
void CPDE_ElementParser::Init(int flags) {
    m_contexts.reserve(32);
    m_contexts.push_back(std::make_unique<Context>(flags));
    Top().what = "content stream";
    m_chain.Append(iCPDE_AppendElement(&m_elements));
}

// This predicate chooses the Type 3 text strings that are replaced by the content of their glyph
// procedures. Until it is set they stay text. The parser keeps a clone, so the argument may be a
// temporary.
void CPDE_ElementParser::SetPredicate1(const CPDE_PredicateBase<CPDE_Element>& predicate) {
    m_textPredicate.reset(predicate.Clone());
}

// Chooses the forms that are opened. A form for which the test is false, or any form while no
// predicate is set, is dispatched whole.
void CPDE_ElementParser::SetFlattenPredicate(const CPDE_PredicateBase<CPDE_Element>& predicate) {
    m_formPredicate.reset(predicate.Clone());
}

// Chooses the paths and text strings filled with a tiling pattern that are replaced by the
// pattern's cells.
void CPDE_ElementParser::SetPredicate3(const CPDE_PredicateBase<CPDE_Element>& predicate) {
    m_patternPredicate.reset(predicate.Clone());
}

// The new processor takes the place of the collector and a new collector goes behind it, so
// processors run in the order they were added and the collector stays last. The first call finds
// one member, puts the processor at 0 and returns 0; the second returns 1.
int CPDE_ElementParser::AddProcessor(const CPDE_ElementProcessorBase& processor) {
    int last = m_chain.Count() - 1;
    m_chain.ReplaceAt(processor, last);
    m_chain.Append(iCPDE_AppendElement(&m_elements));
    return last;
}

void CPDE_ElementParser::ResetProcessors() {
    m_chain.Clear();
    m_chain.Append(iCPDE_AppendElement(&m_elements));
}

// Gives an empty handle before the first ParseNext and after the last one, when the batch is
// empty.
CPDE_Element CPDE_ElementParser::Current() const {
    return m_current < m_elements.size() ? m_elements[m_current] : CPDE_Element();
}

// Answers for the stream that is read next, which may be a form or cell just pushed and not the
// one that gave the current element. With no context left, it gives a default state.
CPDF_GraphicsState CPDE_ElementParser::GraphicsState() const {
    const Context* c = TopOrNull();
    return c ? c->parser.GraphicsState() : CPDF_GraphicsState();
}

CPDF_ResourcesDict CPDE_ElementParser::Resources() const {
    const Context* c = TopOrNull();
    return c ? c->parser.Resources() : CPDF_ResourcesDict();
}

CPDF_GraphicsState CPDE_ElementParser::InitialGraphicsState() const {
    const Context* c = TopOrNull();
    return c ? c->parser.InitialGraphicsState() : CPDF_GraphicsState();
}

// Asks the top context only, and is false once the parse is over and no context is left.
bool CPDE_ElementParser::HasFailed() const {
    const Context* c = TopOrNull();
    return c && c->parser.HasFailed();
}

// Meant for a parser whose processors do the work: each ParseNext that needs new elements clears
// the batch before, so none are left in m_elements at the end.
bool CPDE_ElementParser::ParseAll() {
    while (ParseNext()) {
    }
    return true;
}

// One operator can yield several elements, so they are handed out from the batch first and reading
// goes on only when it is used up. The loop ends with at least one new element or with no context
// left; false means the content is at its end.
bool CPDE_ElementParser::ParseNext() {
    if (m_next < m_elements.size()) {
        m_current = m_next++;
        return true;
    }
    m_elements.clear();
    m_current = 0;
    m_next = 0;
    while (!m_contexts.empty()) {
        ReadResult r = ReadTop();
        if (!m_elements.empty()) break;
        // Other results without elements mean that contexts were pushed, or that a stream has more
        // to give: the new top is read next.
        if (r != kExhausted) continue;
        // Taken before the pop, because the context that holds them is destroyed there. The shared
        // pointer keeps the glyph run alive for its next glyph.
        std::shared_ptr<GlyphRun> run = Top().glyphRun;
        const int depth = Top().depth;
        const int flags = Top().parser.GetFlags();
        m_contexts.pop_back();
        if (run && run->glyphs.Next()) {
            // The next glyph gets the depth of the one just finished. A string of 500 glyphs
            // therefore stays one level deep, though each glyph that is pushed counts as a nested
            // stream.
            PushGlyph(run, depth, flags);
            continue;
        }
        if (m_contexts.empty()) break;
        Context& below = Top();
        // A waiting path is the stroke of a shape whose pattern cells have just been read. It had
        // to wait because the stroke is painted over the fill. A waiting text object is still open
        // and stays.
        if (!below.pending.IsEmpty() && below.pending.Type() == CPDE_PathType) {
            CPDE_Element stroke = below.pending;
            // Cleared before the dispatch, so the stroke cannot be sent a second time when this
            // context is next uncovered.
            below.pending = CPDE_Element();
            Dispatch(stroke);
            if (!m_elements.empty()) break;
        }
    }
    if (m_elements.empty()) return false;
    // The state and resources asked for after this call are those of a
    // ready parser, also when the elements came with cells still unread.
    PrepareTop();
    m_current = 0;
    // The first element of the batch is already the current one, so the next call starts at index
    // 1.
    m_next = 1;
    return true;
}

void CPDE_ElementParser::PrepareTop() {
    if (m_contexts.empty() || !Top().prepare) return;
    // Moved out of the context before it is run, so a context is prepared once, however often this
    // is called.
    std::function<void(CPDF_ContentParser&)> prepare;
    prepare.swap(Top().prepare);
    prepare(Top().parser);
}

// The returned reference stays valid when more contexts are pushed, because the vector holds
// pointers and growing it moves only those. The new parser takes over the flags of the one on top.
CPDE_ElementParser::Context& CPDE_ElementParser::Push(int depth) {
    if (depth > kMaxNesting)
        GLIB_THROW(CPDF_Exception, 1128037,
                   "Error parsing page contents in state nesting: content nested more than " << kMaxNesting
                                                                                            << " levels deep");
    CountNested();
    int flags = m_contexts.empty() ? CPDF_ContentParser::kAll : Top().parser.GetFlags();
    if (m_contexts.size() == m_contexts.capacity()) m_contexts.reserve(m_contexts.size() + 32);
    m_contexts.push_back(std::make_unique<Context>(flags));
    Top().depth = depth;
    return Top();
}

// Depth and number are bounded apart: siblings such as pattern cells share one depth but each add
// to this count, which is never lowered when a context is popped.
void CPDE_ElementParser::CountNested() {
    if (++m_nestedStreams > kMaxNestedStreams)
        GLIB_THROW(CPDF_Exception, 1128037,
                   "Error parsing page contents in state nesting: more than " << kMaxNestedStreams
                                                                            << " nested content streams");
}

// Takes its own handle, so a processor that replaces the handle does not alter the caller's.
void CPDE_ElementParser::Dispatch(CPDE_Element element) { m_chain.Dispatch(element); }

bool CPDE_ElementParser::EndsEveryParse(int code) {
    return code == kCancelCode || code == kOutOfMemoryCode || code == kFontNotFoundCode;
}

bool CPDE_ElementParser::IsReadProblem(const GLIB_Exception& e) const {
    return m_collect && !EndsEveryParse(e.GetCode());
}

// A problem with the same text is noted once, so a broken font used by a thousand strings gives
// one entry.
void CPDE_ElementParser::NoteProblem(const std::string& text) {
    if (std::find(m_problems.begin(), m_problems.end(), text) == m_problems.end()) m_problems.push_back(text);
}

// Builds the words for an operator that failed, such as "font F1 (object 12 0)" for Tf. It works
// from the operands still on the stack, so it must be called before the next operator is read.
std::string CPDE_ElementParser::DescribeOperator(Context& c) const {
    const std::string op = c.parser.OperatorText();
    const GLOB_OperandStack ops = c.parser.Operands();
    // The name among the operands, and the resource it names in a category.
    auto named = [&](const char* kind, const char* category) {
        std::string name;
        // Searched from the top down: for Tf the size lies above the font name, so 12 is skipped
        // and F1 found.
        for (int i = ops.GetCount() - 1; i >= 0 && name.empty(); --i)
            if (ops[i].GetKind() == GLOB_Operand::KindName) name = ops[i].GetText();
        if (name.empty()) return "operator " + op;
        GLOB_Object object;
        try {
            GLOB_Object dict = c.parser.Resources().GetObject().Get(category);
            if (!dict.IsNullHandle() && dict.GetType() == GLOB_TypeDict) object = dict.Get(name);
        } catch (const GLIB_Exception&) {
            // Named without its object.
        }
        return DescribeNamed(kind, name, object);
    };
    if (op == "Tf") return named("font", "Font");
    if (op == "Do") return named("XObject", "XObject");
    if (op == "sh") return named("shading", "Shading");
    if (op == "gs") return named("graphics state", "ExtGState");
    if (op == "cs" || op == "CS") return named("colour space", "ColorSpace");
    // Text fails where its font's program is read (at a string, or where
    // the text object ends): the error names the program.
    if (op == "Tj" || op == "TJ" || op == "'" || op == "\"" || op == "ET") return "text";
    return "operator " + op;
}

// Does nothing unless problems are collected. A negative offset stands for an operator at the end
// of the content.
void CPDE_ElementParser::NoteOpenOperands(Context& c) {
    if (!m_collect || !c.parser.HasOpenOperands()) return;
    const int offset = c.parser.Offset();
    NoteProblem(c.what + ": an array or dictionary opened before the operator " + c.parser.OperatorText() +
                (offset < 0 ? std::string(" at the end") : " at offset " + std::to_string(offset)) +
                " is never closed");
}

// Runs operators of the top context until one yields elements or pushes a context, or the stream
// ends. Elements take precedence: when an operator does both, kElements is returned and the pushed
// contexts are read by a later call.
CPDE_ElementParser::ReadResult CPDE_ElementParser::ReadTop() {
    const std::size_t level = m_contexts.size();
    Context& c = Top();
    if (m_startError) {
        std::exception_ptr error = m_startError;
        // Cleared first, so the error is reported once, either thrown or noted.
        m_startError = nullptr;
        if (!m_collect) std::rethrow_exception(error);
        NoteProblem(c.what + ": " + m_startErrorText);
        c.broken = true;
    }
    while (!c.broken) {
        // Remembers how far the round came, because the same exception means different things: in
        // preparing, the stream cannot be used; in handling, only one operator is lost; in
        // reading, the parser is asked which it is.
        enum { kPreparing, kReading, kHandling } stage = kPreparing;
        try {
            PrepareTop();
            stage = kReading;
            if (!c.parser.NextOperator()) break;
            stage = kHandling;
            NoteOpenOperands(c);
            HandleOperator(c);
        } catch (const GLIB_Exception& e) {
            // Without collected problems, or for a cancel, lack of memory or a missing font, the
            // exception goes on to the caller.
            if (!IsReadProblem(e)) throw;
            // What the operator was pushing for goes with it.
            while (m_contexts.size() > level) m_contexts.pop_back();
            const bool oneObject = stage == kHandling || (stage == kReading && !c.parser.HasFailed() &&
                                                          c.parser.StoppedInOperator());
            if (oneObject) {
                // A resource the operator names cannot be made (a font whose
                // program does not decode, an image without a colour space):
                // what it paints is left out, the stream is read on.
                const std::string why = e.GetDeveloperMessageNarrow();
                const std::string what = DescribeOperator(c);
                // The rfind with position 0 tests for a beginning. A message that already names
                // the font program is used alone; others get the operator's description in front.
                NoteProblem(c.what + ": " + (what == "text" && why.rfind("the program of font ", 0) == 0
                                                 ? why
                                                 : what + ": " + why));
            } else {
                // The stream itself cannot be read on: it ends here.
                NoteProblem(c.what + ": " + e.GetDeveloperMessageNarrow());
                c.broken = true;
                // A text object left open here would otherwise count as unfinished work; what it
                // gathered from the broken stream is not painted.
                c.pending = CPDE_Element();
            }
            // Past the bound on nested content the whole parse ends, as it
            // would without problems collected.
            if (m_nestedStreams > kMaxNestedStreams)
                for (auto& context : m_contexts) context->broken = true;
        }
        if (!m_elements.empty()) return kElements;
        // A handler pushed a context, which must be read before this stream goes on.
        if (m_contexts.size() != level) return kPushed;
    }
    if (c.broken) {
        // Only the end of the bottom stream finishes the chain, as forms and cells end in the
        // middle of the page. If finishing yields elements the context stays, and the next call
        // comes here again, so the parse ends only when FinishAll yields nothing more.
        if (level == 1) {
            m_chain.FinishAll();
            if (!m_elements.empty()) return kElements;
        }
        return kExhausted;
    }
    if (!c.pending.IsEmpty() && c.pending.Type() == CPDE_TextObjectType) {
        // The stream ends inside a text object: it ends there, as the content
        // parser has ended it, and what it shows is painted.
        HandleEndText(c);
        if (!m_elements.empty()) return kElements;
    }
    if (level == 1) {
        m_chain.FinishAll();
        if (!m_elements.empty()) return kElements;
    }
    return kExhausted;
}

// Sorts operators into those that make elements and those that do not. It runs after the parser
// has taken the operator in, so state, path and text are asked from the parser and not worked out
// here.
void CPDE_ElementParser::HandleOperator(Context& c) {
    int op = c.parser.CurrentOperator();
    if (IsPathPaint(op)) {
        HandlePath(c, op);
        return;
    }
    switch (op) {
        case CPDF_Op_W:
        case CPDF_Op_WStar:
            // Kept until the next path-painting operator, because in PDF the clip takes effect
            // only there.
            c.clipOperator = op;
            break;
        case CPDF_Op_BT:
            // The text object starts empty, with the state and marks at BT; the marks count is
            // later used to tell marks opened inside the object from those around it.
            c.pending = CPDE_Element::MakeTextObject({}, ElementState(c), m_marks, ElementResources(c));
            break;
        case CPDF_Op_Tj:
        case CPDF_Op_TJ:
        case CPDF_Op_Quote:
        case CPDF_Op_DoubleQuote:
            HandleTextString(c);
            break;
        case CPDF_Op_ET:
            HandleEndText(c);
            break;
        case CPDF_Op_BMC:
        case CPDF_Op_BDC:
        case CPDF_Op_EMC:
        case CPDF_Op_MP:
        case CPDF_Op_DP:
            HandleMarkedContent(c, op);
            break;
        case CPDF_Op_Do:
            HandleDo(c);
            break;
        case CPDF_Op_sh: {
            // The shading paints at once, so text shown earlier in an open text object must come
            // out before it.
            FlushTextBefore(c);
            GLOB_OperandStack ops = c.parser.Operands();
            std::string name = ops.GetCount() > 0 ? ops.Top().GetText() : std::string();
            CPDF_ResourcesDict res = c.parser.Resources();
            Dispatch(CPDE_Element::MakeShading(name, CPDF_Shading(res.GetShading(name)), ElementState(c),
                                               m_marks, res));
            break;
        }
        case CPDF_Op_ID:
            FlushTextBefore(c);
            Dispatch(CPDE_Element::MakeInlineImage(c.parser.InlineImage(), ElementState(c), m_marks,
                                                   c.parser.Resources()));
            break;
        case CPDF_Op_d0:
        case CPDF_Op_d1:
            // With Type 3 text being flattened, the width operators of a glyph procedure would
            // turn up as raw elements between the page's own, so they are left out.
            if (m_textPredicate) break;
            [[fallthrough]];
        case CPDF_Op_BX:
        case CPDF_Op_EX:
            AddToTextOrDispatch(c, CPDE_Element::MakeRaw(CPDE_RawOperator(op, c.parser.Operands()),
                                                         ElementState(c), m_marks, ElementResources(c)));
            break;
        default:
            // Other operators make no element. What they change shows in the state that the next
            // element takes from the parser.
            break;
    }
}

// Keeps one resources record per context and makes a new one only when the parser's resources
// differ. The comparison is by handle, owner, flags and cache, not by content, so it is cheap
// enough for each element. The reference leads into the context; elements keep a copy.
const CPDE_SharedResources& CPDE_ElementParser::ElementResources(Context& c) {
    const CPDF_ResourcesDict now = c.parser.Resources();
    const CPDF_ResourcesDict& kept = c.resources.Get();
    const bool same = kept.GetObject().IsSameHandle(now.GetObject()) && kept.GetOwner().IsSameHandle(now.GetOwner()) &&
                      kept.GetFlags() == now.GetFlags() && kept.GetCache() == now.GetCache();
    if (!same) c.resources = CPDE_SharedResources(now);
    return c.resources;
}

CPDF_GraphicsState CPDE_ElementParser::ElementState(Context& c) {
    CPDF_GraphicsState state = c.parser.GraphicsState();
    m_sharedStates.Share(state);
    return state;
}

// Inside a text object an element joins its sub-elements at the place where it occurs, so its
// order among the strings is kept.
void CPDE_ElementParser::AddToTextOrDispatch(Context& c, const CPDE_Element& element) {
    if (!c.pending.IsEmpty() && c.pending.Type() == CPDE_TextObjectType)
        c.pending.AsTextObject()->Append(element);
    else
        Dispatch(element);
}

// Something that paints on its own inside an open text object: the text
// shown so far is painted first, so the object is split there (its clipping
// dropped, as when flattening cuts a text object short).
void CPDE_ElementParser::FlushTextBefore(Context& c) {
    if (c.pending.IsEmpty() || c.pending.Type() != CPDE_TextObjectType) return;
    // An object that has shown nothing has nothing to paint first, so it stays open as it is.
    if (c.pending.AsTextObject()->Count() == 0) return;
    StartNewTextObject(c);
}

// Pushes the current glyph's procedure as a context. The flags come from the caller, since the
// context on top now need not be the one that showed the text. The run is shared by the successive
// glyph contexts of one string.
void CPDE_ElementParser::PushGlyph(const std::shared_ptr<GlyphRun>& run, int depth, int flags) {
    Context& g = Push(depth);
    g.parser.SetFlags(flags);
    g.what = "Type 3 glyph procedure";
    g.glyphRun = run;
    run->glyphs.PrepareGlyphContent(run->resources, run->text.State(), run->textState, g.parser, &run->context);
}

void CPDE_ElementParser::StartNewTextObject(Context& c) {
    CPDE_Element done = c.pending;
    const CPDE_TextObjectElement* t = done.AsTextObject();
    // Made from the old object before its clipping is stripped, so the continued object keeps the
    // original render mode while only the finished part loses the clip.
    c.pending = CPDE_Element::MakeTextObject({}, done.GraphicsState(), done.Marks(),
                                             done.Object()->SharedResources());
    // An old object without sub-elements is dropped, as it would paint nothing.
    if (t->Count() > 0) {
        CPDE_StripTextClipping(done);
        Dispatch(done);
    }
}

void CPDE_ElementParser::HandlePath(Context& c, int op) {
    CPDF_Path path = c.parser.Path();
    int clip = c.clipOperator;
    // Reset before the early return too, so a W given for a path that yields no element does not
    // pass to the next path.
    c.clipOperator = -1;
    // An empty path is dropped only when the parser builds paths. Without that flag the path
    // carries no points anyway, and the element still tells of the operator.
    if ((c.parser.GetFlags() & CPDF_ContentParser::kBuildPaths) && path.IsEmpty()) return;
    FlushTextBefore(c);
    // The element gets a copy of the path sized to its points, and the
    // parser keeps its own buffer for the next path: elements that are kept
    // (matching holds a whole page of them) do not each hold a path buffer
    // of the parser's initial size, and the next path needs no new buffer.
    path.MakeUnique();
    CPDE_Element e = CPDE_Element::MakePath(op, clip, path, ElementState(c), m_marks, ElementResources(c));
    // Tried after the flush, because the cells paint at this place in the order just as the path
    // would.
    if (FlattenPatternPath(c, e)) return;
    Dispatch(e);
}

void CPDE_ElementParser::HandleTextString(Context& c) {
    if (c.pending.IsEmpty() || c.pending.Type() != CPDE_TextObjectType) {
        GLIB_TRACE(GLIB_TRACE_WARNING, "ignoring text string operator - " << "no current text object!!!");
        return;
    }
    // The string first gets all open marks, because the two flattening tests look at it as an
    // element of its own.
    CPDE_Element s = CPDE_Element::MakeTextString(c.parser.TextString(), m_marks, ElementResources(c));
    if (FlattenType3Text(c, s)) return;
    if (FlattenPatternText(c, s)) return;
    CPDE_TextObjectElement* t = c.pending.AsTextObject();
    // The marks the text object already carries are taken off the front of the string's list, so
    // they are not held twice. With 2 marks at BT and 3 now, the string keeps only the third.
    unsigned carried = c.pending.Marks().Count();
    if (carried > 0) {
        const CPDF_MarksList& all = s.Marks();
        unsigned n = std::min(carried, all.Count());
        CPDF_MarksList own;
        for (unsigned i = n; i < all.Count(); ++i) own.Append(all.At(i));
        s.SetMarks(own);
    }
    t->Append(s);
}

void CPDE_ElementParser::HandleEndText(Context& c) {
    if (c.pending.IsEmpty() || c.pending.Type() != CPDE_TextObjectType) {
        GLIB_TRACE(GLIB_TRACE_WARNING, "Ignoring ET operator - " << "no current text object!!!");
        return;
    }
    CPDE_Element t = c.pending;
    // Cleared before anything is dispatched, so the text object is closed in any case and a second
    // ET is ignored.
    c.pending = CPDE_Element();
    unsigned count = t.Marks().Count();
    // Marks opened inside the text object must not outlive it. If there was 1 mark at BT and a BDC
    // in between was never ended, the list goes back from 2 to 1.
    if (m_marks.Count() != count) {
        GLIB_TRACE(GLIB_TRACE_WARNING, "Incorrect nesting of BDC/BMC and EMC operators "
                                           << " between BT and ET text operators - terminating nested marks.");
        while (m_marks.Count() > count) m_marks.RemoveLast();
    }
    // A text object that showed nothing gives no element.
    if (t.AsTextObject()->Count() > 0) Dispatch(t);
}

// Keeps m_marks in step with the content. BMC, BDC and EMC make no element: their effect is the
// marks list that later elements receive. MP and DP do make one.
void CPDE_ElementParser::HandleMarkedContent(Context& c, int op) {
    GLOB_OperandStack ops = c.parser.Operands();
    CPDF_ResourcesDict res = c.parser.Resources();
    int n = ops.GetCount();
    const bool inText = !c.pending.IsEmpty() && c.pending.Type() == CPDE_TextObjectType;
    switch (op) {
        case CPDF_Op_BMC:
            if (n >= 1 && ops[n - 1].GetKind() == GLOB_Operand::KindName)
                m_marks.Append(CPDF_Mark(ops[n - 1].GetText(), GLOB_Object(), true));
            else
                GLIB_TRACE(GLIB_TRACE_WARNING, "BMC operator requires name operand.");
            break;
        case CPDF_Op_BDC: {
            CPDF_Mark mark;
            if (MarkFromOperands(ops, res, mark))
                m_marks.Append(mark);
            else
                GLIB_TRACE(GLIB_TRACE_WARNING, "BDC operator requires either " << "name and dict operands, or two "
                                                                               << "name operands.");
            break;
        }
        case CPDF_Op_EMC:
            // An EMC here would end a mark opened before BT. It is ignored, so the marks a text
            // object was made with stay in force up to its ET, which HandleTextString relies on
            // when it removes them from the front.
            if (inText && m_marks.Count() == c.pending.Marks().Count()) {
                GLIB_TRACE(GLIB_TRACE_WARNING, "Incorrect nesting of BDC/BMC and EMC operators "
                                                   << " between BT and ET text operators "
                                                   << " - ignoring premature termination of mark.");
            } else if (m_marks.Count() > 0) {
                m_marks.RemoveLast();
            } else {
                GLIB_TRACE(GLIB_TRACE_WARNING, "Ignoring mismatched BDC/BMC and EMC operator.");
            }
            break;
        case CPDF_Op_MP:
        case CPDF_Op_DP: {
            CPDF_Mark mark;
            if (op == CPDF_Op_MP) {
                if (n >= 1 && ops[n - 1].GetKind() == GLOB_Operand::KindName)
                    mark = CPDF_Mark(ops[n - 1].GetText(), GLOB_Object(), true);
                else
                    GLIB_TRACE(GLIB_TRACE_WARNING, "MP operator requires name operand.");
            } else if (!MarkFromOperands(ops, res, mark)) {
                // Wrong operands still give a mark point, with a default mark, so the element
                // sequence keeps its place for the operator.
                mark = CPDF_Mark();
                GLIB_TRACE(GLIB_TRACE_WARNING, "DP operator requires either " << "name and dict operands, or two "
                                                                              << "name operands.");
            }
            AddToTextOrDispatch(c, CPDE_Element::MakeMarkPoint(mark, ElementState(c), m_marks, res));
            break;
        }
        default:
            break;
    }
}

// Looks the name up and makes a form, image or PS element by subtype. An XObject of another kind,
// or with a wrong Type, is kept as a raw Do operator with its operands, so it is not lost.
void CPDE_ElementParser::HandleDo(Context& c) {
    GLOB_OperandStack ops = c.parser.Operands();
    std::string name = ops.GetCount() > 0 ? ops.Top().GetText() : std::string();
    CPDF_ResourcesDict res = c.parser.Resources();
    GLOB_Object x = res.GetXObject(name);
    bool typeOk = x.GetType() == GLOB_TypeStream || x.GetType() == GLOB_TypeDict;
    // The Type entry is optional, so only one that is present and different from XObject counts
    // against the object.
    if (typeOk && x.Known("Type")) typeOk = x.Get("Type").GetType() == GLOB_TypeName && x.GetName("Type") == "XObject";
    FlushTextBefore(c);
    CPDF_GraphicsState gs = ElementState(c);
    if (typeOk && x.IsSubtype("Form")) {
        CPDE_Element form = CPDE_Element::MakeFormXObject(name, x, gs, m_marks, res);
        // The tests run left to right: the predicate decides whether the form should be opened and
        // FlattenForm whether it can be. When either says no, the form is dispatched whole.
        if (m_formPredicate && m_formPredicate->Test(form) && FlattenForm(c, form)) return;
        Dispatch(form);
    } else if (typeOk && x.IsSubtype("Image")) {
        Dispatch(CPDE_Element::MakeImageXObject(name, x, gs, m_marks, res));
    } else if (typeOk && x.IsSubtype("PS")) {
        Dispatch(CPDE_Element::MakePSXObject(name, x, gs, m_marks, res));
    } else {
        GLIB_TRACE(GLIB_TRACE_INFO, "XObject " << name << " is not image and not form - processed as raw element.");
        Dispatch(CPDE_Element::MakeRaw(CPDE_RawOperator(CPDF_Op_Do, ops), gs, m_marks, res));
    }
}

// Replaces the form by its content: the form's stream is pushed and true tells the caller not to
// dispatch the element. False means that there is no stream to read.
bool CPDE_ElementParser::FlattenForm(Context& c, const CPDE_Element& element) {
    const CPDE_FormXObjectElement* fe = element.AsFormXObject();
    CPDF_Form form = fe->XObject();
    if (form.GetObject().GetType() != GLOB_TypeStream) return false;
    // A form without a Resources entry is read with the resources of the content that paints it.
    GLOB_Object resources = form.HasResources() ? form.GetObject().Get("Resources") : c.parser.Resources().GetObject();
    const CPDF_GraphicsState& gs = element.GraphicsState();
    const GRPH_Matrix ctm = gs.GetCTM();
    // Under an identity CTM the matrices would not change, so the copy is saved. It is saved also
    // when there are no patterns.
    if (!ctm.IsIdentity() && resources.GetType() == GLOB_TypeDict) {
        GLOB_Object patterns = resources.Get("Pattern");
        if (patterns.GetType() == GLOB_TypeDict && patterns.CountKeys() > 0) {
            // Patterns live in the default space of the page; read in page
            // space, the form's patterns take its CTM into their matrices.
            GLOB_Object copy = resources.CopyToScratchDoc();
            GLOB_Object copied = copy.Get("Pattern");
            GLOB_KeyList keys;
            copied.GetKeys(keys);
            for (const std::string& key : keys) {
                GLOB_Object p = copied.Get(key);
                // Entries that are neither a stream nor a dictionary cannot be patterns and stay
                // as they are.
                if (p.GetType() != GLOB_TypeStream && p.GetType() != GLOB_TypeDict) continue;
                CPDF_Pattern pattern(p);
                if (pattern.IsNull()) continue;
                pattern.GetCore()->SetMatrix(pattern.GetCore()->GetMatrix().Multiply(ctm));
            }
            resources = copy;
        }
    }
    CPDF_ContentParser& outer = c.parser;
    FONT_ResourceContext context = outer.ResourceContext();
    CPDF_FontCache cache = outer.FontCache();
    // The depth grows by one from the stream that paints the form, so a form that paints itself
    // ends at the nesting bound. The reference c stays good, as the contexts do not move.
    Context& inner = Push(c.depth + 1);
    inner.what = DescribeNamed("form", fe->Reference().Name(), form.GetObject());
    try {
        inner.parser.PrepareForm(form.GetStream(), resources, gs, form.GetMatrix(), form.GetBBox(), &context, &cache);
    } catch (const GLIB_Exception& e) {
        // A form that cannot even be opened is read as empty.
        if (!IsReadProblem(e)) throw;
        NoteProblem(inner.what + ": " + e.GetDeveloperMessageNarrow());
        // The form's context goes but true is still returned, so the form is not dispatched whole
        // instead.
        m_contexts.pop_back();
    }
    return true;
}

// Turns a fill with a tiling pattern into the pattern's cells, clipped to the shape. The tests go
// from cheap to costly, and false at any of them leaves the path to be dispatched as it is.
bool CPDE_ElementParser::FlattenPatternPath(Context& c, const CPDE_Element& element) {
    if (!m_patternPredicate) return false;
    const CPDE_PathElement* p = element.AsPath();
    if (!CPDF_IsFillOperator(p->PaintOperator())) return false;
    const CPDF_GraphicsState& gs = element.GraphicsState();
    if (!IsTilingPatternSpace(gs.GetFillColorSpace(), gs.GetFillPattern())) return false;
    if (!m_patternPredicate->Test(element)) return false;
    CPDF_Path area = p->GetPath();
    // The path is in user space, while the clip list it joins is in the space the CTM maps to.
    area.Transform(gs.GetCTM());
    if (!area.IsClosed()) area.AddOperator(GRPH_OpClosePath);
    // The shape is added to the clips already in force, so the cells show only where both allow
    // it.
    CPDF_PathList clip = gs.GetClipPathList();
    clip.Append(area);
    CPDE_Element stroke;
    // An operator such as B also strokes. That part becomes a path of its own with the stroke-only
    // operator, made before the cells are pushed.
    if (CPDF_IsStrokeOperator(p->PaintOperator()))
        stroke = CPDE_Element::MakePath(CPDF_StrokeOnlyOperator(p->PaintOperator()), p->ClipOperator(), p->GetPath(),
                                        gs, element.Marks(), element.Resources());
    const std::size_t level = m_contexts.size();
    if (!PushPatternCells(c, gs.GetFillPattern(), clip, gs.GetFillColorSpace(), gs.GetFillColor())) return false;
    if (!stroke.IsEmpty()) {
        // Cells were pushed, so the stroke waits in this context until ParseNext finds it after
        // the last cell.
        if (m_contexts.size() > level)
            c.pending = stroke;
        else
            Dispatch(stroke);  // no cell meets the area: the stroke follows at once
    }
    return true;
}

// Does for text what FlattenPatternPath does for paths, with the glyph outlines as the clip. It
// needs outlines and a fill; Type 3 glyphs are procedures and have no outlines to clip to.
bool CPDE_ElementParser::FlattenPatternText(Context& c, const CPDE_Element& element) {
    if (!m_patternPredicate) return false;
    const CPDE_TextStringElement* s = element.AsTextString();
    const CPDF_TextString& text = s->TextString();
    const CPDF_GraphicsState& gs = text.State();
    if (!IsTilingPatternSpace(gs.GetFillColorSpace(), gs.GetFillPattern())) return false;
    if (text.IsType3Font() || !text.HasGlyphOutlines() || !text.IsFilled()) return false;
    if (!m_patternPredicate->Test(element)) return false;
    CPDF_Path outlines;
    text.ToPath(outlines, true);
    // Nonzero, so that overlapping outlines of neighbouring glyphs do not cut holes into each
    // other, as they would under the even-odd rule.
    outlines.SetFillRule(1);
    CPDF_PathList clip = gs.GetClipPathList();
    clip.Append(outlines);
    // The cells are read after what is dispatched here, so they may be
    // pushed first.
    if (!PushPatternCells(c, gs.GetFillPattern(), clip, gs.GetFillColorSpace(), gs.GetFillColor())) return false;
    // Sends out the text shown before this string. It comes before the cells although they are
    // pushed already, because they are read only later.
    StartNewTextObject(c);
    if (text.IsStroked()) {
        CPDE_Element copy = element.Clone();
        CPDF_GraphicsState strokeState(gs);
        // Render mode 1 is stroke only in PDF. The fill is done by the cells, and the copy goes
        // into the new text object, which is painted after them.
        strokeState.TextState().SetRenderMode(1);
        copy.SetGraphicsState(strokeState);
        c.pending.AsTextObject()->Append(copy);
    }
    return true;
}

// Pushes one context for each cell of the pattern that meets the clip. False means that nothing
// was pushed and the caller must keep the original element; true can also mean that no cell met
// the area.
bool CPDE_ElementParser::PushPatternCells(Context& c, const CPDF_Pattern& pattern, const CPDF_PathList& clip,
                                          const CPDF_ColorSpace& patternSpace, const CPDF_Color& color) {
    CPDF_TilingPattern tiling = pattern.GetTilingPattern();
    GLOB_Object object = tiling.GetObject();
    if (object.GetType() != GLOB_TypeStream) return false;
    CPDF_GraphicsState initial = c.parser.InitialGraphicsState();
    CPDF_GraphicsState s(initial);
    s.SetClipPathList(clip);
    if (!pattern.IsColored()) {
        // The colour is given in the underlying space of the Pattern space.
        CPDF_ColorSpace base = patternSpace.GetBaseSpace();
        s.SetFillColorSpace(base);
        s.SetStrokeColorSpace(base);
        s.SetFillColor(color);
        s.SetStrokeColor(color);
    }
    // Uses the CTM of the initial state, not the one at the paint operator: a change of CTM before
    // the fill moves the shape but not the pattern.
    GRPH_Matrix t = tiling.GetMatrix().Multiply(initial.GetCTM());
    // A singular matrix has no inverse, and the next step needs one to bring the clip's box into
    // pattern space.
    if (t.IsSingular()) return false;
    GRPH_Rect area = clip.BoundingBox();
    area.Transform(t.Invert());
    area.Normalize();
    GRPH_Rect b = tiling.GetBBox();
    b.Normalize();
    GRPH_Point spacing = tiling.GetSpacing();
    const double sx = std::fabs(spacing.x), sy = std::fabs(spacing.y);
    // Measured from the corner of the pattern's box, so that index 0 is the cell at the box
    // itself. With a step of 10, a box starting at 0 and an area from 5 to 25, i0 is floor(0.5) =
    // 0 and i1 is floor(2.5) = 2.
    const double x0 = area.x0 - b.x0, x1 = area.x1 - b.x0, y0 = area.y0 - b.y0, y1 = area.y1 - b.y0;
    const double i0 = sx > 0 ? std::floor(x0 / sx) : 0, i1 = sx > 0 ? std::floor(x1 / sx) : 0;
    const double j0 = sy > 0 ? std::floor(y0 / sy) : 0, j1 = sy > 0 ? std::floor(y1 / sy) : 0;
    // The negated comparisons also catch a step that is not a number. The cell count is worked out
    // in doubles, so a huge count is compared rather than overflowing; 3 columns and 2 rows give
    // 6.
    if (!(sx > 1e-9) || !(sy > 1e-9) || !std::isfinite(i0) || !std::isfinite(i1) || !std::isfinite(j0) ||
        !std::isfinite(j1) || (i1 - i0 + 1) * (j1 - j0 + 1) > static_cast<double>(kMaxPatternCells)) {
        GLIB_TRACE(GLIB_TRACE_WARNING, "Tiling pattern with steps " << spacing.x << " " << spacing.y
                                                                     << " is not flattened: too many cells");
        return false;
    }
    FONT_ResourceContext context = c.parser.ResourceContext();
    CPDF_FontCache cache = c.parser.FontCache();
    GLOB_Object resources = object.Get("Resources");
    const GLOB_StreamData content = tiling.GetContentStream();
    const int depth = c.depth + 1;
    const int flags = c.parser.GetFlags();
    const std::string id = ObjectText(object);
    const std::string cellWhat = "tiling pattern" + (id.empty() ? std::string() : " (" + id + ")");
    // The contexts form a stack, so the cells are pushed from last to first: with i from 0 to 2,
    // cell 2 is pushed first and cell 0 is read first. Rows and columns are thus painted in rising
    // order.
    for (double j = j1; j >= j0; j -= 1) {
        for (double i = i1; i >= i0; i -= 1) {
            GRPH_Rect cell(b.x0 + i * sx, b.y0 + j * sy, b.x1 + i * sx, b.y1 + j * sy);
            GRPH_Rect meet = cell;
            // Cells that do not meet the area are left out, which saves a context and a place in
            // the count of nested streams.
            if (!meet.Intersect(area) || meet.IsEmpty()) continue;
            GRPH_Matrix m = t;
            m.Translate(i * sx, j * sy);
            CPDF_GraphicsState cs(s);
            cs.SetCTM(m);
            CPDF_Path box;
            // The three points are a corner and its neighbours along x and y. Mapped by the cell's
            // matrix, they also give the right box when the pattern is rotated.
            box.AddOperator(GRPH_OpRect, GRPH_Point(b.x0, b.y0), GRPH_Point(b.x1, b.y0), GRPH_Point(b.x0, b.y1));
            box.Transform(m);
            box.SetFillRule(1);  // nonzero
            cs.AddClipPath(box);
            Context& inner = Push(depth);
            inner.parser.SetFlags(flags);
            inner.what = cellWhat;
            // The parser is set up only when the cell comes to the top, so waiting cells need no
            // prepared parser. What it needs is captured by value, because the locals here are
            // gone by then.
            inner.prepare = [content, resources, cs, context, cache](CPDF_ContentParser& parser) {
                parser.Prepare(content, resources, cs, &context, &cache);
            };
        }
    }
    return true;
}

// Replaces a Type 3 string by the content of its glyph procedures. Only the first glyph is pushed
// here; ParseNext pushes each next one when the one before is read.
bool CPDE_ElementParser::FlattenType3Text(Context& c, const CPDE_Element& element) {
    if (!m_textPredicate) return false;
    const CPDE_TextStringElement* s = element.AsTextString();
    const CPDF_TextString& text = s->TextString();
    if (!text.IsType3Font() || !m_textPredicate->Test(element)) return false;
    // Text shown before this string is sent out first, and the strings that follow go into a new
    // text object, painted after the glyphs.
    StartNewTextObject(c);
    auto run = std::make_shared<GlyphRun>(text);
    run->textState = text.State().TextState();
    run->textState.ResetMatrices();
    run->resources = c.parser.Resources().GetObject();
    run->context = c.parser.ResourceContext();
    // A string without glyphs pushes nothing, and true still drops it, as there is nothing to
    // show.
    if (run->glyphs.HasGlyph()) PushGlyph(run, c.depth + 1, c.parser.GetFlags());
    return true;
}
