/*
 * Filters marks on elements as they pass down a processor chain: the mark list is replaced by a
 * copy that lacks the tags beginning with m_prefix, and the element then goes on to the next
 * processor.
 */
#include "MERG/MERG_RemoveMarksProcessor.h"

#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_TextObjectElement.h"

CPDF_MarksList MERG_RemoveMarksProcessor::StripMarks(const CPDF_MarksList& marks) const {
    CPDF_MarksList out;
    for (unsigned i = 0; i < marks.Count(); ++i) {
        const CPDF_Mark& mark = marks.At(i);
        // With the prefix "AB" the tag "ABC" is dropped, while "A" is too short to match and
        // stays. An empty prefix matches any tag and so removes all marks.
        if (mark.Tag().compare(0, m_prefix.size(), m_prefix) == 0 && mark.Tag().size() >= m_prefix.size()) continue;
        out.Append(mark);
    }
    return out;
}

void MERG_RemoveMarksProcessor::ProcessElement(CPDE_Element& element) {
    element.SetMarks(StripMarks(element.Marks()));
    PassToNext(element);
}

void MERG_RemoveMarksProcessor::TextObject(CPDE_Element& element) {
    for (const CPDE_Element& sub : element.AsTextObject()->SubElements()) {
        CPDE_Element s = sub;
        s.SetMarks(StripMarks(s.Marks()));
    }
    element.SetMarks(StripMarks(element.Marks()));
    PassToNext(element);
}
