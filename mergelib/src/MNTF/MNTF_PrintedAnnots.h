#pragma once
// The annotations a page prints, which the merge and the compare do not
// compare object by object: each version's printing annotations are told
// apart as a whole (a page whose versions print different annotations gets a
// warning), and the merge puts those that draw themselves (an appearance of
// their own: stamps, printer's marks, trap networks, ...) onto its layers.
//
// On a merged page such an annotation stands as a form painted in its place
// (its appearance in a transparency group, so that no parser takes it apart)
// with the membership of its version's own objects and the mark
// VORN_PrintedAnnot << /Input 1|2 /Index k >>; the annotation itself waits in
// the page's VORN_AnnotsA or VORN_AnnotsB at index k. The merge tool picks
// and moves it as any object, and the output takes the annotations whose
// forms are on Output back as annotations, in place of their forms. Widgets
// (their form fields are the document's) and annotations that belong to
// optional content stay where the page copy put them: the new version's, on
// the page.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CPDE/CPDE_ElementProcessorBase.h"
#include "CPDF/CPDF_MarksList.h"
#include "CPDF/CPDF_Page.h"
#include "GLOB/GLOB_Object.h"
#include "MNTF/MNTF_Encoding.h"

class FONT_ResourceContext;
class MERG_ElementComparator;

// The warning of a merge or a compare on a page whose versions print
// different annotations (parameter: the page).
constexpr std::int32_t MNTF_kPrintedAnnotationsDiffer = 1566050;

// The printing annotations of a page (Print set, Hidden not, a rectangle
// that meets the page's crop box; popups left out), in the order of its
// /Annots.
std::vector<GLOB_Object> MNTF_PrintedAnnotations(const CPDF_Page& page);
// Whether two pages print the same annotations: as many, in the same order,
// each alike in everything but the entries that tie it to its page, its
// popup, its form field or its dates, or, for those that draw themselves,
// painting the same in their places (their appearances compared element by
// element with `painting`, fonts found through `context`).
bool MNTF_SamePrintedAnnotations(const CPDF_Page& a, const CPDF_Page& b, const MERG_ElementComparator& painting,
                                 const FONT_ResourceContext& context);

// The membership marks of each version's unique objects on the merged page.
struct MNTF_AnnotationMarks {
    CPDF_MarksList uniqueA;
    CPDF_MarksList uniqueB;
};
// Puts the printing annotations with an appearance of both versions of a
// pair onto the merged page (a copy of page B): A's copied, B's taken off
// the page with their popups, each painted as its form with the version's
// marks and an object mark numbered from firstId on. Returns how many.
std::int32_t MNTF_PlacePrintedAnnotations(const CPDF_Page& pageA, const CPDF_Page& pageB, CPDF_Page& merged,
                                          const MNTF_AnnotationMarks& marks, std::int32_t firstId,
                                          const MNTF_Encoding& encoding);

// Which annotations of a merged page are kept: the input (1 or 2) and index
// of each form met, in the order met, each once.
using MNTF_KeptAnnotations = std::vector<std::pair<int, int>>;

// In the output's chain after the layer filter: an element of an
// annotation's form is recorded and goes no further.
class MNTF_PrintedAnnotFilter : public CPDE_ElementProcessorBase {
public:
    explicit MNTF_PrintedAnnotFilter(std::shared_ptr<MNTF_KeptAnnotations> kept) : m_kept(std::move(kept)) {}
    void ProcessElement(CPDE_Element& element) override;
    void TextObject(CPDE_Element& element) override;
    CPDE_ElementProcessorBase* Clone() const override { return new MNTF_PrintedAnnotFilter(m_kept); }

private:
    bool Take(const CPDE_Element& element);
    std::shared_ptr<MNTF_KeptAnnotations> m_kept;
};

// The kept annotations of the merged page, with their popups, copied onto
// the output page (copied from the merged one) after its own annotations.
void MNTF_RestorePrintedAnnotations(const CPDF_Page& merged, CPDF_Page& output, const MNTF_KeptAnnotations& kept);
