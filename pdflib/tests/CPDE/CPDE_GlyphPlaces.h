#pragma once
// Where the glyphs of some content lie: the page-space box of every glyph
// its text objects show, in content order. Content written back must show
// the same glyphs in the same boxes; the first glyph that moved tells where
// it does not.
#include <cmath>
#include <string>
#include <vector>

#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_ElementParser.h"
#include "CPDE/CPDE_ElementWriter.h"
#include "CPDE/CPDE_TextObjectElement.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLOB/GLOB_StreamData.h"
#include "GRPH/GRPH_Rect.h"

inline std::vector<GRPH_Rect> CPDE_GlyphBoxes(const std::vector<CPDE_Element>& elements) {
    std::vector<GRPH_Rect> boxes;
    for (const CPDE_Element& e : elements) {
        const CPDE_TextObjectElement* t = e.AsTextObject();
        if (!t) continue;
        for (CPDE_TextObjectElement::GlyphIterator it(*t); !it.AtEnd(); it.Next()) boxes.push_back(it.GlyphBox());
    }
    return boxes;
}

// Empty when both lists hold the same boxes (within `tolerance` points);
// else what differs first.
inline std::string CPDE_GlyphsMoved(const std::vector<GRPH_Rect>& before, const std::vector<GRPH_Rect>& after,
                                    double tolerance = 0.01) {
    GLIB_OStringStream os;
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
        const GRPH_Rect& a = before[i];
        const GRPH_Rect& b = after[i];
        if (std::fabs(a.x0 - b.x0) > tolerance || std::fabs(a.y0 - b.y0) > tolerance ||
            std::fabs(a.x1 - b.x1) > tolerance || std::fabs(a.y1 - b.y1) > tolerance) {
            os << "glyph " << i << " moved from (" << a.x0 << " " << a.y0 << " " << a.x1 << " " << a.y1 << ") to ("
               << b.x0 << " " << b.y0 << " " << b.x1 << " " << b.y1 << ")";
            return os.str();
        }
    }
    if (before.size() != after.size()) os << before.size() << " glyphs before, " << after.size() << " after";
    return os.str();
}

// Every element read by a parser over the content (processors as set up).
inline std::vector<CPDE_Element> CPDE_ParseElements(CPDE_ElementParser& parser) {
    std::vector<CPDE_Element> out;
    while (parser.ParseNext()) out.push_back(parser.Current());
    return out;
}

// The elements written by an element writer into a new stream with new
// resources in `doc`, and read again from there.
inline std::vector<CPDE_Element> CPDE_WriteAndReadBack(const std::vector<CPDE_Element>& elements, GLOB_Doc& doc,
                                                       std::string* content = nullptr) {
    GLOB_Object resources = doc.NewDict(4, true);
    GLOB_StreamData out(GLOB_Object(), GLOB_Object(), 0);
    CPDE_ElementWriter writer(out, resources);
    for (const CPDE_Element& e : elements) writer.Write(e);
    writer.Close();
    GLOB_StreamData written = writer.GetStreamData();
    if (content) *content = written.ReadRaw();
    CPDE_ElementParser again(written, resources, CPDF_ContentParser::kAll);
    return CPDE_ParseElements(again);
}
