#pragma once
// Pulls the elements of a page one at a time (Next, then Current). It wraps
// an element parser with its own font cache, gives subclasses three hooks
// (set-up before the first element, finish after the last, and a filter that
// may drop or replace each element), and takes text objects apart: the text
// strings of a text object come one by one, each carrying the object's
// marked-content nesting, so that strings can be matched and moved between
// layers on their own. From the first string that clips (render modes 4 to
// 7) on, the rest of the text object stays one text object, since clipping
// text must remain whole.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "CPDE/CPDE_Element.h"
#include "CPDF/CPDF_FontCache.h"
#include "CPDF/CPDF_Page.h"
#include "FONT/FONT_ResourceContext.h"

class CPDE_ElementParser;
class CPDF_GraphicsState;

class MERG_ElementParserBase {
public:
    // fonts: the fonts to share with the parsers of the document's other
    // pages (CPDF_FontCache::ForDocument); without it the parser builds its own.
    MERG_ElementParserBase(const CPDF_Page& page, const FONT_ResourceContext& context,
                           const CPDF_FontCache* fonts = nullptr);
    // Over the page's content stream with its resources and this initial state.
    MERG_ElementParserBase(const CPDF_Page& page, const CPDF_GraphicsState& state, const FONT_ResourceContext& context);
    MERG_ElementParserBase(const MERG_ElementParserBase&) = delete;
    MERG_ElementParserBase& operator=(const MERG_ElementParserBase&) = delete;
    virtual ~MERG_ElementParserBase();

    // True when a current element is available.
    bool Next();
    // A handle on the current element (valid after Next returned true).
    CPDE_Element Current() const;
    bool IsFinished() const { return m_step == kDone; }

    const FONT_ResourceContext& ResourceContext() const { return m_context; }
    const CPDF_FontCache& FontCache() const { return m_fontCache; }

    // A stream of the page that cannot be read to its end ends where it
    // breaks off, and the problem is kept for the caller to tell (see
    // CPDE_ElementParser::CollectReadProblems); else reading it fails.
    void CollectReadProblems();
    // What could not be read so far ("form Fm1 (object 12 0): ..."), each once.
    const std::vector<std::string>& ReadProblems() const;

protected:
    // Before the first element: subclasses add their processors to the parser.
    virtual void Begin(CPDE_ElementParser& parser) = 0;
    // After the last element.
    virtual void End(CPDE_ElementParser& parser) = 0;
    // Whether to deliver the element; it may be replaced.
    virtual bool Filter(CPDE_Element& element);
    // Once the content is exhausted, before End: elements still held back
    // by the subclass, delivered in order (none in the base).
    virtual void Drain(std::deque<CPDE_Element>& out);

private:
    enum StepKind { kFirst, kStep, kDone };
    bool Step();
    void Take(const CPDE_Element& element);

    FONT_ResourceContext m_context;
    CPDF_FontCache m_fontCache;
    std::unique_ptr<CPDE_ElementParser> m_parser;
    StepKind m_step = kFirst;
    std::deque<CPDE_Element> m_queue;
};
