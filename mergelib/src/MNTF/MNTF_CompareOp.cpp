#include "MNTF/MNTF_CompareOp.h"

#include <array>
#include <cmath>
#include <deque>
#include <new>

#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_ElementWriter.h"
#include "CPDF/CPDF_Form.h"
#include "CPDF/CPDF_GraphicsState.h"
#include "CPDF/CPDF_ResourcesDict.h"
#include "CPDF/CPDF_SeparationColorSpace.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_String.h"
#include "GLIB/GLIB_UserMessageCallback.h"
#include "GLOB/GLOB_SharedCopies.h"
#include "GNRC/GNRC_CancelCallback.h"
#include "GNRC/GNRC_LongestCommonSubseq.h"
#include "MERG/MERG_ElementComparator.h"
#include "MERG/MERG_ElementHasMarkPredicate.h"
#include "MERG/MERG_ElementIDGenerator.h"
#include "MERG/MERG_OutlineElementProcessor.h"
#include "MERG/MERG_RegroupingWriter.h"
#include "MNTF/MNTF_CompareElementParser.h"
#include "MNTF/MNTF_CreateMergeOutputOp.h"
#include "MNTF/MNTF_DamagedResources.h"
#include "MNTF/MNTF_MergeLayers.h"
#include "MNTF/MNTF_PrintedAnnots.h"
#include "MNTF/MNTF_Utils.h"
#include "TPDF/TPDF_PageTrapInfo.h"

namespace {

// The font exception whose parameter 0 names a font that cannot be found.
constexpr int kFontNotFoundCode = 1170005;
// Media boxes of a pair agree when each corner lies within this distance.
constexpr double kMediaBoxTolerance = 0.015;
// The identifier table of the edit-script search.
constexpr std::uint32_t kTableSize = 5000;
constexpr double kTableLoad = 0.75;

void SendCompareMessage(int severity, int code, const std::wstring& pageText, const std::vector<std::wstring>& more = {}) {
    std::vector<std::wstring> parameters{pageText};
    parameters.insert(parameters.end(), more.begin(), more.end());
    GLIB_SendUserMessage(__FILE__, __LINE__, severity, code, parameters);
}

std::wstring CountText(std::int32_t n) { return MNTF_NumberToText(static_cast<unsigned>(n)); }

bool SameCompareMediaBox(const GRPH_Rect& a, const GRPH_Rect& b) {
    return MERG_WithinTolerance(GRPH_Point(a.x0, a.y0), GRPH_Point(b.x0, b.y0), kMediaBoxTolerance) &&
           MERG_WithinTolerance(GRPH_Point(a.x1, a.y1), GRPH_Point(b.x1, b.y1), kMediaBoxTolerance);
}

bool IsCompareCancel(const GLIB_Exception& e) { return e.GetCode() == GNRC_CancelCallback::kCancelRequestedCode; }

// The identifiers of the parser's elements from its current one to its
// last, in order, as the table's IdFor gives them one at a time. The table
// is far larger than the cache on pages of many elements, and a look-up
// waits on memory for the slots of its hash values: they are asked into the
// cache when the element is parsed, the cache lines after them while the
// next one is parsed, and the element is looked up two elements later.
void IdentifyAll(MERG_ElementIDGenerator& table, MERG_ElementParserBase& parser, std::deque<std::int32_t>& ids) {
    struct Pending {
        CPDE_Element element;
        MERG_HashList hashes;
    };
    constexpr std::size_t kHeld = 3;
    std::array<Pending, kHeld> held;
    std::size_t first = 0, count = 0;
    auto resolve = [&]() {
        Pending& p = held[first];
        ids.push_back(table.IdFor(p.element, p.hashes));
        p.element = CPDE_Element();
        first = (first + 1) % kHeld;
        --count;
    };
    do {
        if (count == kHeld) resolve();
        Pending& p = held[(first + count) % kHeld];
        p.element = parser.Current();
        table.HashOf(p.element, p.hashes);
        table.PrefetchBuckets(p.hashes);
        ++count;
        if (count >= 2) table.PrefetchChains(held[(first + count - 2) % kHeld].hashes);
    } while (parser.Next());
    while (count > 0) resolve();
}

// Adds what a page's parser could not read to a list when it goes, however
// the page's comparison ends.
struct KeepReadProblems {
    const MERG_ElementParserBase& parser;
    std::vector<std::string>& into;
    ~KeepReadProblems() {
        try {
            into.insert(into.end(), parser.ReadProblems().begin(), parser.ReadProblems().end());
        } catch (...) {
            // Memory ran out: the pair's end says so already.
        }
    }
};

}  // namespace

std::wstring MNTF_PageIndexText(unsigned index) { return MNTF_NumberToText(index); }

MNTF_CompareOp::MNTF_CompareOp(const std::wstring& title, const std::wstring& cancelLabel,
                               const MNTF_Encoding& encoding, const FONT_ResourceContext& context,
                               const CPDF_Doc& inputA, const CPDF_Doc& inputB,
                               const std::vector<MNTF_PagePair>& pairs, const MNTF_CompareSettings& settings,
                               const CPDF_Doc& output)
    : GLOB_StreamReadOperation(title, cancelLabel, nullptr, 0.5),
      m_encoding(encoding),
      m_context(context),
      m_inputA(inputA),
      m_inputB(inputB),
      m_pairs(pairs),
      m_settings(settings),
      m_output(output),
      m_highlightColor(1) {
    // A colorant of its own, named after the outline layer, shown in the
    // highlight colour at full tint.
    m_highlightSpace = CPDF_ColorSpace(CPDF_SeparationColorSpace(
        m_output, m_settings.GetOutlineLayerName(), CPDF_ColorSpace::DeviceRGB(), m_settings.GetHighlightColor(), true));
    m_highlightColor.SetComponent(0, 1.0);
}

bool MNTF_CompareOp::Run(void*) {
    // The resources that the pages of the inputs share (fonts above all)
    // are copied into the result once, not once for every page.
    GLOB_SharedCopies shared(m_output);
    try {
        MNTF_CompareMarks marks;
        MNTF_AddCompareLayers(m_settings, m_output, marks.uniqueA, marks.uniqueB, marks.common, marks.outline);
        const std::size_t k = m_pairs.size();
        const double step = k ? 1.0 / static_cast<double>(k) : 1.0;
        for (std::size_t i = 0; i < k; ++i) {
            // A cancel is seen between pages too, not only while page
            // contents are read.
            CheckCancel();
            ComparePair(i, static_cast<double>(i) * step, static_cast<double>(i + 1) * step, marks);
        }
        MNTF_RebuildSeparationInfo(m_inputA, m_inputB, m_pairs, m_output);
        if (m_output.GetPageCount() > 0) MNTF_ShowLayersOnOpen(m_output, true);
        return true;
    } catch (const GLIB_Exception& e) {
        if (IsCompareCancel(e)) return false;
        throw;
    }
}

void MNTF_CompareOp::ComparePair(std::size_t index, double lo, double hi, const MNTF_CompareMarks& marks) {
    const MNTF_PagePair& pair = m_pairs[index];
    const std::wstring pageText = MNTF_PageIndexText(static_cast<unsigned>(index));
    const bool hasA = pair.pageA != MNTF_InvalidPage, hasB = pair.pageB != MNTF_InvalidPage;
    CPDF_Page pageA = hasA ? m_inputA.GetPage(static_cast<unsigned>(pair.pageA)) : CPDF_Page();
    CPDF_Page pageB = hasB ? m_inputB.GetPage(static_cast<unsigned>(pair.pageB)) : CPDF_Page();
    const int rotation = hasB ? pageB.GetRotate() : pageA.GetRotate();
    CPDF_Page output = m_output.GetPageCount() > index
                           ? m_output.GetPage(static_cast<unsigned>(index))
                           : m_output.CreatePage(-1, hasA ? pageA.GetMediaBox() : pageB.GetMediaBox());
    output.SetRotate(rotation);

    if (m_settings.GetIgnoreTraps()) {
        if (hasA && TPDF_PageTrapInfo(pageA).HasTraps()) SendCompareMessage(2, kIgnoredTraps, pageText, {L"0"});
        if (hasB && TPDF_PageTrapInfo(pageB).HasTraps()) SendCompareMessage(2, kIgnoredTraps, pageText, {L"1"});
    }
    // Damaged objects are read as well as possible, which a viewer may draw
    // otherwise, and content that cannot be read ends where it breaks off:
    // the report says so, so that "no difference" is not taken for certain
    // there. What is damaged in the resources is told first, what could not
    // be read once the page is read, before the page's counts.
    m_unreadA.clear();
    m_unreadB.clear();
    if (hasA) m_unreadA = MNTF_DamagedResources(pageA);
    if (hasB) m_unreadB = MNTF_DamagedResources(pageB);
    bool damagedA = !m_unreadA.empty(), damagedB = !m_unreadB.empty();
    auto tellUnread = [&] {
        for (const auto& side : {std::make_pair(&m_unreadA, L"0"), std::make_pair(&m_unreadB, L"1")}) {
            const std::string damaged = MNTF_ProblemsText(*side.first);
            if (!damaged.empty()) SendCompareMessage(1, kDamagedResources, pageText, {side.second, GLIB_ToWide(damaged)});
            side.first->clear();
        }
    };
    tellUnread();

    try {
        std::int32_t nA = 0, nB = 0, nC = 0;
        if (hasA && hasB) {
            // Pages shown turned differently are not compared: the result
            // page keeps one rotation, as with media boxes that differ.
            const bool sameBox = SameCompareMediaBox(pageA.GetMediaBox(), pageB.GetMediaBox());
            if (!sameBox || pageA.GetRotate() != pageB.GetRotate()) {
                SendCompareMessage(0, sameBox ? kDifferentRotations : kDifferentMediaBoxes, pageText);
                tellUnread();
                return;
            }
            if (ComparePagePair(lo, hi, pageText, pageA, pageB, marks, output, nA, nB, nC))
                SendCompareMessage(1, kDifferentInks, pageText);
        } else if (hasA) {
            nA = CompareSinglePage(lo, hi, pageA, marks.uniqueA, marks.outline, output, m_unreadA);
        } else if (hasB) {
            nB = CompareSinglePage(lo, hi, pageB, marks.uniqueB, marks.outline, output, m_unreadB);
        }
        tellUnread();
        ReportPageCounts(pageText, nA, nB, nC);
    } catch (const GLIB_Exception& e) {
        // A font that cannot be found ends this pair only; what was written
        // to its page stays. So does any other object that cannot be read
        // or compared: told as damage of the input where damage was found
        // (of both when none was).
        if (IsCompareCancel(e) || e.GetCode() == 1125002) throw;
        if (e.GetCode() == kFontNotFoundCode) {
            SendCompareMessage(0, kFontNotFound, pageText, {e.GetParameter(0)});
        } else {
            const std::string stopped = "the comparison of the page stopped: " + e.GetDeveloperMessageNarrow();
            damagedA = damagedA || !m_unreadA.empty();
            damagedB = damagedB || !m_unreadB.empty();
            const bool both = damagedA == damagedB;
            if (hasA && (both || damagedA)) m_unreadA.push_back(stopped);
            if (hasB && (both || damagedB)) m_unreadB.push_back(stopped);
        }
    } catch (const std::bad_alloc&) {
        SendCompareMessage(0, kOutOfMemory, pageText);
    }
    tellUnread();
}

void MNTF_CompareOp::MonitorContents(const CPDF_Page& page) {
    GLOB_Object contents = page.GetContents();
    if (!contents.IsNullHandle()) AddStreams(contents);
}

void MNTF_CompareOp::AddOutlineProcessor(MERG_RegroupingWriter& writer, const CPDF_MarksList& unique,
                                         const CPDF_Page& output, OutlineTarget& target) {
    target.stream = GLOB_StreamData(m_encoding.filter, m_encoding.filterParms, 1);
    target.resources = m_output.NewDict(4, true);
    MERG_OutlineElementProcessor outliner(MERG_ElementHasMarkPredicate(unique), m_highlightSpace, m_highlightColor,
                                          output.GetMediaBox(), target.stream, target.resources);
    writer.InsertProcessor(outliner);
}

void MNTF_CompareOp::PlaceOutlineForm(const OutlineTarget& target, const CPDF_MarksList& outline, CPDF_Page& output) {
    GLOB_Object stream = m_output.NewStream(target.stream, GLOB_Object());
    CPDF_Form form(output.GetMediaBox(), GRPH_Matrix(), stream);
    form.SetResources(CPDF_ResourcesDict(target.resources));
    CPDF_ResourcesDict resources = output.GetResources();
    const std::string name = resources.AddXObject(stream, "Fm");
    CPDE_Element element =
        CPDE_Element::MakeFormXObject(name, stream, CPDF_GraphicsState(), outline, resources);
    CPDE_ElementWriter writer(output, 2, GLOB_Object(), GLOB_Object(), GLOB_Object());
    writer.Write(element);
    writer.Close();
}

bool MNTF_CompareOp::ComparePagePair(double lo, double hi, const std::wstring& pageText, const CPDF_Page& pageA,
                                     const CPDF_Page& pageB, const MNTF_CompareMarks& marks, CPDF_Page& output,
                                     std::int32_t& nA, std::int32_t& nB, std::int32_t& nC) {
    const double mid = lo + std::fabs(hi - lo) / 2;
    SetProgressRange(lo, mid);
    MonitorContents(pageA);
    MonitorContents(pageB);
    std::vector<std::string> inks;
    const bool differentInks = MNTF_PagesPrintDifferentInks(pageA, pageB, inks);
    const MERG_ComparatorSettings options = m_settings.GetMatchOptions().ComparatorSettings();
    MERG_ElementComparator comparator(inks, options);
    // Annotations are not compared: that the versions print different ones
    // is said on the page.
    if (!MNTF_SamePrintedAnnotations(pageA, pageB, comparator, m_context))
        SendCompareMessage(1, MNTF_kPrintedAnnotationsDiffer, pageText);

    MNTF_CompareElementParser parserA(pageA, m_context, pageB, m_settings, &m_fontsA);
    MNTF_CompareElementParser parserB(pageB, m_context, pageA, m_settings, &m_fontsB);
    parserA.CollectReadProblems();
    parserB.CollectReadProblems();
    // What could not be read is told however the pair ends (a font that
    // cannot be found ends it too).
    KeepReadProblems keepA{parserA, m_unreadA}, keepB{parserB, m_unreadB};
    MERG_RegroupingWriter writer(output, true, m_encoding.filter, m_encoding.filterParms, m_encoding.streamDict,
                                 CPDE_ElementWriter::kIndexAll);
    const bool outlines = m_settings.GetObjectsOnly();
    OutlineTarget target;
    if (outlines) {
        CPDF_MarksList unique = marks.uniqueA;
        unique.AppendAll(marks.uniqueB);
        AddOutlineProcessor(writer, unique, output, target);
    }

    nA = nB = nC = 0;
    auto write = [&writer](CPDE_Element element, const CPDF_MarksList& layer) {
        element.SetMarks(layer);
        writer.Write(element);
    };
    // Equal elements in order: common, without hashing.
    bool moreA = parserA.Next(), moreB = parserB.Next();
    while (moreA && moreB && comparator.Compare(parserA.Current(), parserB.Current()) == 0) {
        write(parserA.Current(), marks.common);
        ++nC;
        moreA = parserA.Next();
        moreB = parserB.Next();
    }
    if (moreA && moreB) {
        MERG_ElementIDGenerator table(kTableSize, inks, options, kTableLoad);
        std::int32_t uA = 0, uB = 0, common = 0;
        ResolveDifferences(mid, hi, marks, table, parserA, parserB, writer, uA, uB, common);
        nA += uA;
        nB += uB;
        nC += common;
    } else if (moreA) {
        do {
            write(parserA.Current(), marks.uniqueA);
            ++nA;
        } while (parserA.Next());
    } else if (moreB) {
        do {
            write(parserB.Current(), marks.uniqueB);
            ++nB;
        } while (parserB.Next());
    }
    writer.Close();
    if (outlines && (nA != 0 || nB != 0)) PlaceOutlineForm(target, marks.outline, output);
    return differentInks;
}

void MNTF_CompareOp::ResolveDifferences(double lo, double hi, const MNTF_CompareMarks& marks,
                                        MERG_ElementIDGenerator& table, MERG_ElementParserBase& parserA,
                                        MERG_ElementParserBase& parserB, MERG_RegroupingWriter& writer,
                                        std::int32_t& nA, std::int32_t& nB, std::int32_t& nC) {
    // Identifiers: equal elements share one, counted from 1. Lists of
    // blocks: memory on pages of many elements is touched once, where a
    // vector doubling its way up would copy into fresh memory again and again.
    std::deque<std::int32_t> idsA, idsB;
    IdentifyAll(table, parserA, idsA);
    const std::int32_t distinctA = table.Count();
    IdentifyAll(table, parserB, idsB);
    const auto countA = static_cast<std::int32_t>(idsA.size());
    const auto countB = static_cast<std::int32_t>(idsB.size());

    // An element of B is matchable when some element of A equals it (its
    // identifier is one of A's); one of A when its identifier is among those
    // of B's matchable elements. The lists of matchable identifiers are
    // counted first and made at their size.
    std::vector<char> inB(static_cast<std::size_t>(distinctA) + 1, 0);
    std::size_t matchableB = 0;
    for (std::int32_t id : idsB) {
        if (id > distinctA) continue;
        ++matchableB;
        inB[static_cast<std::size_t>(id)] = 1;
    }
    auto isMatchableA = [&](std::int32_t pos) {
        return inB[static_cast<std::size_t>(idsA[static_cast<std::size_t>(pos)])] != 0;
    };
    auto isMatchableB = [&](std::int32_t pos) { return idsB[static_cast<std::size_t>(pos)] <= distinctA; };
    std::vector<std::int32_t> starA, starB;
    starB.reserve(matchableB);
    for (std::int32_t id : idsB)
        if (id <= distinctA) starB.push_back(id);

    // Every element is written as the table holds it under its identifier.
    // A copy is written when that element went out before, so that a text
    // string the writer still holds keeps the layer it was given.
    std::vector<char> written(static_cast<std::size_t>(table.Count()) + 1, 0);
    double progress = lo, step = 0;
    auto write = [&](std::int32_t id, const CPDF_MarksList& layer) {
        char& done = written[static_cast<std::size_t>(id)];
        CPDE_Element element = done ? table.ElementAt(id).Clone() : table.ElementAt(id);
        done = 1;
        element.SetMarks(layer);
        writer.Write(element);
        progress += step;
        GNRC_OperationCore::ReportProgress(progress);
    };

    if (starB.empty()) {
        nA = countA;
        nB = countB;
        nC = 0;
        step = (countA + countB) ? std::fabs(hi - lo) / (countA + countB) : 0;
        ReportProgress(lo);
        for (std::int32_t id : idsA) write(id, marks.uniqueA);
        for (std::int32_t id : idsB) write(id, marks.uniqueB);
        return;
    }
    std::size_t matchableA = 0;
    for (std::int32_t id : idsA)
        if (inB[static_cast<std::size_t>(id)]) ++matchableA;
    starA.reserve(matchableA);
    for (std::int32_t id : idsA) {
        if (inB[static_cast<std::size_t>(id)]) starA.push_back(id);
        CheckCancel();
    }

    std::deque<GNRC_LCSEditRun> script;
    GNRC_LongestCommonSubseq::ComputeEditScript(
        static_cast<int>(starA.size()), static_cast<int>(starB.size()),
        [&](int x, int y) { return starA[static_cast<std::size_t>(x)] == starB[static_cast<std::size_t>(y)]; }, script,
        &GetMonitor());

    std::int32_t deleted = 0, inserted = 0;
    for (const GNRC_LCSEditRun& run : script) (run.kind == 0 ? deleted : inserted) += run.length;
    nA = countA - static_cast<std::int32_t>(starA.size()) + deleted;
    nB = countB - static_cast<std::int32_t>(starB.size()) + inserted;
    nC = countA - nA;
    step = std::fabs(hi - lo) / (nA + nB + nC);
    ReportProgress(lo);

    // Walk A, B and the script together. Positions in A and B, and the
    // number of matchable elements of each already passed.
    std::int32_t posA = 0, posB = 0, passedA = 0, passedB = 0;
    auto flushA = [&]() {
        for (; posA < countA && !isMatchableA(posA); ++posA)
            write(idsA[static_cast<std::size_t>(posA)], marks.uniqueA);
    };
    auto flushB = [&]() {
        for (; posB < countB && !isMatchableB(posB); ++posB)
            write(idsB[static_cast<std::size_t>(posB)], marks.uniqueB);
    };
    auto commonPair = [&]() {
        flushA();
        flushB();
        if (posA < countA) {
            write(idsA[static_cast<std::size_t>(posA++)], marks.common);
            ++passedA;
            if (posB < countB) {
                ++posB;
                ++passedB;
            }
        } else if (posB < countB) {
            // Cannot happen with a consistent script; the element is still
            // written once rather than lost.
            write(idsB[static_cast<std::size_t>(posB++)], marks.uniqueB);
            ++passedB;
        }
    };
    for (const GNRC_LCSEditRun& run : script) {
        if (run.kind == 0) {
            while (passedA < run.x && posA < countA) commonPair();
            for (std::int32_t n = 0; n < run.length && posA < countA; ++n) {
                flushA();
                if (posA < countA) {
                    write(idsA[static_cast<std::size_t>(posA++)], marks.uniqueA);
                    ++passedA;
                }
            }
        } else {
            while (passedB < run.y && posB < countB) commonPair();
            for (std::int32_t n = 0; n < run.length && posB < countB; ++n) {
                flushB();
                if (posB < countB) {
                    write(idsB[static_cast<std::size_t>(posB++)], marks.uniqueB);
                    ++passedB;
                }
            }
        }
    }
    while (posA < countA || posB < countB) commonPair();
}

std::int32_t MNTF_CompareOp::CompareSinglePage(double lo, double hi, const CPDF_Page& page,
                                               const CPDF_MarksList& unique, const CPDF_MarksList& outline,
                                               CPDF_Page& output, std::vector<std::string>& unread) {
    SetProgressRange(lo, hi);
    MonitorContents(page);
    MNTF_CompareElementParser parser(page, m_context, CPDF_Page(), m_settings);
    parser.CollectReadProblems();
    KeepReadProblems keep{parser, unread};
    MERG_RegroupingWriter writer(output, true, m_encoding.filter, m_encoding.filterParms, m_encoding.streamDict,
                                 CPDE_ElementWriter::kIndexAll);
    const bool outlines = m_settings.GetObjectsOnly();
    OutlineTarget target;
    if (outlines) AddOutlineProcessor(writer, unique, output, target);
    std::int32_t count = 0;
    while (parser.Next()) {
        CPDE_Element element = parser.Current();
        element.SetMarks(unique);
        writer.Write(element);
        ++count;
    }
    writer.Close();
    if (outlines) PlaceOutlineForm(target, outline, output);
    return count;
}

void MNTF_CompareOp::ReportPageCounts(const std::wstring& pageText, std::int32_t nA, std::int32_t nB,
                                      std::int32_t nC) {
    if (nA + nB == 0) {
        SendCompareMessage(2, kAllCommon, pageText);
    } else if (nC == 0) {
        SendCompareMessage(2, kAllUnique, pageText);
    } else {
        SendCompareMessage(2, kUniqueCount, pageText, {CountText(nA), L"0"});
        SendCompareMessage(2, kUniqueCount, pageText, {CountText(nB), L"1"});
        SendCompareMessage(2, kCommonCount, pageText, {CountText(nC)});
    }
}
