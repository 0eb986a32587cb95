/*
 * Filters a page's elements by object mark before handing them to the next processor.
 */
#include "MERG/MERG_ObjectIDProcessor.h"

#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_TextObjectElement.h"
#include "TPDF/TPDF_MarkUtils.h"

void MERG_ObjectIDProcessor::ProcessElement(CPDE_Element& element) {
    if (TPDF_HasObjectMark(element)) PassToNext(element);
}

void MERG_ObjectIDProcessor::TextObject(CPDE_Element& element) {
    std::vector<CPDE_Element> kept;
    for (const CPDE_Element& sub : element.AsTextObject()->SubElements())
        if (TPDF_HasObjectMark(sub)) kept.push_back(sub);
    // Only marks found on the sub-elements count here; an object left with none is dropped whole,
    // not passed on empty.
    if (kept.empty()) return;
    CPDE_Element object =
        CPDE_Element::MakeTextObject(kept, element.GraphicsState(), element.Marks(), element.Resources());
    PassToNext(object);
}
