/*
 * Each call of Next drops the front of a queue and, while the queue is empty, parses one more
 * element, which Take turns into zero or more queued ones. Current reads the front. When the
 * parser has run out, Drain may add more, and End runs only after a Drain that leaves the queue
 * empty.
 */
#include "MERG/MERG_ElementParserBase.h"

#include "CPDE/CPDE_ElementParser.h"
#include "CPDE/CPDE_TextObjectElement.h"
#include "CPDE/CPDE_TextStringElement.h"
#include "CPDF/CPDF_ContentParser.h"
#include "CPDF/CPDF_GraphicsState.h"

namespace {

// An empty prefix matches any list, so an object without marks never causes marks to be prepended.
bool StartsWith(const CPDF_MarksList& list, const CPDF_MarksList& prefix) {
    if (list.Count() < prefix.Count()) return false;
    for (unsigned i = 0; i < prefix.Count(); ++i)
        if (list.At(i) != prefix.At(i)) return false;
    return true;
}

}  // namespace

MERG_ElementParserBase::MERG_ElementParserBase(const CPDF_Page& page, const FONT_ResourceContext& context,
                                               const CPDF_FontCache* fonts)
    : m_context(context), m_fontCache(fonts ? *fonts : CPDF_FontCache()) {
    // The parser gets pointers to two members. Both are declared before m_parser, so they are
    // built before it and destroyed after it; keep that order.
    m_parser = std::make_unique<CPDE_ElementParser>(page, CPDF_ContentParser::kAll, &m_context, &m_fontCache);
}

MERG_ElementParserBase::MERG_ElementParserBase(const CPDF_Page& page, const CPDF_GraphicsState& state,
                                               const FONT_ResourceContext& context)
    : m_context(context) {
    m_parser = std::make_unique<CPDE_ElementParser>(page.GetContentStream(), page.GetResourcesOrEmpty().GetObject(), state,
                                                    CPDF_ContentParser::kAll, &m_context, &m_fontCache);
}

// Defined here because destroying the unique_ptr needs the complete CPDE_ElementParser, which the
// header only declares.
MERG_ElementParserBase::~MERG_ElementParserBase() = default;

void MERG_ElementParserBase::CollectReadProblems() { m_parser->CollectReadProblems(); }

const std::vector<std::string>& MERG_ElementParserBase::ReadProblems() const { return m_parser->ReadProblems(); }

bool MERG_ElementParserBase::Filter(CPDE_Element&) { return true; }

void MERG_ElementParserBase::Drain(std::deque<CPDE_Element>&) {}

bool MERG_ElementParserBase::Next() {
    switch (m_step) {
        case kFirst:
            // Begin waits for the first Next because a virtual call from the constructor would not
            // reach the subclass.
            Begin(*m_parser);
            m_step = kStep;
            return Step();
        case kStep:
            return Step();
        case kDone:
            break;
    }
    return false;
}

CPDE_Element MERG_ElementParserBase::Current() const { return m_queue.empty() ? CPDE_Element() : m_queue.front(); }

void MERG_ElementParserBase::Take(const CPDE_Element& element) {
    if (element.Type() != CPDE_TextObjectType) {
        CPDE_Element e = element;
        if (Filter(e)) m_queue.push_back(e);
        return;
    }
    const CPDE_TextObjectElement* object = element.AsTextObject();
    const std::vector<CPDE_Element>& subs = object->SubElements();
    std::size_t i = 0;
    for (; i < subs.size(); ++i) {
        const CPDE_Element& sub = subs[i];
        if (sub.Type() == CPDE_TextStringType && sub.IsClipping()) break;
        // The string leaves its text object: a handle of its own.
        CPDE_Element e = sub.Clone();
        if (Filter(e)) {
            // The parser gives sub-elements the whole nesting already; a
            // sub-element made by hand gets the object's marks in front.
            const CPDF_MarksList& outer = element.Marks();
            // Checked after Filter, so a replacement element gets the nesting too. With outer
            // marks A, a string marked A B stays as it is, and one marked only B becomes A B.
            if (!StartsWith(e.Marks(), outer)) e.PrependMarks(outer);
            m_queue.push_back(e);
        }
    }
    // True only when the loop stopped at a clipping string. Of the strings a, b (clipping) and c,
    // a has been queued alone, and b and c go on as one object.
    if (i < subs.size()) {
        std::vector<CPDE_Element> rest(subs.begin() + static_cast<std::ptrdiff_t>(i), subs.end());
        CPDE_Element e = CPDE_Element::MakeTextObject(rest, element.GraphicsState(), element.Marks(), element.Resources());
        if (Filter(e)) m_queue.push_back(e);
    }
}

bool MERG_ElementParserBase::Step() {
    if (!m_queue.empty()) m_queue.pop_front();
    while (m_queue.empty() && m_parser->ParseNext()) Take(m_parser->Current());
    if (!m_queue.empty()) return true;
    // Runs again each time its elements are used up, so an override must at some point add
    // nothing, or End is never reached.
    Drain(m_queue);
    if (!m_queue.empty()) return true;
    End(*m_parser);
    m_step = kDone;
    return false;
}
