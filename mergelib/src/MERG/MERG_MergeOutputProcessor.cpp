/*
 * Decides by marks what goes to the next processor: an element needs at least one output mark, and
 * text objects are decided string by string and rebuilt from the strings that remain.
 */
#include "MERG/MERG_MergeOutputProcessor.h"

#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_MarkPointElement.h"
#include "CPDE/CPDE_TextObjectElement.h"

bool MERG_MergeOutputProcessor::FilterMarks(CPDE_Element& element) const {
    bool output = false;
    CPDF_MarksList kept;
    const CPDF_MarksList& marks = element.Marks();
    for (unsigned i = 0; i < marks.Count(); ++i) {
        const CPDF_Mark& mark = marks.At(i);
        if (m_outputMarks.Find(mark) >= 0) {
            output = true;
            continue;
        }
        if (m_mergeMarks.Count() != 0 && m_mergeMarks.Find(mark) < 0) kept.Append(mark);
    }
    element.SetMarks(kept);
    return output;
}

void MERG_MergeOutputProcessor::ProcessElement(CPDE_Element& element) {
    if (m_outputMarks.Count() == 0) return;
    if (FilterMarks(element)) PassToNext(element);
}

void MERG_MergeOutputProcessor::MarkPoint(CPDE_Element& element) {
    // This mark point goes on before any test, with its marks untouched, even when the page has no
    // output marks.
    if (element.AsMarkPoint()->GetTag() == "VORN_PageScreened") {
        PassToNext(element);
        return;
    }
    ProcessElement(element);
}

void MERG_MergeOutputProcessor::TextObject(CPDE_Element& element) {
    if (m_outputMarks.Count() == 0) return;
    std::vector<CPDE_Element> kept;
    for (const CPDE_Element& sub : element.AsTextObject()->SubElements()) {
        CPDE_Element s = sub;
        if (FilterMarks(s)) kept.push_back(s);
    }
    if (kept.empty()) return;
    CPDE_Element object =
        CPDE_Element::MakeTextObject(kept, element.GraphicsState(), element.Marks(), element.Resources());
    // The rebuilt object took over the element's marks, so they are stripped here; the result is
    // ignored because the kept strings already justify the output.
    FilterMarks(object);
    PassToNext(object);
}
