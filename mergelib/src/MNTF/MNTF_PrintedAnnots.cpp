#include "MNTF/MNTF_PrintedAnnots.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <memory>
#include <set>
#include <sstream>

#include "CPDE/CPDE_DeleteInvisibleProcessor.h"
#include "CPDE/CPDE_DontFlattenEmbeddingForms.h"
#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_ElementParser.h"
#include "CPDE/CPDE_ElementWriter.h"
#include "CPDE/CPDE_TextObjectElement.h"
#include "CPDF/CPDF_ContentParser.h"
#include "CPDF/CPDF_FontCache.h"
#include "CPDF/CPDF_Form.h"
#include "CPDF/CPDF_GraphicsState.h"
#include "CPDF/CPDF_Mark.h"
#include "CPDF/CPDF_ResourcesDict.h"
#include "GLIB/GLIB_Exception.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_GeometryArrays.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_ObjectType.h"
#include "GLOB/GLOB_StreamData.h"
#include "GLOB/GLOB_VisitedSet.h"
#include "GRPH/GRPH_Matrix.h"
#include "GRPH/GRPH_Rect.h"
#include "MERG/MERG_ElementComparator.h"
#include "TPDF/TPDF_MarkUtils.h"

namespace {

const char* const kPrintedAnnotTag = "VORN_PrintedAnnot";
const char* const kAnnotsAKey = "VORN_AnnotsA";
const char* const kAnnotsBKey = "VORN_AnnotsB";

constexpr std::int64_t kAnnotHiddenFlag = 2;
constexpr std::int64_t kAnnotPrintFlag = 4;

bool IsAnnotDict(const GLOB_Object& o) { return !o.IsNullHandle() && o.GetType() == GLOB_TypeDict; }

std::string AnnotName(const GLOB_Object& dict, const char* key) {
    const GLOB_Object v = dict.Get(key);
    return !v.IsNullHandle() && v.GetType() == GLOB_TypeName ? v.GetName() : std::string();
}

std::int64_t AnnotFlags(const GLOB_Object& annot) {
    const GLOB_Object f = annot.Get("F");
    if (f.IsNullHandle()) return 0;
    if (f.GetType() == GLOB_TypeInteger) return f.GetInteger();
    // A real flag word is read as the integer it stands for (nothing prints
    // beyond the 32 bits of the word).
    if (f.GetType() == GLOB_TypeReal && f.GetReal() >= 0 && f.GetReal() < 4294967296.0)
        return static_cast<std::int64_t>(f.GetReal());
    return 0;
}

GLOB_Object PageAnnots(const CPDF_Page& page) {
    GLOB_Object annots;
    if (!page.GetObject().Lookup("Annots", annots) || annots.GetType() != GLOB_TypeArray) return GLOB_Object();
    return annots;
}

// The entries that tie an annotation to its page and document rather than
// say what it prints.
bool TiesAnnotOnly(const std::string& key) {
    static const std::set<std::string> kTies = {"P", "Parent", "Popup", "IRT", "M", "NM", "CreationDate",
                                                "StructParent"};
    return kTies.count(key) > 0;
}

bool SameAnnotation(const GLOB_Object& a, const GLOB_Object& b) {
    GLOB_KeyValueList ka, kb;
    a.GetKeyValues(ka);
    b.GetKeyValues(kb);
    std::set<std::string> keys;
    for (const auto& kv : ka)
        if (!TiesAnnotOnly(kv.first)) keys.insert(kv.first);
    for (const auto& kv : kb)
        if (!TiesAnnotOnly(kv.first)) keys.insert(kv.first);
    GLOB_VisitedSet visited;
    for (const std::string& key : keys) {
        GLOB_Object va, vb;
        if (!a.Lookup(key, va) || !b.Lookup(key, vb)) return false;
        if (!GLOB_Object::IsDeepEqual(va, vb, visited)) return false;
    }
    return true;
}

// The stream the annotation prints: its normal appearance, in the state its
// /AS names when there are several; a null handle when it has none.
GLOB_Object NormalAppearance(const GLOB_Object& annot) {
    const GLOB_Object ap = annot.Get("AP");
    if (!IsAnnotDict(ap)) return GLOB_Object();
    GLOB_Object n = ap.Get("N");
    if (IsAnnotDict(n)) {
        const std::string state = AnnotName(annot, "AS");
        n = state.empty() ? GLOB_Object() : n.Get(state);
    }
    return !n.IsNullHandle() && n.GetType() == GLOB_TypeStream ? n : GLOB_Object();
}

// Where the appearance lands on the page: its box, as its own matrix turns
// it, fitted onto the annotation's rectangle.
GRPH_Matrix AppearancePlacement(const GLOB_Object& annot, const GLOB_Object& appearance) {
    GRPH_Rect rect;
    if (!GLOB_GetRect(annot.Get("Rect"), rect)) return GRPH_Matrix(0, 0, 0, 0, 0, 0);
    const CPDF_Form form(appearance);
    GRPH_Rect box = form.GetBBox();
    box.TransformCorners(form.GetMatrix());
    const double w = box.x1 - box.x0, h = box.y1 - box.y0;
    const double sx = w > 0 ? (rect.x1 - rect.x0) / w : 1.0, sy = h > 0 ? (rect.y1 - rect.y0) / h : 1.0;
    return GRPH_Matrix(sx, 0, 0, sy, rect.x0 - box.x0 * sx, rect.y0 - box.y0 * sy);
}

// An annotation the merge can paint in its place and take back: it prints,
// draws itself onto a rectangle of its own, and is neither a widget (whose
// field is the document's) nor in optional content of its own.
bool IsPlaceableAnnot(const GLOB_Object& annot) {
    const std::string subtype = AnnotName(annot, "Subtype");
    if (subtype == "Widget" || annot.Known("OC")) return false;
    const GLOB_Object appearance = NormalAppearance(annot);
    if (appearance.IsNullHandle()) return false;
    const GRPH_Matrix m = AppearancePlacement(annot, appearance);
    for (double v : {m.a, m.b, m.c, m.d, m.e, m.f})
        if (!std::isfinite(v)) return false;
    return m.a != 0 && m.d != 0;
}

// An appearance without resources of its own (a plain drawing) is read with
// empty ones.
GLOB_Object AppearanceResources(const GLOB_Object& appearance) {
    const GLOB_Object resources = appearance.Get("Resources");
    return IsAnnotDict(resources) ? resources : GLOB_ObjectFactory::GetScratchDoc().NewDict(0, false);
}

// Whether two annotations that draw themselves paint the same on the page:
// their appearances, each placed on its rectangle, compared element by
// element as page content is. A program that rewrites a file (renamed
// resources, another scale inside the appearance, a clip on its box) leaves
// what the annotation prints unchanged. An appearance that cannot be read
// paints nothing that can be called the same.
bool SamePainting(const GLOB_Object& a, const GLOB_Object& b, const MERG_ElementComparator& painting,
                  const FONT_ResourceContext& context) {
    if (!IsPlaceableAnnot(a) || !IsPlaceableAnnot(b)) return false;
    struct Placed {
        CPDF_FontCache fonts;
        std::unique_ptr<CPDE_ElementParser> parser;
    };
    auto place = [&context](const GLOB_Object& annot, Placed& placed) {
        const GLOB_Object appearance = NormalAppearance(annot);
        const CPDF_Form form(appearance);
        CPDF_GraphicsState state;
        state.SetCTM(AppearancePlacement(annot, appearance));
        state.ConcatCTM(form.GetMatrix());
        placed.parser = std::make_unique<CPDE_ElementParser>(form.GetStream(), AppearanceResources(appearance), state,
                                                             CPDF_ContentParser::kAll, &context, &placed.fonts);
        // Read as page content is for a compare: forms taken apart, and what
        // paints nothing on the annotation's rectangle (clip-only paths,
        // marks) left out.
        placed.parser->SetFlattenPredicate(CPDE_DontFlattenEmbeddingForms(false, 0));
        GRPH_Rect rect;
        GLOB_GetRect(annot.Get("Rect"), rect);
        placed.parser->AddProcessor(CPDE_DeleteInvisibleProcessor(
            rect, CPDE_DeleteInvisibleProcessor::kDropMarkPoints | CPDE_DeleteInvisibleProcessor::kDropRaw |
                      CPDE_DeleteInvisibleProcessor::kDropPSXObjects | CPDE_DeleteInvisibleProcessor::kStripMarks));
    };
    try {
        // Colours are told apart on the page's inks, the process inks and
        // those the appearances name, which the page need not print.
        std::vector<std::string> inks = painting.Colorants();
        for (const char* process : {"Cyan", "Magenta", "Yellow", "Black"})
            if (std::find(inks.begin(), inks.end(), process) == inks.end()) inks.emplace_back(process);
        for (const GLOB_Object& annot : {a, b}) {
            // The spot inks of the appearance's colour spaces, its forms',
            // patterns' and Type 3 fonts' included.
            std::vector<std::string> named;
            CPDF_ResourcesDict(AppearanceResources(NormalAppearance(annot))).GetColorants(named, false, true, false);
            for (const std::string& ink : named)
                if (std::find(inks.begin(), inks.end(), ink) == inks.end()) inks.push_back(ink);
        }
        const MERG_ElementComparator comparator(inks, painting.Settings());
        Placed pa, pb;
        place(a, pa);
        place(b, pb);
        for (;;) {
            const bool moreA = pa.parser->ParseNext(), moreB = pb.parser->ParseNext();
            if (moreA != moreB) return false;
            if (!moreA) return true;
            if (comparator.Compare(pa.parser->Current(), pb.parser->Current()) != 0) return false;
        }
    } catch (const GLIB_Exception&) {
        return false;
    }
}

// The printing annotations of a page (popups left out) with their places in
// its /Annots; only those the merge can place when asked.
std::vector<std::pair<int, GLOB_Object>> PrintingAnnotations(const CPDF_Page& page, bool placeableOnly) {
    std::vector<std::pair<int, GLOB_Object>> out;
    const GLOB_Object annots = PageAnnots(page);
    if (annots.IsNullHandle()) return out;
    const GRPH_Rect shown = page.GetCropBox();
    for (int i = 0, n = annots.Length(); i < n; ++i) {
        const GLOB_Object a = annots.GetAt(i);
        if (!IsAnnotDict(a) || AnnotName(a, "Subtype") == "Popup") continue;
        const std::int64_t flags = AnnotFlags(a);
        if ((flags & kAnnotPrintFlag) == 0 || (flags & kAnnotHiddenFlag) != 0) continue;
        // Off the page it prints nothing.
        GRPH_Rect rect;
        if (!GLOB_GetRect(a.Get("Rect"), rect) || rect.x1 < shown.x0 || rect.x0 > shown.x1 || rect.y1 < shown.y0 ||
            rect.y0 > shown.y1)
            continue;
        if (!placeableOnly || IsPlaceableAnnot(a)) out.emplace_back(i, a);
    }
    return out;
}

// The form that stands for an annotation on the merged page: its appearance
// placed on its rectangle, inside a transparency group.
GLOB_Object AnnotationForm(GLOB_Doc& doc, const GLOB_Object& annot) {
    const GLOB_Object appearance = NormalAppearance(annot);
    const GRPH_Matrix m = AppearancePlacement(annot, appearance);
    std::ostringstream content;
    // PDF numbers have no exponent.
    content << std::fixed << std::setprecision(6);
    content << "q " << m.a << ' ' << m.b << ' ' << m.c << ' ' << m.d << ' ' << m.e << ' ' << m.f << " cm /Ap Do Q\n";
    GLOB_Object dict = doc.ParseObject("<< /Type /XObject /Subtype /Form /Group << /S /Transparency >> >>");
    GRPH_Rect rect;
    GLOB_GetRect(annot.Get("Rect"), rect);
    dict.PutKey("BBox", GLOB_MakeRectArray(rect, &doc));
    GLOB_Object xobjects = doc.NewDict(1, false);
    xobjects.PutKey("Ap", appearance);
    GLOB_Object resources = doc.NewDict(1, false);
    resources.PutKey("XObject", xobjects);
    dict.PutKey("Resources", resources);
    return doc.NewStream(GLOB_StreamData(content.str()), dict);
}

CPDF_Mark AnnotationMark(GLOB_Doc& doc, int input, int index) {
    GLOB_Object properties = doc.NewDict(2, false);
    properties.PutKey("Input", doc.NewInteger(input, false));
    properties.PutKey("Index", doc.NewInteger(index, false));
    return CPDF_Mark(kPrintedAnnotTag, properties, true);
}

// The input and index an element's annotation mark names; false without one.
bool ReadAnnotationMark(const CPDE_Element& element, int& input, int& index) {
    const CPDF_MarksList& marks = element.Marks();
    const int at = marks.FindByTag(kPrintedAnnotTag);
    if (at < 0) return false;
    const GLOB_Object properties = marks.At(static_cast<unsigned>(at)).GetProperties();
    if (!IsAnnotDict(properties)) return false;
    const GLOB_Object i = properties.Get("Input"), k = properties.Get("Index");
    if (i.IsNullHandle() || k.IsNullHandle() || i.GetType() != GLOB_TypeInteger || k.GetType() != GLOB_TypeInteger)
        return false;
    input = static_cast<int>(i.GetInteger());
    index = static_cast<int>(k.GetInteger());
    return true;
}

GLOB_Object NewTextStream(GLOB_Doc& doc, const std::string& text) {
    return doc.NewStream(GLOB_StreamData(text), doc.NewDict(0, false));
}

}  // namespace

std::vector<GLOB_Object> MNTF_PrintedAnnotations(const CPDF_Page& page) {
    std::vector<GLOB_Object> out;
    for (const auto& printing : PrintingAnnotations(page, false)) out.push_back(printing.second);
    return out;
}

bool MNTF_SamePrintedAnnotations(const CPDF_Page& a, const CPDF_Page& b, const MERG_ElementComparator& painting,
                                 const FONT_ResourceContext& context) {
    const std::vector<GLOB_Object> pa = MNTF_PrintedAnnotations(a), pb = MNTF_PrintedAnnotations(b);
    if (pa.size() != pb.size()) return false;
    for (std::size_t i = 0; i < pa.size(); ++i)
        if (!SameAnnotation(pa[i], pb[i]) && !SamePainting(pa[i], pb[i], painting, context)) return false;
    return true;
}

std::int32_t MNTF_PlacePrintedAnnotations(const CPDF_Page& pageA, const CPDF_Page& pageB, CPDF_Page& merged,
                                          const MNTF_AnnotationMarks& marks, std::int32_t firstId,
                                          const MNTF_Encoding& encoding) {
    const auto fromA = PrintingAnnotations(pageA, true), fromB = PrintingAnnotations(pageB, true);
    if (fromA.empty() && fromB.empty()) return 0;
    GLOB_Doc doc = merged.GetObject().GetDoc();
    GLOB_Object page = merged.GetObject();

    // A's annotations, copied as the page copy copies them.
    GLOB_Object chosenA = GLOB_ObjectFactory::GetScratchDoc().NewArray(static_cast<int>(fromA.size()), false);
    for (const auto& [at, annot] : fromA) chosenA.Insert(chosenA.Length(), annot);
    const GLOB_Object copiesA = merged.CopyAnnotations(chosenA, pageA);

    // B's are the merged page's own (its annotations stand in the order of
    // page B's): they leave the page, with their popups.
    const GLOB_Object annots = PageAnnots(merged);
    GLOB_Object copiesB = doc.NewArray(static_cast<int>(fromB.size()), true);
    std::set<GLOB_ObjectID> taken;
    for (const auto& [at, annot] : fromB) {
        const GLOB_Object own = annots.IsNullHandle() || at >= annots.Length() ? GLOB_Object() : annots.GetAt(at);
        if (!IsAnnotDict(own) || !own.IsIndirect()) continue;
        copiesB.Insert(copiesB.Length(), own);
        taken.insert(own.GetObjectID());
        const GLOB_Object popup = own.Get("Popup");
        if (IsAnnotDict(popup) && popup.IsIndirect()) taken.insert(popup.GetObjectID());
    }
    if (!annots.IsNullHandle()) {
        GLOB_Object left = doc.NewArray(annots.Length(), true);
        for (int i = 0, n = annots.Length(); i < n; ++i) {
            const GLOB_Object a = annots.GetAt(i);
            if (a.IsIndirect() && taken.count(a.GetObjectID()) > 0) continue;
            left.Insert(left.Length(), a);
        }
        if (left.Length() > 0)
            page.PutKey("Annots", left);
        else
            page.Remove("Annots");
    }
    GLOB_Object storedA = doc.NewArray(copiesA.Length(), true);
    for (int i = 0; i < copiesA.Length(); ++i) storedA.Insert(i, copiesA.GetAt(i));
    page.PutKey(kAnnotsAKey, storedA);
    page.PutKey(kAnnotsBKey, copiesB);

    // The forms, after the page's content, which is closed into a q/Q pair
    // of its own so that they are painted from the page's initial state.
    merged.PrependContentStream(NewTextStream(doc, "q\n"));
    merged.AppendContentStream(NewTextStream(doc, "Q\n"));
    CPDE_ElementWriter writer(merged, 2, encoding.streamDict, encoding.filter, encoding.filterParms);
    std::int32_t id = firstId;
    auto place = [&](const GLOB_Object& stored, int input, const CPDF_MarksList& membership) {
        for (int k = 0; k < stored.Length(); ++k) {
            const GLOB_Object annot = stored.GetAt(k);
            CPDF_MarksList own;
            own.Append(AnnotationMark(doc, input, k));
            CPDE_Element e =
                CPDE_Element::MakeFormXObject("", AnnotationForm(doc, annot), CPDF_GraphicsState(), own,
                                              CPDF_ResourcesDict());
            TPDF_SetObjectMark(TPDF_MakeObjectMarkName(id++, 0), e);
            e.PrependMarks(membership);
            writer.Write(e);
        }
    };
    place(storedA, 1, marks.uniqueA);
    place(copiesB, 2, marks.uniqueB);
    writer.Close();
    return id - firstId;
}

bool MNTF_PrintedAnnotFilter::Take(const CPDE_Element& element) {
    int input = 0, index = 0;
    if (!ReadAnnotationMark(element, input, index)) return false;
    const std::pair<int, int> key(input, index);
    if (std::find(m_kept->begin(), m_kept->end(), key) == m_kept->end()) m_kept->push_back(key);
    return true;
}

void MNTF_PrintedAnnotFilter::ProcessElement(CPDE_Element& element) {
    if (!Take(element)) PassToNext(element);
}

void MNTF_PrintedAnnotFilter::TextObject(CPDE_Element& element) {
    // An appearance's text stands inside its form; a text object of the
    // page is never an annotation's.
    bool any = false;
    for (const CPDE_Element& sub : element.AsTextObject()->SubElements()) any = Take(sub) || any;
    if (!any && !Take(element)) PassToNext(element);
}

void MNTF_RestorePrintedAnnotations(const CPDF_Page& merged, CPDF_Page& output, const MNTF_KeptAnnotations& kept) {
    if (kept.empty()) return;
    const GLOB_Object storedA = merged.GetObject().Get(kAnnotsAKey), storedB = merged.GetObject().Get(kAnnotsBKey);
    GLOB_Object chosen = GLOB_ObjectFactory::GetScratchDoc().NewArray(static_cast<int>(kept.size()), false);
    for (const auto& [input, index] : kept) {
        const GLOB_Object& stored = input == 1 ? storedA : storedB;
        if (stored.IsNullHandle() || stored.GetType() != GLOB_TypeArray || index < 0 || index >= stored.Length())
            continue;
        const GLOB_Object annot = stored.GetAt(index);
        if (IsAnnotDict(annot)) chosen.Insert(chosen.Length(), annot);
    }
    if (chosen.Length() == 0) return;
    const GLOB_Object copies = output.CopyAnnotations(chosen, merged);
    GLOB_Doc doc = output.GetObject().GetDoc();
    GLOB_Object annots = PageAnnots(output);
    if (annots.IsNullHandle()) {
        annots = doc.NewArray(copies.Length() * 2, true);
        output.GetObject().PutKey("Annots", annots);
    }
    for (int i = 0; i < copies.Length(); ++i) {
        const GLOB_Object annot = copies.GetAt(i);
        annots.Insert(annots.Length(), annot);
        const GLOB_Object popup = annot.Get("Popup");
        if (IsAnnotDict(popup) && popup.IsIndirect()) annots.Insert(annots.Length(), popup);
    }
}
