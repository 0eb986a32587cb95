#pragma once
// Turns the content of a page, a form or any content stream into elements
// and hands them out one at a time. One content parser per nesting level
// reads the operators; painting and marking operators become elements that
// travel down the processor chain, whose last member collects them for the
// caller. Forms, cells of tiling patterns and Type 3 glyph procedures can be
// read in place of what paints them (the three predicates decide).
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_PredicateBase.h"
#include "CPDE/CPDE_ProcessorChain.h"
#include "CPDF/CPDF_ContentParser.h"
#include "CPDF/CPDF_MarksList.h"

class CPDF_Page;
class CPDF_Pattern;
class CPDF_ColorSpace;
class CPDF_Color;
class GLIB_Exception;

class CPDE_ElementParser {
public:
    // Every element is flattened, or none.
    class FlattenAll : public CPDE_PredicateBase<CPDE_Element> {
    public:
        bool Test(const CPDE_Element&) const override { return true; }
        CPDE_PredicateBase<CPDE_Element>* Clone() const override { return new FlattenAll; }
    };
    class FlattenNone : public CPDE_PredicateBase<CPDE_Element> {
    public:
        bool Test(const CPDE_Element&) const override { return false; }
        CPDE_PredicateBase<CPDE_Element>* Clone() const override { return new FlattenNone; }
    };

    // Content nested deeper than this (forms in forms, cells in cells, glyph
    // procedures that show their own font) ends the parse with 1128037.
    static constexpr int kMaxNesting = 48;
    // A fill with a tiling pattern that would need more cells than this is
    // left unflattened.
    static constexpr long kMaxPatternCells = 20000;
    // Nested content read in one parse (forms that paint themselves twice,
    // cells that hold their own pattern, ...) is bounded: past this many
    // nested streams the parse ends with 1128037.
    static constexpr long kMaxNestedStreams = 1000000;

    CPDE_ElementParser(const GLOB_StreamData& stream, const GLOB_Object& resources, int flags,
                       const FONT_ResourceContext* context = nullptr, const CPDF_FontCache* fontCache = nullptr);
    CPDE_ElementParser(const GLOB_StreamData& stream, const GLOB_Object& resources, const CPDF_GraphicsState& state,
                       int flags, const FONT_ResourceContext* context = nullptr,
                       const CPDF_FontCache* fontCache = nullptr);
    CPDE_ElementParser(const CPDF_Page& page, int flags, const FONT_ResourceContext* context = nullptr,
                       const CPDF_FontCache* fontCache = nullptr);
    CPDE_ElementParser(const CPDE_ElementParser&) = delete;
    CPDE_ElementParser& operator=(const CPDE_ElementParser&) = delete;
    virtual ~CPDE_ElementParser();

    // The text (Type 3 glyph), form and tiling-pattern predicates; each
    // keeps a clone of its argument.
    void SetPredicate1(const CPDE_PredicateBase<CPDE_Element>& predicate);
    void SetFlattenPredicate(const CPDE_PredicateBase<CPDE_Element>& predicate);
    void SetPredicate3(const CPDE_PredicateBase<CPDE_Element>& predicate);

    // A clone of the processor runs after those added before it; returns its
    // index in the chain.
    int AddProcessor(const CPDE_ElementProcessorBase& processor);
    void ResetProcessors();
    CPDE_ProcessorChain& Chain() { return m_chain; }

    // Makes the next element current; false when the content is exhausted.
    bool ParseNext();
    CPDE_Element Current() const;
    // Pulls every element (the processors do the work); true.
    bool ParseAll();

    CPDF_GraphicsState GraphicsState() const;
    CPDF_ResourcesDict Resources() const;
    CPDF_GraphicsState InitialGraphicsState() const;
    bool HasFailed() const;

    // With problems collected, a content stream that cannot be read to its
    // end (its data does not decode, its syntax breaks off, a resource it
    // names cannot be made) ends where it breaks off: the elements read
    // before stay, the problem is noted (which stream, then why: "form Fm1
    // (object 12 0): ...") and the parse goes on after that stream; the
    // page's own content ends the page. A stream whose operands are left
    // with a dictionary or array that was never closed is read on and
    // noted too. Without it such errors end the parse as exceptions. A
    // cancel, memory running out and a font that cannot be found always do.
    void CollectReadProblems() { m_collect = true; }
    // The problems noted so far, each once, in order.
    const std::vector<std::string>& ReadProblems() const { return m_problems; }

private:
    // The glyphs of a Type 3 string still to be read, one procedure at a
    // time (a glyph procedure counts as a use of its font while it is read).
    struct GlyphRun {
        CPDF_TextString text;
        CPDF_TextString::GlyphIterator glyphs;
        GLOB_Object resources;
        CPDF_TextState textState;
        FONT_ResourceContext context;
        explicit GlyphRun(const CPDF_TextString& t) : text(t), glyphs(t) {}
    };
    struct Context {
        CPDF_ContentParser parser;
        CPDE_Element pending;
        int clipOperator = -1;
        int depth = 0;
        std::shared_ptr<GlyphRun> glyphRun;
        // Set while a tiling-pattern cell waits to be read: prepares the
        // parser when the cell is reached, so that the cells of a large fill
        // do not all hold their content open at once.
        std::function<void(CPDF_ContentParser&)> prepare;
        // The parser's resources as the record its elements share; replaced
        // when the parser's resources are other than those it was made of.
        CPDE_SharedResources resources;
        // What the stream is, as a read problem names it.
        std::string what;
        // Reading it broke off: it ends there.
        bool broken = false;
        explicit Context(int flags) : parser(flags) {}
    };
    enum ReadResult { kElements, kPushed, kExhausted };

    void Init(int flags);
    Context& Top() { return *m_contexts.back(); }
    const Context* TopOrNull() const { return m_contexts.empty() ? nullptr : m_contexts.back().get(); }
    Context& Push(int depth);
    void CountNested();
    // Runs the pending preparation of the top context (a cell reached).
    void PrepareTop();
    ReadResult ReadTop();
    void HandleOperator(Context& c);
    void Dispatch(CPDE_Element element);
    void FlushTextBefore(Context& c);
    void HandlePath(Context& c, int op);
    void HandleTextString(Context& c);
    void HandleEndText(Context& c);
    void HandleMarkedContent(Context& c, int op);
    void HandleDo(Context& c);
    void AddToTextOrDispatch(Context& c, const CPDE_Element& element);
    // The parser's graphics state for a new element, its core shared with
    // the recent elements of the same state.
    CPDF_GraphicsState ElementState(Context& c);
    const CPDE_SharedResources& ElementResources(Context& c);
    bool FlattenForm(Context& c, const CPDE_Element& form);
    bool FlattenPatternPath(Context& c, const CPDE_Element& path);
    bool FlattenPatternText(Context& c, const CPDE_Element& text);
    bool FlattenType3Text(Context& c, const CPDE_Element& text);
    bool PushPatternCells(Context& c, const CPDF_Pattern& pattern, const CPDF_PathList& clip,
                          const CPDF_ColorSpace& patternSpace, const CPDF_Color& color);
    void StartNewTextObject(Context& c);
    void PushGlyph(const std::shared_ptr<GlyphRun>& run, int depth, int flags);
    // Whether an exception of reading is taken as a read problem.
    bool IsReadProblem(const GLIB_Exception& e) const;
    static bool EndsEveryParse(int code);
    void NoteProblem(const std::string& text);
    // Notes operands left with an open array or dictionary before an operator.
    void NoteOpenOperands(Context& c);
    // The current operator and what it names, as a problem names it.
    std::string DescribeOperator(Context& c) const;

    std::vector<std::unique_ptr<Context>> m_contexts;
    CPDF_MarksList m_marks;
    std::vector<CPDE_Element> m_elements;
    std::size_t m_current = 0;
    std::size_t m_next = 0;
    long m_nestedStreams = 0;
    std::unique_ptr<CPDE_PredicateBase<CPDE_Element>> m_textPredicate;
    std::unique_ptr<CPDE_PredicateBase<CPDE_Element>> m_formPredicate;
    std::unique_ptr<CPDE_PredicateBase<CPDE_Element>> m_patternPredicate;
    CPDE_ProcessorChain m_chain;
    CPDF_StateCoreShare m_sharedStates;
    bool m_collect = false;
    std::vector<std::string> m_problems;
    // The page's content could not be read from its start: the error, which
    // the first read throws or notes.
    std::exception_ptr m_startError;
    std::string m_startErrorText;
};

// Text render mode of every string of the text object (and of the object)
// without its clipping part: 4-7 become 0-3.
void CPDE_StripTextClipping(CPDE_Element& textObject);
