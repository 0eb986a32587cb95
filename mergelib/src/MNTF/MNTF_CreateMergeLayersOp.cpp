/*
 * Merges pairs of pages from two PDF inputs into one document whose layers tell whether an object
 * comes from input A, input B or both. Run takes the pairs in order; MergePair adds the damage
 * report to each, and MergePairContent either layers a lone page or rewrites both pages into
 * scratch pages with numbered objects. MatchElements turns those numbers into shared positions, by
 * which WriteLayers interleaves the scratch pages. ChoosePageScreen has to run before WriteLayers,
 * which reads the page screen it leaves on the output page. m_unreadA and m_unreadB gather the
 * read problems of one pair at a time.
 */
#include "MNTF/MNTF_CreateMergeLayersOp.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <set>

#include "CPDE/CPDE_Element.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OsText.h"
#include "GLIB/GLIB_String.h"
#include "GLIB/GLIB_UserMessageCallback.h"
#include "GLOB/GLOB_ObjectType.h"
#include "GLOB/GLOB_SharedCopies.h"
#include "GNRC/GNRC_CancelCallback.h"
#include "GNRC/GNRC_LongestCommonSubseq.h"
#include "MERG/MERG_ElementComparator.h"
#include "MERG/MERG_ElementIDGenerator.h"
#include "MERG/MERG_RegroupingWriter.h"
#include "MNTF/MNTF_CatalogEntries.h"
#include "MNTF/MNTF_DamagedResources.h"
#include "MNTF/MNTF_MergeElementParser.h"
#include "MNTF/MNTF_MergeLayers.h"
#include "MNTF/MNTF_ObjectIDElementParser.h"
#include "MNTF/MNTF_PrintedAnnots.h"
#include "MNTF/MNTF_Utils.h"
#include "PDFU/PDFU_PageScan.h"
#include "TPDF/TPDF_ElementTypes.h"
#include "TPDF/TPDF_HdagTools.h"
#include "TPDF/TPDF_Keys.h"
#include "TPDF/TPDF_MarkUtils.h"
#include "TPDF/TPDF_PageTrapInfo.h"
#include "TPDF/TPDF_TrapRecord.h"

namespace {

// Keys of the counters that MergePairContent and WriteLayers set and ReportPageCounts reads. A key
// that was not set reads as 0 there, so a pair with one page can leave out the common and
// overprint counts.
const char* const kObjectsA = "nObjectsA";
const char* const kObjectsB = "nObjectsB";
const char* const kObjectsCommon = "nObjectsCommon";
const char* const kTrapsOutput = "nTrapsOutput";
const char* const kTrapsDiscarded = "nTrapsDiscarded";
const char* const kOverprintDiffs = "nOverprintDiffs";
const char* const kPageScreenSource = "PageScreenSource";
const char* const kScreenedA = "nScreenedObjectsA";
const char* const kScreenedB = "nScreenedObjectsB";
const char* const kScreenedCommon = "nScreenedObjectsCommon";
const char* const kScreenedDiscarded = "nScreenedObjectsDiscarded";

// Damaged objects of one input read as well as possible (parameters: the
// page, the input "0" or "1", what is damaged), as the compare says it.
constexpr int kDamagedInput = 1566040;

// Side values of the match runs. They are the reverse of the input numbers in the messages and of
// the screen source, where A is 0 and B is 1, so one must not be passed for the other.
constexpr int kSideA = 1;
constexpr int kSideB = 0;

// The page text becomes the first message parameter and the further ones follow in the order
// given, so the order in `more` is part of each message's contract.
void Send(int severity, int code, const std::string& pageText, const std::vector<std::string>& more = {}) {
    std::vector<std::wstring> parameters{GLIB_ToWide(pageText)};
    for (const std::string& p : more) parameters.push_back(GLIB_ToWide(p));
    GLIB_SendUserMessage(__FILE__, __LINE__, severity, code, parameters);
}

bool HasScreenName(const CPDE_Element& e) {
    std::string name;
    return TPDF_GetElementScreenName(e, &name);
}

// A tag-only mark placed in front of a trap's membership marks.
CPDF_Mark TagMark(const std::string& tag) { return CPDF_Mark(tag, GLOB_Object(), false); }

// The tag mark goes ahead of the membership marks and both are prepended together, so the trap tag
// ends up in front of the layer marks and of the marks the element already has.
CPDF_MarksList Concat(const CPDF_Mark& first, const CPDF_MarksList& rest) {
    CPDF_MarksList out;
    out.Append(first);
    out.AppendAll(rest);
    return out;
}

// Cancelling arrives as an ordinary GLIB_Exception, told apart by its code alone. MergePair passes
// it on unchanged and Run turns it into a false result.
bool IsCancel(const GLIB_Exception& e) { return e.GetCode() == GNRC_CancelCallback::kCancelRequestedCode; }

}  // namespace

MNTF_CreateMergeLayersOp::MNTF_CreateMergeLayersOp(const std::wstring& title, const std::wstring& cancelLabel,
                                                   const MNTF_Encoding& encoding, const FONT_ResourceContext& context,
                                                   const CPDF_Doc& inputA, const CPDF_Doc& inputB,
                                                   const std::vector<MNTF_PagePair>& pairs,
                                                   const MNTF_LayerNameSet& names, const CPDF_Doc& output)
    : GLOB_StreamReadOperation(title, cancelLabel, nullptr, 0.5),
      m_encoding(encoding),
      m_context(context),
      m_inputA(inputA),
      m_inputB(inputB),
      m_pairs(pairs),
      m_names(names),
      m_output(output) {}

// A page without contents gives a null handle, which is left out here instead of being handed to
// AddStreams.
void MNTF_CreateMergeLayersOp::WatchStreams(const CPDF_Page& page) {
    GLOB_Object contents = page.GetContents();
    if (!contents.IsNullHandle()) AddStreams(contents);
}

// Gives false when the user cancelled and true when the merge is complete; other exceptions pass
// through to the caller. What concerns the whole document (separation info, output intents, form,
// opening view) is done after the loop, when the output pages exist.
bool MNTF_CreateMergeLayersOp::Run(void*) {
    // What the inputs' pages share (fonts, images, forms, colour spaces) is
    // copied into the merged document once, not once for every page.
    GLOB_SharedCopies shared(m_output);
    try {
        // The optional-content properties come from one input only: B's when it has them, else
        // A's. They are not combined.
        if (m_inputB.HasOCProperties())
            m_output.CopyOCProperties(m_inputB);
        else if (m_inputA.HasOCProperties())
            m_output.CopyOCProperties(m_inputA);
        // Decided once for the whole document: a single trapped page in either input is enough,
        // even if most pairs have no traps.
        bool traps = TPDF_HasTrappedPages(m_inputA) || TPDF_HasTrappedPages(m_inputB);
        MNTF_MergeLayers(m_output).Begin(m_names, traps);

        std::size_t n = m_pairs.size();
        // Each pair gets an equal slice of the progress from 0 to 1. With four pairs the step is
        // 0.25 and the pair at index 1 runs from 0.25 to 0.5. Without pairs the 1.0 only avoids a
        // division by zero, as the loop does not run.
        double step = n ? 1.0 / static_cast<double>(n) : 1.0;
        for (std::size_t i = 0; i < n; ++i) {
            std::string pageText = std::to_string(i);
            double d0 = static_cast<double>(i) * step, d1 = static_cast<double>(i + 1) * step;
            GNRC_AtomDict counters;
            MergePair(i, pageText, d0, d1, counters);
            ReportPageCounts(pageText, m_names.keepUniqueA, counters);
        }
        MNTF_RebuildSeparationInfo(m_inputA, m_inputB, m_pairs, m_output);
        // The job's output intents and form go along with the pages they
        // were made for: the new version's (whose pages the merged ones
        // copy), else the old one's output intents.
        MNTF_CopyOutputIntents(MNTF_HasOutputIntents(m_inputB) ? m_inputB : m_inputA, m_output);
        // Pairs of (page of B, output page). Pair i always becomes output page i, so B pages 0,
        // none and 2 give (0, 0) and (2, 2); an output page copied from A is not listed.
        std::vector<std::pair<unsigned, unsigned>> copiedFromB;
        for (std::size_t i = 0; i < n; ++i)
            if (m_pairs[i].pageB != MNTF_InvalidPage)
                copiedFromB.emplace_back(static_cast<unsigned>(m_pairs[i].pageB), static_cast<unsigned>(i));
        MNTF_CopyAcroForm(m_inputB, m_output, copiedFromB);
        if (m_output.GetPageCount() > 0) MNTF_ShowLayersOnOpen(m_output, true);
        return true;
    } catch (const GLIB_Exception& e) {
        if (IsCancel(e)) return false;
        throw;
    }
}

// Runs one pair and reports its read problems. The lists are cleared first because they are
// members that ChoosePageScreen and the parsers add to further down, and the report is sent last
// because only then are they complete.
void MNTF_CreateMergeLayersOp::MergePair(std::size_t index, const std::string& pageText, double d0, double d1,
                                         GNRC_AtomDict& counters) {
    // Damaged objects are read as well as possible, and content that
    // cannot be read ends where it breaks off: the page's report says so
    // for each input, so that the merged page is checked against it.
    m_unreadA.clear();
    m_unreadB.clear();
    const MNTF_PagePair& pair = m_pairs[index];
    // The resources are scanned before the merge starts, so that the exception handler below
    // already has the damage to name if reading the page fails.
    if (pair.pageA != MNTF_InvalidPage) m_unreadA = MNTF_DamagedResources(m_inputA.GetPage(static_cast<unsigned>(pair.pageA)));
    if (pair.pageB != MNTF_InvalidPage) m_unreadB = MNTF_DamagedResources(m_inputB.GetPage(static_cast<unsigned>(pair.pageB)));
    try {
        MergePairContent(index, pageText, d0, d1, counters);
    } catch (GLIB_Exception& e) {
        // What stops the merge in reading its inputs is said with the page,
        // and with what was found damaged there, which is most often why
        // (the merge's own refusals, 1566xxx, say what they say).
        if (IsCancel(e) || (e.GetCode() >= 1566000 && e.GetCode() < 1567000)) throw;
        // The index counts from 0 and the text from 1. For index 2 with damage in the first input,
        // the message begins with "page 3: damaged objects of", then gives the file name and the
        // problems, and ends with the original message.
        std::string said = "page " + std::to_string(index + 1) + ": ";
        for (int input = 1; input <= 2; ++input) {
            const std::vector<std::string>& unread = input == 1 ? m_unreadA : m_unreadB;
            if (unread.empty()) continue;
            // The file by its name where the merge was given it, so that a
            // user knows which of the two to look at.
            const GFIL_FileSpec file = m_names.GetInputFileSpec(input);
            const std::string name = file ? "'" + GLIB_OsText(file.GetName()) + "'"
                                          : std::string(input == 1 ? "the old version" : "the new version");
            said += "damaged objects of " + name + " (" + MNTF_ProblemsText(unread) + "): ";
        }
        // The exception was caught by reference, so the longer message stays on it when it is
        // thrown on, and the plain throw keeps its real type.
        e.SetDeveloperMessage((said + e.GetDeveloperMessageNarrow()).c_str());
        throw;
    }
    // Reached only when the merge of the pair succeeded; after a failure the same lists have gone
    // into the exception text instead. A side without problems sends nothing.
    for (const auto& side : {std::make_pair(&m_unreadA, "0"), std::make_pair(&m_unreadB, "1")}) {
        const std::string damaged = MNTF_ProblemsText(*side.first);
        if (!damaged.empty()) Send(1, kDamagedInput, pageText, {side.second, damaged});
    }
}

// Builds output page `index`. With both pages present the result comes from MatchElements and
// WriteLayers; with one page, its own content is numbered and marked in place by MergeSinglePage.
// The pair must name at least one page, since without a page of B the page of A is copied
// unconditionally. Pairs have to come in index order, because the copied page is fetched again at
// the position `index`.
void MNTF_CreateMergeLayersOp::MergePairContent(std::size_t index, const std::string& pageText, double d0, double d1,
                                                GNRC_AtomDict& counters) {
    const MNTF_PagePair& pair = m_pairs[index];
    // Reading and matching take the first half of the pair's progress slice and writing the
    // second: from 0.25 to 0.5 the middle is 0.375.
    double mid = d0 + std::fabs(d1 - d0) * 0.5;
    auto i = static_cast<int>(index);
    CPDF_Page pageA, pageB;
    bool hasA = pair.pageA != MNTF_InvalidPage, hasB = pair.pageB != MNTF_InvalidPage;
    if (hasA) {
        pageA = m_inputA.GetPage(static_cast<unsigned>(pair.pageA));
        if (TPDF_HdagTools(pageA).HasTraps()) Send(1, 1566024, pageText, {"0"});
    }
    if (!hasB) {
        m_output.CopyPages(m_inputA, pair.pageA, 1, i, 1, false, true);
    } else {
        pageB = m_inputB.GetPage(static_cast<unsigned>(pair.pageB));
        if (TPDF_HdagTools(pageB).HasTraps()) Send(1, 1566024, pageText, {"1"});
        m_output.CopyPages(m_inputB, pair.pageB, 1, i, 1, false, true);
    }
    CPDF_Page out = m_output.GetPage(static_cast<unsigned>(index));
    GRPH_Rect trim;
    // A's own trim box wins even though the page itself was copied from B. B's is the fallback,
    // and when neither page has one the output page is left as it was copied.
    if (hasA && pageA.GetOwnBox("TrimBox", trim))
        out.SetBox("TrimBox", trim);
    else if (hasB && pageB.GetOwnBox("TrimBox", trim))
        out.SetBox("TrimBox", trim);

    // Stays -1 when no page screen was taken over, and then no counter is set and no message about
    // the source is sent. Otherwise 0 stands for A and 1 for B.
    std::int32_t source = -1;
    ChoosePageScreen(hasA ? &pageA : nullptr, hasB ? &pageB : nullptr, out, source);
    if (source >= 0) counters.Set(kPageScreenSource, GNRC_Atom(source));

    if (hasA && hasB) {
        // The two pages must agree in size and in the way up they are shown:
        // the merged page keeps one rotation, so a pair turned differently
        // would show one input the wrong way.
        const bool sameBox = MNTF_SameMediaBox(pageA.GetMediaBox(), pageB.GetMediaBox());
        if (!sameBox || pageA.GetRotate() != pageB.GetRotate()) {
            // The page is named by its group in input A, counted from 1, and not by the pair's
            // index. The codes lie in the 1566xxx range, so MergePair lets the exception through
            // without adding the damage text.
            PDFU_PageScan scan(m_inputA);
            std::string printed = std::to_string(scan.FindGroup(pair.pageA) + 1);
            MNTF_Exception e = sameBox ? MNTF_Exception(1566505, "Pages have different rotations", __FILE__, __LINE__)
                                       : MNTF_Exception(1566503, "Pages have different media boxes", __FILE__, __LINE__);
            e.SetParameter(0, printed);
            throw e;
        }
        // Scratch pages in the output document. The parsers below write the numbered content of
        // each input into them, and WriteLayers reads it back from there, so the input pages
        // themselves are not changed. They are new dictionaries, so the VORN_Tools entry has to be
        // carried over separately; WriteLayers asks the scratch page of B for its trap and screen
        // information.
        CPDF_Page da = MNTF_NewPageDict(pageA.GetMediaBox(), m_output);
        CPDF_Page db = MNTF_NewPageDict(pageB.GetMediaBox(), m_output);
        if (pageA.GetObject().Known("VORN_Tools"))
            da.GetObject().PutKey("VORN_Tools", m_output.Copy(pageA.GetObject().Get("VORN_Tools"), 1));
        if (pageB.GetObject().Known("VORN_Tools"))
            db.GetObject().PutKey("VORN_Tools", m_output.Copy(pageB.GetObject().Get("VORN_Tools"), 1));
        // Filled by the call in the next line and needed after it whatever the call returns: the
        // comparators of the matching, the writing and the annotation check are all built with
        // this list.
        std::vector<std::string> colorants;
        if (MNTF_PagesPrintDifferentInks(pageA, pageB, colorants)) Send(1, 1566023, pageText);
        SetProgressRange(d0, mid);
        WatchStreams(pageA);
        WatchStreams(pageB);
        std::vector<std::int32_t> mapA, mapB, kinds;
        MERG_MatchRunList runs;
        {
            MNTF_ObjectIDElementParser parserA(pageA, pageText, m_context, pageB, m_encoding.filter,
                                               m_encoding.filterParms, m_encoding.streamDict, da);
            MNTF_ObjectIDElementParser parserB(pageB, pageText, m_context, pageA, m_encoding.filter,
                                               m_encoding.filterParms, m_encoding.streamDict, db);
            // Has to be switched on before the first Next, since the problems turn up while the
            // content is read. They are fetched only after both parsers have run to their end,
            // because MatchElements may stop reading early.
            parserA.CollectReadProblems();
            parserB.CollectReadProblems();
            MatchElements(colorants, parserA, parserB, mapA, mapB, kinds, runs);
            // Drain both so that the scratch pages are complete.
            while (parserA.Next()) {
            }
            while (parserB.Next()) {
            }
            m_unreadA.insert(m_unreadA.end(), parserA.ReadProblems().begin(), parserA.ReadProblems().end());
            m_unreadB.insert(m_unreadB.end(), parserB.ReadProblems().begin(), parserB.ReadProblems().end());
        }
        ReportProgress(mid);
        WriteLayers(mid, d1, colorants, da, db, m_names.keepUniqueA, m_output, mapA, mapB, kinds, runs, out, counters);
        if (!MNTF_SamePrintedAnnotations(pageA, pageB, MERG_ElementComparator(colorants, m_names.settings),
                                         m_context)) {
            // Annotations are not compared object by object: the page says
            // that the versions print different ones, and each version's
            // go onto the layers of its own objects.
            Send(1, MNTF_kPrintedAnnotationsDiffer, pageText);
            const MNTF_MergeLayers layers(m_output);
            const MNTF_AnnotationMarks marks{
                layers.MembershipMarks(m_names.keepUniqueA ? DrawOutputA : DrawDiscardA, false, out),
                layers.MembershipMarks(DrawOutputB, false, out)};
            // The annotations need object numbers that nothing on the page uses yet. The start
            // lies above every position in the maps, and also above the inputs' own numbers
            // through the map sizes, since B's copies of elements that differ only in overprint
            // keep those. With maps {0, 1, 2, 4} and {0, 1, 3} the sizes give 4, the position 4
            // raises it to 5, and numbering starts at 5.
            std::int32_t nextId = 1;
            for (const std::vector<std::int32_t>* map : {&mapA, &mapB}) {
                nextId = std::max(nextId, static_cast<std::int32_t>(map->size()));
                for (std::int32_t q : *map) nextId = std::max(nextId, q + 1);
            }
            MNTF_PlacePrintedAnnotations(pageA, pageB, out, marks, nextId, m_encoding);
        }
        return;
    }

    // From here on exactly one page is present. Objects of B always go to an output layer, while
    // those of A do so only when unique content of A is kept; otherwise they are put on the
    // discard layer and their traps are counted as discarded.
    bool isA = hasA;
    const char* objectsKey = isA ? kObjectsA : kObjectsB;
    const char* screenedKey = isA ? kScreenedA : kScreenedB;
    const char* trapsKey = isA ? (m_names.keepUniqueA ? kTrapsOutput : kTrapsDiscarded) : kTrapsOutput;
    int drawType = isA ? (m_names.keepUniqueA ? DrawOutputA : DrawDiscardA) : DrawOutputB;
    CPDF_Page present = isA ? pageA : pageB;
    SetProgressRange(d0, mid);
    WatchStreams(present);
    WatchDocument(m_output);
    {
        // There is nothing to match, so the numbered content goes straight into the output page
        // instead of a scratch page. The parser must be run to its end, because MergeSinglePage
        // then reads that same page.
        MNTF_ObjectIDElementParser parser(present, pageText, m_context, CPDF_Page(), m_encoding.filter,
                                          m_encoding.filterParms, m_encoding.streamDict, out);
        parser.CollectReadProblems();
        while (parser.Next()) {
        }
        std::vector<std::string>& unread = isA ? m_unreadA : m_unreadB;
        unread.insert(unread.end(), parser.ReadProblems().begin(), parser.ReadProblems().end());
    }
    MNTF_MergeLayers layers(m_output);
    CPDF_MarksList objectMarks = layers.MembershipMarks(drawType, false);
    CPDF_MarksList trapMarks = layers.MembershipMarks(drawType, true);
    std::int32_t objects = 0, traps = 0, screened = 0;
    MergeSinglePage(d0, d1, out, objectMarks, trapMarks, objects, traps, screened);
    counters.Set(objectsKey, GNRC_Atom(objects));
    counters.Set(screenedKey, GNRC_Atom(screened));
    counters.Set(trapsKey, GNRC_Atom(traps));
}

// Puts the layer marks on a page whose objects are numbered already. The page is both read and
// written: the parser walks it while the writer takes the marked elements, and Close ends the
// writing. Elements that are neither numbered nor traps are written unchanged.
void MNTF_CreateMergeLayersOp::MergeSinglePage(double from, double to, CPDF_Page& page,
                                               const CPDF_MarksList& objectMarks, const CPDF_MarksList& trapMarks,
                                               std::int32_t& objects, std::int32_t& traps, std::int32_t& screened) {
    MNTF_MergeElementParser parser(page, m_context);
    MERG_RegroupingWriter writer(page, false, m_encoding.filter, m_encoding.filterParms, m_encoding.streamDict, 2047);
    SetProgressRange(from, to);
    WatchStreams(page);
    WatchDocument(m_output);
    objects = traps = screened = 0;
    std::set<std::string> trapNames;
    while (parser.Next()) {
        CPDE_Element e = parser.Current();
        int kind = 0;
        if (TPDF_GetObjectID(e, &kind) != 0) {
            e.PrependMarks(objectMarks);
            // Elements of mark kind 1 go onto the layer like the others but are left out of the
            // object and screen counts. WriteLayers counts by the same rule, so the figures of
            // single and paired pages agree.
            if (kind != 1) {
                ++objects;
                if (HasScreenName(e)) ++screened;
            }
        } else if (TPDF_IsTrapElement(e)) {
            e.PrependMarks(trapMarks);
            ++traps;
        }
        writer.Write(e);
    }
    writer.Close();
    ReportProgress(to);
}

// Chooses the page screen and then merges the trap colorants and trapping parameters of both pages
// onto the output page. A null pointer stands for a missing page. `source` is 0 or 1 only when a
// page screen was really taken from A or B.
void MNTF_CreateMergeLayersOp::ChoosePageScreen(const CPDF_Page* pageA, const CPDF_Page* pageB, CPDF_Page& output,
                                                std::int32_t& source) {
    TPDF_PageTrapInfo out(output);
    // The output page is a copy of an input page and may have brought trap info along; it is
    // cleared so that only what is decided below remains.
    out.ClearTrapInfo();
    TPDF_Halftone screens;
    source = -1;
    bool custom = false;
    // If A has screening info, it alone decides the page screen, and B is asked only whether its
    // objects have screens of their own. B's page screen counts only when A is missing or has no
    // screening info.
    if (pageA && TPDF_PageTrapInfo(*pageA).HasScreeningInfo()) {
        const TPDF_PageTrapInfo infoA(*pageA);
        screens = infoA.GetPageScreens();
        custom = infoA.HasObjectScreens();
        if (!screens.IsNull()) source = 0;
        if (!custom && pageB) custom = TPDF_PageTrapInfo(*pageB).HasObjectScreens();
    } else if (pageB && TPDF_PageTrapInfo(*pageB).HasScreeningInfo()) {
        const TPDF_PageTrapInfo infoB(*pageB);
        screens = infoB.GetPageScreens();
        custom = infoB.HasObjectScreens();
        if (!screens.IsNull()) source = 1;
    }
    if (!screens.IsNull() || custom) out.SetScreeningInfo(screens, custom);
    // With SeparationInfo on either page only the screening is set; the colorant lists and the
    // trap info below are skipped.
    if ((pageA && pageA->GetObject().Known("SeparationInfo")) || (pageB && pageB->GetObject().Known("SeparationInfo")))
        return;

    TPDF_ColorantDetails detailsA, detailsB;
    TPDF_TrappingParameters parametersA, parametersB;
    // Both details and parameters are filled whatever the call returns; the result says only
    // whether the page has traps. That is why the colorants can be used below even when tA and tB
    // are false.
    const bool tA = pageA && ReadPageTrapping(*pageA, detailsA, parametersA);
    const bool tB = pageB && ReadPageTrapping(*pageB, detailsB, parametersB);
    // An ink whose tint transform cannot give its look is left out of the
    // page's colorants: said with the page's damage, with why.
    if (pageA) NoteInksLeftOut(*pageA, detailsA, m_unreadA);
    if (pageB) NoteInksLeftOut(*pageB, detailsB, m_unreadB);
    GLOB_Object page = output.GetObject();
    MNTF_WriteNameList(pageA ? detailsA.GetColorantNames() : std::vector<std::string>(), MNTF_kPageAColorantsKey,
                       page);
    MNTF_WriteNameList(pageB ? detailsB.GetColorantNames() : std::vector<std::string>(), MNTF_kPageBColorantsKey,
                       page);

    // The primary side's settings win; the other side only adds colorants.
    const bool primaryA = pageA && (tA || !tB || !pageB);
    // Copied into the output document first, because MergeColorants adds to them and the inputs
    // must stay as they are.
    TPDF_ColorantDetails primaryDetails(m_output.Copy((primaryA ? detailsA : detailsB).GetObject(), 1));
    TPDF_TrappingParameters primaryParameters(m_output.Copy((primaryA ? parametersA : parametersB).GetObject(), 1));
    const bool hasSecondary = primaryA ? pageB != nullptr : pageA != nullptr;
    std::vector<std::string> merged = primaryDetails.ReadColorants();
    if (hasSecondary) {
        const TPDF_ColorantDetails& secondaryDetails = primaryA ? detailsB : detailsA;
        const TPDF_TrappingParameters& secondaryParameters = primaryA ? parametersB : parametersA;
        MergeColorants(secondaryDetails, secondaryParameters, primaryDetails, primaryParameters, merged);
    }
    primaryDetails.WriteColorants(merged);
    GLOB_Doc doc = m_output;
    // The parameters are stored under TRAPPARAMS here even when ReadPageTrapping took them from
    // JTPPARAMS.
    TPDF_TrappingInfo trapping(TPDF_Keys::TRAPPARAMS, primaryParameters, primaryDetails, &doc);
    MNTF_WriteHdagColorants(trapping, output);
    if (tA || tB) {
        out.SetTrapInfo(trapping);
        // The trap layers of the merged page hold traps.
        out.GetOrCreateToolsDict().PutBoolean(TPDF_Keys::HasTraps, true);
    } else {
        out.RemoveTrapInfo();
    }
    // Hdag traps that came along with the copied page are removed at the end; MergePairContent has
    // already sent a message for each input that has them.
    TPDF_HdagTools hdag(output);
    if (hdag.HasTraps()) hdag.RemoveTraps();
}

// Adds to the primary side the colorants that only the secondary side has, with their zone details
// and colorant entries. A name the primary side already has keeps its settings there and serves
// only to fix the place of the others.
void MNTF_CreateMergeLayersOp::MergeColorants(const TPDF_ColorantDetails& secondaryDetails,
                                              const TPDF_TrappingParameters& secondaryParameters,
                                              TPDF_ColorantDetails& primaryDetails,
                                              TPDF_TrappingParameters& primaryParameters,
                                              std::vector<std::string>& names) {
    TPDF_TrappingParameters::ZoneDetailList zones;
    secondaryParameters.GetColorantZoneDetails(zones);
    const std::vector<std::string> secondary = secondaryDetails.ReadColorants();
    // Walking the secondary list backwards, each name already present pulls
    // the insertion point before it, so a secondary-only colorant lands just
    // before the next colorant that follows it in the secondary order.
    std::size_t point = names.size();
    // With names C, M, K and the secondary order C, Spot, K, the walk meets K first and sets the
    // point to 2, puts Spot there, and gives C, M, Spot, K. Several new names in a row are
    // inserted at the same point, and since the walk goes backwards they keep their secondary
    // order. A repeated name is found in the list the second time and not inserted again.
    for (auto it = secondary.rbegin(); it != secondary.rend(); ++it) {
        const std::string& name = *it;
        auto at = std::find(names.begin(), names.end(), name);
        if (at != names.end()) {
            point = std::min(point, static_cast<std::size_t>(at - names.begin()));
            continue;
        }
        names.insert(names.begin() + static_cast<std::ptrdiff_t>(point), name);
        // The detail is rebuilt with the step limit and colour scaling of the secondary parameters
        // it was read with, not those of the primary side it moves to. Entries that are no
        // dictionary are passed over.
        for (const auto& zone : zones)
            if (zone.first == name && zone.second.GetType() == GLOB_TypeDict)
                primaryParameters.SetColorantZoneDetail(name, TPDF_ColorantZoneDetail(zone.second, secondaryParameters.GetStepLimit(),
                                                                          secondaryParameters.GetTrapColorScaling()));
        if (secondaryDetails.HasColorant(name)) primaryDetails.AddColorant(secondaryDetails.GetColorant(name));
    }
}

// Needs the colorants already read by ReadPageTrapping: an ink without a usable tint transform is
// reported only if it is missing there. The text goes into the list that MergePair reports for
// this input.
void MNTF_CreateMergeLayersOp::NoteInksLeftOut(const CPDF_Page& page, const TPDF_ColorantDetails& colorants,
                                              std::vector<std::string>& problems) {
    for (const auto& [ink, why] : MNTF_InksWithoutTintTransform(page))
        if (!colorants.HasColorant(ink)) problems.push_back("ink " + ink + " left out of the trap colorants: " + why);
}

// Fills both results in either case and returns whether the page has traps, which is not the same
// as having trap info. Stored info is preferred, with TRAPPARAMS before JTPPARAMS and default
// parameters if it has neither; without stored info the colorants are worked out from the page.
bool MNTF_CreateMergeLayersOp::ReadPageTrapping(const CPDF_Page& page, TPDF_ColorantDetails& colorants,
                                                TPDF_TrappingParameters& parameters) {
    const TPDF_PageTrapInfo view(page);
    if (view.HasTrapInfo()) {
        const TPDF_TrappingInfo info = view.GetTrapInfo();
        colorants = info.GetColorantDetails();
        if (info.HasTrappingParameters(TPDF_Keys::TRAPPARAMS))
            parameters = info.GetTrappingParameters(TPDF_Keys::TRAPPARAMS);
        else if (info.HasTrappingParameters(TPDF_Keys::JTPPARAMS))
            parameters = info.GetTrappingParameters(TPDF_Keys::JTPPARAMS);
        else
            parameters = TPDF_TrappingParameters();
    } else {
        parameters = TPDF_TrappingParameters();
        colorants = TPDF_GetTrapParams(page, parameters).GetColorantDetails();
    }
    return view.HasTraps();
}

void MNTF_CreateMergeLayersOp::ReportPageCounts(const std::string& pageText, std::int32_t keepUniqueA,
                                                const GNRC_AtomDict& c) {
    auto get = [&c](const char* key) { return c.GetInt(key, 0); };
    auto count = [](int n) { return std::to_string(n); };
    // Traps do not count here, so a page with traps but no objects still gets this message.
    if (get(kObjectsA) + get(kObjectsB) + get(kObjectsCommon) == 0) Send(1, 1566014, pageText);
    int source = c.GetInt(kPageScreenSource, -1);
    if (source >= 0) Send(2, 1566025, pageText, {count(source)});
    // Unique objects of A have two codes, one for kept and one for discarded; those of B are
    // always output and share the code for kept ones. The last parameter names the input, "0" for
    // A.
    if (get(kObjectsA) > 0) Send(2, keepUniqueA ? 1566015 : 1566016, pageText, {count(get(kObjectsA)), "0"});
    if (get(kScreenedA) > 0) Send(2, keepUniqueA ? 1566026 : 1566027, pageText, {count(get(kScreenedA)), "0"});
    if (get(kObjectsB) > 0) Send(2, 1566015, pageText, {count(get(kObjectsB)), "1"});
    if (get(kScreenedB) > 0) Send(2, 1566026, pageText, {count(get(kScreenedB)), "1"});
    if (get(kObjectsCommon) > 0) Send(2, 1566017, pageText, {count(get(kObjectsCommon))});
    if (get(kScreenedCommon) > 0) Send(2, 1566028, pageText, {count(get(kScreenedCommon))});
    if (get(kScreenedDiscarded) > 0) Send(2, 1566029, pageText, {count(get(kScreenedDiscarded))});
    if (get(kOverprintDiffs) > 0) Send(2, 1566018, pageText, {count(get(kOverprintDiffs))});
    if (get(kTrapsOutput) > 0) Send(2, 1566019, pageText, {count(get(kTrapsOutput))});
    if (get(kTrapsDiscarded) > 0) Send(2, 1566020, pageText, {count(get(kTrapsDiscarded))});
}

// Lines up the numbered objects of both pages. On return, map[object number] is the object's
// position on the merged page, kinds[position] tells how it matched, and `runs` gives WriteLayers
// the order in which to draw from the two sides. First the common beginning is paired directly; if
// both sides go on after that, the rest is matched by element ids and a longest common
// subsequence.
void MNTF_CreateMergeLayersOp::MatchElements(const std::vector<std::string>& colorants,
                                             MNTF_ObjectIDElementParser& parserA, MNTF_ObjectIDElementParser& parserB,
                                             std::vector<std::int32_t>& mapA, std::vector<std::int32_t>& mapB,
                                             std::vector<std::int32_t>& kinds, MERG_MatchRunList& runs) {
    MERG_ComparatorSettings settings = m_names.settings;
    // Two comparators for one question: a pair that `matching` accepts but `strict` refuses
    // differs in overprint only. Without ignoreOverprint the strict check is skipped, as such a
    // pair would not have matched at all.
    MERG_ComparatorSettings strictSettings = settings;
    strictSettings.ignoreOverprint = 0;
    MERG_ElementComparator strict(colorants, strictSettings), matching(colorants, settings);
    // Object numbers and positions start at 1, so index 0 of each list is a placeholder. After
    // each element is placed the size of `kinds` equals the next free position, which is why each
    // new position must push exactly one kind.
    mapA.assign(1, 0);
    mapB.assign(1, 0);
    kinds.assign(1, MatchCommon);
    runs.Clear();
    std::int32_t p = 1;

    bool moreA = parserA.Next(), moreB = parserB.Next();
    while (moreA && moreB) {
        CPDE_Element a = parserA.Current(), b = parserB.Current();
        if (matching.Compare(a, b) != 0) break;
        int kind = MatchCommon;
        if (settings.ignoreOverprint && strict.Compare(a, b) != 0) kind = MatchCommonOverprint;
        kinds.push_back(kind);
        // A common pair gets a run for A only, because A's copy stands for both and WriteLayers
        // skips B's. With an overprint difference both copies are written, so B gets a run as
        // well.
        runs.Append(MERG_MatchRun(kSideA, p, p));
        if (kind == MatchCommonOverprint) runs.Append(MERG_MatchRun(kSideB, p, p));
        mapA.push_back(p);
        mapB.push_back(p);
        ++p;
        moreA = parserA.Next();
        moreB = parserB.Next();
    }

    std::int32_t position = p;
    // The remaining elements of one side get the next positions, unique.
    auto placeUnique = [&](std::vector<std::int32_t>& map, std::int32_t first, std::int32_t last) {
        for (std::int32_t n = first; n <= last; ++n) {
            if (static_cast<std::size_t>(n) >= map.size()) map.resize(static_cast<std::size_t>(n) + 1, 0);
            map[static_cast<std::size_t>(n)] = position++;
            kinds.push_back(MatchUnique);
        }
    };

    // At least one side ended within the common beginning, so whatever is left of the other is
    // unique and no further matching is needed.
    if (!moreA || !moreB) {
        auto sizeA = static_cast<std::int32_t>(mapA.size()), sizeB = static_cast<std::int32_t>(mapB.size());
        if (!moreA && !moreB) {
            // These runs start one past the last object number. They hold no object, but make
            // WriteLayers read each page to its end, so that traps after the last object are still
            // handled.
            runs.Append(MERG_MatchRun(kSideA, sizeA, sizeA));
            runs.Append(MERG_MatchRun(kSideB, sizeB, sizeB));
            return;
        }
        int doneSide = moreA ? kSideB : kSideA;
        MNTF_ObjectIDElementParser& other = moreA ? parserA : parserB;
        std::vector<std::int32_t>& otherMap = moreA ? mapA : mapB;
        std::int32_t doneSize = moreA ? sizeB : sizeA;
        runs.Append(MERG_MatchRun(doneSide, doneSize, doneSize));
        std::int32_t first = static_cast<std::int32_t>(otherMap.size());
        std::int32_t n = first;
        // The parser already stands on the first unmatched element, so it has to be placed before
        // Next is called. If two objects matched and B has two more, they get the positions 3 and
        // 4 and B's run goes from 3 to 5.
        do {
            placeUnique(otherMap, n, n);
            ++n;
        } while (other.Next());
        runs.Append(MERG_MatchRun(moreA ? kSideA : kSideB, first, static_cast<std::int32_t>(otherMap.size())));
        return;
    }

    // The rest of A is given its ids before any element of B. An id of B up to distinctA therefore
    // also occurs in A, while a higher one belongs to an element that A does not have.
    MERG_ElementIDGenerator ids(5000, colorants, settings, 0.75);
    std::vector<std::int32_t> idsA;
    do {
        idsA.push_back(ids.IdFor(parserA.Current()));
    } while (parserA.Next());
    const std::int32_t distinctA = ids.Count();
    // The matched beginning plus the rest: with p at 2 and two elements left, the last number of A
    // is 1 + 2 = 3.
    const std::int32_t totalA = p - 1 + static_cast<std::int32_t>(idsA.size());

    std::vector<std::int32_t> sharedIdsB, sharedNumbersB, sharedKindsB;
    std::int32_t numberB = p;
    do {
        CPDE_Element e = parserB.Current();
        std::int32_t id = ids.IdFor(e);
        if (id <= distinctA) {
            int kind = MatchCommon;
            // The overprint is compared with the element the generator holds for the id, because
            // the partner in A is not known until the edit script has been computed.
            if (settings.ignoreOverprint && strict.Compare(ids.ElementAt(id), e) != 0) kind = MatchCommonOverprint;
            std::int32_t objectId = TPDF_GetObjectID(e);
            sharedIdsB.push_back(id);
            // The number in the element's own mark is preferred; the running count is used only
            // when the mark has none.
            sharedNumbersB.push_back(objectId > 0 ? objectId : numberB);
            sharedKindsB.push_back(kind);
        }
        ++numberB;
    } while (parserB.Next());
    const std::int32_t totalB = numberB - 1;
    mapA.resize(static_cast<std::size_t>(totalA) + 1, 0);
    mapB.resize(static_cast<std::size_t>(totalB) + 1, 0);

    // Nothing left is common, so the rest of A takes the next positions and the rest of B those
    // after them.
    if (sharedIdsB.empty()) {
        runs.Append(MERG_MatchRun(kSideA, p, totalA));
        placeUnique(mapA, p, totalA);
        runs.Append(MERG_MatchRun(kSideB, p, totalB));
        placeUnique(mapB, p, totalB);
        return;
    }

    // A sorted copy for the search only; sharedIdsB itself must keep the page order, as the
    // subsequence is computed on it. Taking out elements whose id occurs on one side only keeps
    // the comparison small.
    std::vector<std::int32_t> sortedB = sharedIdsB;
    std::sort(sortedB.begin(), sortedB.end());
    std::vector<std::int32_t> sharedIdsA, sharedNumbersA;
    for (std::size_t j = 0; j < idsA.size(); ++j) {
        if (std::binary_search(sortedB.begin(), sortedB.end(), idsA[j])) {
            sharedIdsA.push_back(idsA[j]);
            sharedNumbersA.push_back(p + static_cast<std::int32_t>(j));
        }
        CheckCancel();
    }

    std::deque<GNRC_LCSEditRun> script;
    GNRC_LongestCommonSubseq::ComputeEditScript(
        static_cast<int>(sharedIdsA.size()), static_cast<int>(sharedIdsB.size()),
        [&](int x, int y) { return sharedIdsA[static_cast<std::size_t>(x)] == sharedIdsB[static_cast<std::size_t>(y)]; },
        script, &GetMonitor());

    // j and k walk the shared lists, while a and b are the next object numbers not placed yet.
    // Every number below a and b already has its position.
    std::size_t j = 0, k = 0;
    std::int32_t a = p, b = p;
    // Places the next matched pair, after first giving positions to the unique elements before it,
    // A's ahead of B's. Example: for A = x, y, z and B = x, w, z the beginning matches x; then y
    // gets position 2, w gets 3 and both z get 4, so mapA is {0, 1, 2, 4} and mapB {0, 1, 3, 4}.
    auto emitPair = [&]() {
        std::int32_t numA = sharedNumbersA[j], numB = sharedNumbersB[k];
        if (a < numA) {
            runs.Append(MERG_MatchRun(kSideA, a, numA - 1));
            placeUnique(mapA, a, numA - 1);
            a = numA;
        }
        if (b < numB) {
            runs.Append(MERG_MatchRun(kSideB, b, numB - 1));
            placeUnique(mapB, b, numB - 1);
            b = numB;
        }
        int kind = sharedKindsB[k];
        kinds.push_back(kind);
        runs.Append(MERG_MatchRun(kSideA, a, a));
        if (kind == MatchCommonOverprint) runs.Append(MERG_MatchRun(kSideB, b, b));
        mapA[static_cast<std::size_t>(a)] = position;
        mapB[static_cast<std::size_t>(b)] = position;
        ++a;
        ++b;
        ++j;
        ++k;
        ++position;
    };
    // The script lists only the shared elements that found no partner in order, such as moved
    // ones; the pairs between two records are emitted before the later one. An element that moved
    // is thus unique on both sides and appears once on each side's layer.
    for (const GNRC_LCSEditRun& record : script) {
        if (record.kind == 1) {
            while (k < static_cast<std::size_t>(record.y)) emitPair();
            for (int n = 0; n < record.length; ++n) {
                std::int32_t numB = sharedNumbersB[k];
                runs.Append(MERG_MatchRun(kSideB, b, numB));
                // Also takes in the elements of B before it that A does not have at all. With b at
                // 4 and the shared number 6, the numbers 4, 5 and 6 become unique and b moves to
                // 7.
                placeUnique(mapB, b, numB);
                b = numB + 1;
                ++k;
            }
        } else {
            while (j < static_cast<std::size_t>(record.x)) emitPair();
            for (int n = 0; n < record.length; ++n) {
                std::int32_t numA = sharedNumbersA[j];
                runs.Append(MERG_MatchRun(kSideA, a, numA));
                placeUnique(mapA, a, numA);
                a = numA + 1;
                ++j;
            }
        }
    }
    while (j < sharedIdsA.size() && k < sharedIdsB.size()) emitPair();
    // The last run goes one past the final number, so it exists even when nothing is left over,
    // and WriteLayers reads the page to its end. placeUnique does nothing when a is already beyond
    // totalA.
    runs.Append(MERG_MatchRun(kSideA, a, totalA + 1));
    placeUnique(mapA, a, totalA);
    runs.Append(MERG_MatchRun(kSideB, b, totalB + 1));
    placeUnique(mapB, b, totalB);
}

// Rewrites the object numbers in a trap's record from those of its input page to positions on the
// merged page. As common objects have one position for both inputs, equal traps of A and B then
// refer to the same numbers and can be recognised as twins. Returns true only if every object of
// the boundary is common; the anchor is mapped but does not affect the result.
bool MNTF_CreateMergeLayersOp::MapTrapBoundary(const std::vector<std::int32_t>& map,
                                               const std::vector<std::int32_t>& kinds, TPDF_TrapRecord& record) {
    bool common = true;
    std::vector<std::int32_t> first, second;
    record.boundary.ToObjects(&first, &second);
    auto mapList = [&](const std::vector<std::int32_t>& ids) {
        std::vector<std::int32_t> out;
        for (std::int32_t n : ids) {
            // A number the map does not cover is dropped from the boundary, while a unique object
            // keeps its new position; both make the result false.
            if (n < 1 || static_cast<std::size_t>(n) >= map.size()) {
                common = false;
                continue;
            }
            std::int32_t q = map[static_cast<std::size_t>(n)];
            if (q < 1 || static_cast<std::size_t>(q) >= kinds.size() || kinds[static_cast<std::size_t>(q)] == MatchUnique)
                common = false;
            out.push_back(q);
        }
        return out;
    };
    std::vector<std::int32_t> mappedFirst = mapList(first), mappedSecond = mapList(second);

    record.boundary.FromObjects(mappedFirst, mappedSecond);
    std::int32_t anchor = record.paintAfter;
    record.paintAfter =
        anchor >= 1 && static_cast<std::size_t>(anchor) < map.size() ? map[static_cast<std::size_t>(anchor)] : 0;
    return common;
}

namespace {

// A trap without an anchor object waits for its twin to the end of the page.
std::int32_t AnchorPosition(const TPDF_TrapRecord& record) {
    return record.paintAfter > 0 ? record.paintAfter : std::numeric_limits<std::int32_t>::max();
}

// A trap of B between common objects, held back until it is known whether A has the same one. The
// name is the tag of its rewritten mark and the anchor the merged position it is painted after.
struct PendingTrap {
    std::string name;
    std::int32_t anchor = 0;
    CPDE_Element element;
};

}  // namespace

// Writes the merged page from the two numbered scratch pages. A first pass over B collects its
// traps on common objects, since A's traps must be compared with them as they come up. The main
// pass then follows the runs, and each parser goes on from where its last run stopped.
void MNTF_CreateMergeLayersOp::WriteLayers(double from, double to, const std::vector<std::string>& colorants,
                                           const CPDF_Page& pageA, const CPDF_Page& pageB, std::int32_t keepUniqueA,
                                           CPDF_Doc& output, const std::vector<std::int32_t>& mapA,
                                           const std::vector<std::int32_t>& mapB,
                                           const std::vector<std::int32_t>& kinds, const MERG_MatchRunList& runs,
                                           CPDF_Page& outputPage, GNRC_AtomDict& counters) {
    std::int32_t objectsA = 0, objectsB = 0, objectsCommon = 0, overprintDiffs = 0;
    std::int32_t screenedA = 0, screenedB = 0, screenedCommon = 0, screenedDiscarded = 0;
    std::deque<PendingTrap> pending;
    auto kindAt = [&kinds](std::int32_t q) {
        return q >= 0 && static_cast<std::size_t>(q) < kinds.size() ? kinds[static_cast<std::size_t>(q)] : MatchUnique;
    };
    auto mapAt = [](const std::vector<std::int32_t>& map, std::int32_t n) {
        return n >= 0 && static_cast<std::size_t>(n) < map.size() ? map[static_cast<std::size_t>(n)] : 0;
    };

    // The extra pass over B is made only if it can find traps or object screens, and then takes a
    // third of the range: from 0.5 to 0.8 the main pass begins at 0.6.
    double mainFrom = from;
    const TPDF_PageTrapInfo infoB(pageB);
    if (infoB.HasTraps() || infoB.HasObjectScreens()) {
        mainFrom = from + std::fabs(to - from) / 3;
        SetProgressRange(from, mainFrom);
        WatchStreams(pageB);
        MNTF_MergeElementParser first(pageB, m_context);
        while (first.Next()) {
            CPDE_Element e = first.Current();
            TPDF_TrapRecord record = TPDF_GetTrapRecord(e);
            if (TPDF_IsTrapElement(e) && (!record.boundary.IsEmpty() || !record.inks.empty())) {
                // Only traps whose objects are all common wait here. One that touches a unique
                // object of B cannot have a twin in A and is written by the main pass.
                if (MapTrapBoundary(mapB, kinds, record)) {
                    CPDF_Mark mark = TPDF_WriteTrapMark(record, e);
                    pending.push_back({mark.Tag(), AnchorPosition(record), e});
                }
                continue;
            }
            int markKind = 0;
            std::int32_t n = TPDF_GetObjectID(e, &markKind);
            // These objects of B are dropped in favour of A's copy and the main pass skips them,
            // so their screens have to be counted here. Those with an overprint difference are
            // left to the main pass and are not counted twice.
            if (n != 0 && markKind != 1 && HasScreenName(e) && kindAt(mapAt(mapB, n)) == MatchCommon)
                ++screenedDiscarded;
        }
    }

    MERG_ComparatorSettings strictSettings = m_names.settings;
    strictSettings.ignoreOverprint = 0;
    MERG_ElementComparator strict(colorants, strictSettings);
    MNTF_MergeLayers layers(output);
    const CPDF_MarksList uniqueA = layers.MembershipMarks(keepUniqueA ? DrawOutputA : DrawDiscardA, false);
    const CPDF_MarksList uniqueB = layers.MembershipMarks(DrawOutputB, false);
    const CPDF_MarksList common = layers.MembershipMarks(DrawOutputCommon, false);
    const CPDF_MarksList commonA = layers.MembershipMarks(DrawOutputCommonA, false);
    const CPDF_MarksList commonB = layers.MembershipMarks(DrawOutputCommonB, false);
    const CPDF_MarksList commonTrap = Concat(TagMark(MNTF_kTrapTagA), layers.MembershipMarks(DrawOutputCommon, true));
    // Traps of A on common objects are output even without a twin in B, because the common objects
    // are A's copies. B's traps without a twin go to the discard layer through pendingTrap.
    const CPDF_MarksList onlyATrap = Concat(TagMark(MNTF_kTrapTagA), layers.MembershipMarks(DrawOutputA, true));
    const CPDF_MarksList uniqueATrap =
        Concat(TagMark(MNTF_kTrapTagA), layers.MembershipMarks(keepUniqueA ? DrawOutputA : DrawDiscardA, true));
    const CPDF_MarksList uniqueBTrap = Concat(TagMark(MNTF_kTrapTagB), layers.MembershipMarks(DrawOutputB, true));
    const CPDF_MarksList pendingTrap = Concat(TagMark(MNTF_kTrapTagB), layers.MembershipMarks(DrawDiscardB, true));
    // Sets of mark names, so that a trap made up of several elements with one name counts once.
    std::set<std::string> outputTraps, discardedTraps;

    MNTF_MergeElementParser parserA(pageA, m_context), parserB(pageB, m_context);
    MERG_RegroupingWriter writer(outputPage, false, m_encoding.filter, m_encoding.filterParms, m_encoding.streamDict,
                                 4095);
    bool moreA = parserA.Next(), moreB = parserB.Next();
    SetProgressRange(mainFrom, to);
    WatchStreams(pageA);
    WatchStreams(pageB);

    // Objects without a screen of their own take the page screen.
    const TPDF_PageTrapInfo outputInfo(outputPage);
    const TPDF_Halftone pageScreen = outputInfo.HasScreeningInfo() ? outputInfo.GetPageScreens() : TPDF_Halftone();
    const bool screenObjects = !pageScreen.IsNull();

    auto writePending = [&](const PendingTrap& t) {
        CPDE_Element e = t.element;
        e.PrependMarks(pendingTrap);
        discardedTraps.insert(t.name);
        writer.Write(e);
    };

    for (std::size_t r = 0; r < runs.Count(); ++r) {
        MERG_MatchRun run = runs.At(r);
        bool sideA = run.side == kSideA;
        MNTF_MergeElementParser& parser = sideA ? parserA : parserB;
        bool& more = sideA ? moreA : moreB;
        const std::vector<std::int32_t>& map = sideA ? mapA : mapB;
        // Starts again for each run, so that the loop is entered whatever the last run ended on.
        // Unnumbered elements set it to 0 and keep the loop going, so a trap stays with the object
        // it follows on its own page.
        std::int32_t lastSeen = 0;
        while (more && lastSeen <= run.last) {
            CPDE_Element e = parser.Current();
            int markKind = 0;
            std::int32_t n = TPDF_GetObjectID(e, &markKind);
            lastSeen = n;
            if (screenObjects && !HasScreenName(e)) TPDF_SetElementScreen(e, pageScreen, false);
            if (n == 0) {
                if (TPDF_IsTrapElement(e)) {
                    TPDF_TrapRecord record = TPDF_GetTrapRecord(e);
                    bool valid = MapTrapBoundary(map, kinds, record);
                    std::string name = TPDF_WriteTrapMark(record, e).Tag();
                    // The trap touches an object that is not common to both, so it goes on the
                    // trap layer of its own side's unique objects and is discarded only for A when
                    // A's unique content is not kept.
                    if (!valid) {
                        bool toOutput = !sideA || keepUniqueA;
                        e.PrependMarks(sideA ? uniqueATrap : uniqueBTrap);
                        (toOutput ? outputTraps : discardedTraps).insert(name);
                        // A trap of B on common objects with a boundary or inks is not written in
                        // this pass; it already waits in `pending`.
                        writer.Write(e);
                    } else if (sideA) {
                        bool twin = false;
                        // A twin needs the same name and an equal element under the strict
                        // comparison. It is taken out of the queue so that the trap is written
                        // once, on the common layer; the loop must end there because erasing
                        // invalidates the iterator. An entry with a later anchor ends the search.
                        for (auto it = pending.begin(); it != pending.end(); ++it) {
                            if (it->name == name && strict.Compare(it->element, e) == 0) {
                                pending.erase(it);
                                twin = true;
                                break;
                            }
                            if (it->anchor > AnchorPosition(record)) break;
                        }
                        e.PrependMarks(twin ? commonTrap : onlyATrap);
                        outputTraps.insert(name);
                        writer.Write(e);
                    }
                } else {
                    writer.Write(e);
                }
                more = parser.Next();
                continue;
            }
            // Passes over elements that no run of this side covers. For B these are the common
            // objects already written from A's page.
            if (n < run.first) {
                if (sideA && markKind != 1) ++objectsCommon;
                more = parser.Next();
                continue;
            }
            // The element is left as the parser's current one, so the next run of this side begins
            // with it.
            if (n > run.last) break;
            std::int32_t q = mapAt(map, n);
            int kind = kindAt(q);
            bool screened = HasScreenName(e);
            // A's copy already carries the position q as its number. B's copy keeps just its own
            // object marks, with its original number, and so does not repeat q.
            if (!sideA && kind == MatchCommonOverprint) {
                CPDF_MarksList kept;
                const CPDF_MarksList& marks = e.Marks();
                for (unsigned m = 0; m < marks.Count(); ++m)
                    if (TPDF_IsObjectMarkName(marks.At(m).Tag())) kept.Append(marks.At(m));
                e.SetMarks(kept);
            } else {
                TPDF_SetObjectMark(TPDF_MakeObjectMarkName(q, markKind), e);
            }
            if (kind == MatchUnique) {
                e.PrependMarks(sideA ? uniqueA : uniqueB);
                if (markKind != 1) {
                    ++(sideA ? objectsA : objectsB);
                    if (screened) ++(sideA ? screenedA : screenedB);
                }
            } else {
                if (kind == MatchCommon) {
                    e.PrependMarks(common);
                } else {
                    e.PrependMarks(sideA ? commonA : commonB);
                    // The pair has a copy on each side, so the overprint difference and the common
                    // object are counted with A's copy only.
                    if (sideA && markKind != 1) ++overprintDiffs;
                }
                if (markKind != 1) {
                    if (sideA) {
                        ++objectsCommon;
                        if (screened) ++screenedCommon;
                    } else if (screened) {
                        ++screenedDiscarded;
                    }
                }
            }
            // A trap must be painted after its anchor and before the next object. One anchored at
            // position 4 stays in the queue while position 4 is written, which gives A's traps
            // after it the chance to match, and goes out just before position 5.
            while (!pending.empty() && pending.front().anchor < q) {
                writePending(pending.front());
                pending.pop_front();
            }
            writer.Write(e);
            more = parser.Next();
        }
    }
    // What remains is anchored at the last object or has no anchor at all; it has to be written
    // before the writer is closed.
    while (!pending.empty()) {
        writePending(pending.front());
        pending.pop_front();
    }
    writer.Close();
    ReportProgress(to);
    // Set even when zero. The trap figures are the numbers of different names, not of elements.
    counters.Set(kObjectsA, GNRC_Atom(objectsA));
    counters.Set(kObjectsB, GNRC_Atom(objectsB));
    counters.Set(kObjectsCommon, GNRC_Atom(objectsCommon));
    counters.Set(kTrapsOutput, GNRC_Atom(static_cast<std::int32_t>(outputTraps.size())));
    counters.Set(kTrapsDiscarded, GNRC_Atom(static_cast<std::int32_t>(discardedTraps.size())));
    counters.Set(kOverprintDiffs, GNRC_Atom(overprintDiffs));
    counters.Set(kScreenedA, GNRC_Atom(screenedA));
    counters.Set(kScreenedB, GNRC_Atom(screenedB));
    counters.Set(kScreenedCommon, GNRC_Atom(screenedCommon));
    counters.Set(kScreenedDiscarded, GNRC_Atom(screenedDiscarded));
}
