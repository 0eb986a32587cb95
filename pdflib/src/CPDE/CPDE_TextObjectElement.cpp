/*
 * Holds the content of a text object as a list of element handles, and walks, measures, copies and
 * writes it. Iterator steps through the handles, while GlyphIterator flattens the text strings
 * into one run of glyphs, with SeekString carrying it from one string to the next. Questions about
 * stroke, fill, clipping and bounds are answered by asking the sub-elements. Write puts out state
 * and marks, then BT, the sub-elements in order and ET, and keeps the shared state stack in step
 * with the output.
 */
#include "CPDE/CPDE_TextObjectElement.h"

#include <cmath>

#include "CPDE/CPDE_TextStringElement.h"
#include "CPDF/CPDF_Utils.h"
#include "CPDF/CPDF_WrittenStateStack.h"
#include "GLOB/GLOB_ObjectWriterBase.h"

bool CPDE_TextObjectElement::Iterator::Next() {
    if (AtEnd()) return false;
    ++m_position;
    // The step onto the end also gives false: with two sub-elements the position goes 0 to 1
    // (true), 1 to 2 (false), and then stays at 2.
    return !AtEnd();
}

CPDE_Element CPDE_TextObjectElement::Iterator::Current() const {
    return AtEnd() ? CPDE_Element() : m_object->m_subElements[m_position];
}

bool CPDE_TextObjectElement::Iterator::IsTextString() const {
    return !AtEnd() && m_object->m_subElements[m_position].Type() == CPDE_TextStringType;
}

CPDE_TextObjectElement::GlyphIterator::GlyphIterator(const CPDE_TextObjectElement& object) : m_object(&object) {
    for (const CPDE_Element& e : object.m_subElements)
        if (e.Type() == CPDE_TextStringType) ++m_strings;
    // An index of -1 makes SeekString start at sub-element 0; otherwise it would start one past
    // m_position and miss the first.
    m_index = -1;
    SeekString();
}

// Take an empty string, a mark and a string of two glyphs, so m_strings is 2. The constructor's
// call raises m_index to 0 for the empty string, passes the mark, and stops with m_index 1 and
// m_position 2. Next then gives the second glyph, and the Next after it finds no more strings and
// sets m_index to 2, which AtEnd reads as the end.
void CPDE_TextObjectElement::GlyphIterator::SeekString() {
    // m_position is on the string before the one to look at (or before the
    // first sub-element when m_index is -1).
    const std::vector<CPDE_Element>& subs = m_object->m_subElements;
    std::size_t i = m_index < 0 ? 0 : m_position + 1;
    for (; i < subs.size(); ++i) {
        const CPDE_TextStringElement* s = subs[i].AsTextString();
        if (!s) continue;
        // Strings without glyphs are counted too, because m_strings includes them.
        ++m_index;
        m_glyphs.emplace(s->TextString());
        if (m_glyphs->HasGlyph()) {
            m_position = i;
            return;
        }
    }
    m_glyphs.reset();
    m_position = subs.size();
    m_index = static_cast<int>(m_strings);
}

bool CPDE_TextObjectElement::GlyphIterator::Next() {
    if (AtEnd()) return false;
    if (m_glyphs && m_glyphs->Next()) return true;
    SeekString();
    return !AtEnd();
}

// The queries on the current string rely on the null returned at the end, and answer false or a
// default state there.
const CPDE_TextStringElement* CPDE_TextObjectElement::GlyphIterator::CurrentString() const {
    if (AtEnd()) return nullptr;
    return m_object->m_subElements[m_position].AsTextString();
}

bool CPDE_TextObjectElement::GlyphIterator::IsFilled() const {
    const CPDE_TextStringElement* s = CurrentString();
    return s && s->IsFilled();
}

bool CPDE_TextObjectElement::GlyphIterator::IsStroked() const {
    const CPDE_TextStringElement* s = CurrentString();
    return s && s->IsStroked();
}

bool CPDE_TextObjectElement::GlyphIterator::IsClipping() const {
    const CPDE_TextStringElement* s = CurrentString();
    return s && s->IsClipping();
}

bool CPDE_TextObjectElement::GlyphIterator::HasGlyphOutlines() const {
    const CPDE_TextStringElement* s = CurrentString();
    return s && s->TextString().HasGlyphOutlines();
}

GRPH_Rect CPDE_TextObjectElement::GlyphIterator::GlyphBox() const {
    return m_glyphs ? m_glyphs->GlyphBox(true) : GRPH_Rect();
}

bool CPDE_TextObjectElement::GlyphIterator::GlyphPath(CPDF_Path& path) const {
    return m_glyphs && m_glyphs->GlyphPath(path, true);
}

CPDF_TextState CPDE_TextObjectElement::GlyphIterator::GlyphTextState() const {
    const CPDE_TextStringElement* s = CurrentString();
    if (!s || !m_glyphs) return CPDF_TextState();
    return m_glyphs->GlyphTextState(s->TextString().State().TextState());
}

void CPDE_TextObjectElement::GlyphIterator::PrepareGlyphContent(CPDF_ContentParser& parser,
                                                               const FONT_ResourceContext* context) const {
    const CPDE_TextStringElement* s = CurrentString();
    // GlyphBox and GlyphPath can report the end through their result; this method returns nothing,
    // so it throws.
    if (!s || !m_glyphs) GLIB_THROW(CPDF_Exception, 1128032, "No glyph to prepare the content of");
    // Resources and text state come from the string, but the graphics state is m_state, which the
    // caller can set beforehand through GraphicsState().
    m_glyphs->PrepareGlyphContent(s->Resources().GetObject(), m_state, s->TextString().State().TextState(), parser,
                                  context);
}

CPDE_TextObjectElement::CPDE_TextObjectElement(const CPDF_GraphicsState& state, const CPDF_MarksList& marks,
                                               const CPDE_SharedResources& resources)
    : CPDE_ElementBase(state, marks, resources) {}

CPDE_TextObjectElement::CPDE_TextObjectElement(const std::vector<CPDE_Element>& subElements,
                                               const CPDF_GraphicsState& state, const CPDF_MarksList& marks,
                                               const CPDE_SharedResources& resources)
    : CPDE_ElementBase(state, marks, resources), m_subElements(subElements) {}

CPDE_TextObjectElement::CPDE_TextObjectElement(const CPDE_TextObjectElement& other) : CPDE_ElementBase(other) {
    m_subElements.reserve(other.m_subElements.size());
    for (const CPDE_Element& e : other.m_subElements) m_subElements.push_back(e.Clone());
}

CPDE_TextObjectElement& CPDE_TextObjectElement::operator=(const CPDE_TextObjectElement& other) {
    if (this == &other) return *this;
    // The clones are made before anything here changes, so a Clone that throws leaves this object
    // as it was.
    std::vector<CPDE_Element> copies;
    copies.reserve(other.m_subElements.size());
    for (const CPDE_Element& e : other.m_subElements) copies.push_back(e.Clone());
    CPDE_ElementBase::operator=(other);
    m_subElements.swap(copies);
    return *this;
}

CPDF_TextState CPDE_TextObjectElement::EndTextState() const {
    // The search runs from the back because marks or raw operators may follow the last string.
    for (auto it = m_subElements.rbegin(); it != m_subElements.rend(); ++it)
        if (const CPDE_TextStringElement* s = it->AsTextString()) return s->TextStateAfter();
    return GraphicsState().TextState();
}

bool CPDE_TextObjectElement::IsStroked() const {
    for (const CPDE_Element& e : m_subElements)
        if (e.IsStroked()) return true;
    return false;
}

bool CPDE_TextObjectElement::IsFilled() const {
    for (const CPDE_Element& e : m_subElements)
        if (e.IsFilled()) return true;
    return false;
}

bool CPDE_TextObjectElement::IsClipping() const {
    for (const CPDE_Element& e : m_subElements)
        if (e.IsClipping()) return true;
    return false;
}

GRPH_Rect CPDE_TextObjectElement::BoundingBox(bool inPageSpace) const {
    const double tol = GRPH_Rect::EmptyTolerance;
    GRPH_Rect box;
    for (const CPDE_Element& e : m_subElements) {
        GRPH_Rect b = e.BoundingBox(inPageSpace);
        // A box with all four values near zero is skipped, as joining it could stretch the result
        // to the origin: (100, 700, 150, 712) joined with zeros would span (0, 0, 150, 712).
        if (std::fabs(b.x0) <= tol && std::fabs(b.y0) <= tol && std::fabs(b.x1) <= tol && std::fabs(b.y1) <= tol)
            continue;
        box.Union(b);
    }
    return box;
}

std::ostream& CPDE_TextObjectElement::Dump(std::ostream& os) const {
    os << "\n***** Text Object Element *****\n";
    os << "Subelements: \n";
    for (const CPDE_Element& e : m_subElements) e.Dump(os);
    return os;
}

void CPDE_TextObjectElement::Write(GLOB_ObjectWriterBase& writer, CPDF_ResourcesDict& resources,
                                   CPDF_WrittenStateStack& stack, CPDF_MarksList& openMarks) const {
    // BT sets the text and line matrices to identity, so the tracked state must do the same, or
    // the strings would be positioned against stale matrices.
    stack.Top().TextState().ResetMatrices();
    Marks().WriteEnd(writer, openMarks);
    GraphicsState().WriteDifferences(writer, resources, stack, 0);
    // The outlines of the strings that clip, in page space.
    CPDF_Path clip;
    // The outlines are gathered in a pass of their own because the need for a clip level must be
    // known before BT is written.
    for (const CPDE_Element& e : m_subElements) {
        const CPDE_TextStringElement* s = e.AsTextString();
        if (s && CPDF_RenderModeClips(s->TextString().State().TextState().GetRenderMode()))
            s->TextString().ToPath(clip, true);
    }
    // PDF does not allow q or Q between BT and ET, so the level has to be opened here.
    if (!clip.IsEmpty()) stack.OpenClipLevel(writer, false);
    stack.SetPushed(false);
    Marks().WriteTransition(writer, resources, openMarks);
    writer.WriteOperator("BT");
    // Marked content begun between BT and ET must also end there, so these marks are tracked apart
    // from openMarks.
    CPDF_MarksList inner;
    for (const CPDE_Element& e : m_subElements) e.Write(writer, resources, stack, inner);
    stack.Top().TextState().ResetMatrices();
    // Text clipping takes effect at ET, so the tracked clip is extended only after the strings
    // have been written under the earlier one.
    if (!clip.IsEmpty()) {
        clip.SetFillRule(1);
        stack.Top().AddClipPath(clip);
    }
    // A transition to an empty list ends the marks still open in inner, which has to happen before
    // ET.
    CPDF_MarksList().WriteTransition(writer, resources, inner);
    writer.WriteOperator("ET");
}

CPDE_ElementBase* CPDE_TextObjectElement::Clone() const { return GLIB_NEW CPDE_TextObjectElement(*this); }
