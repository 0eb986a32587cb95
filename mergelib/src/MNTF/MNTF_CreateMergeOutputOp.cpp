#include "MNTF/MNTF_CreateMergeOutputOp.h"

#include <algorithm>
#include <sstream>

#include "CPDE/CPDE_ElementParser.h"
#include "CPDE/CPDE_ElementWriter.h"
#include "CPDE/CPDE_PaintedColorantProc.h"
#include "CPDE/CPDE_TeeWriter.h"
#include "CPDF/CPDF_Colorant.h"
#include "CPDF/CPDF_SeparationInfo.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_String.h"
#include "GLIB/GLIB_Trace.h"
#include "GLIB/GLIB_UserMessageCallback.h"
#include "GNRC/GNRC_CancelCallback.h"
#include "GNRC/GNRC_ProgressIntervalCallback.h"
#include "MERG/MERG_BlendIDProcessor.h"
#include "MERG/MERG_ElementParserBase.h"
#include "MERG/MERG_MergeOutputProcessor.h"
#include "MERG/MERG_UpdateTrapsProcessor.h"
#include "MNTF/MNTF_CatalogEntries.h"
#include "MNTF/MNTF_MergeLayers.h"
#include "MNTF/MNTF_PagePair.h"
#include "MNTF/MNTF_PrintedAnnots.h"
#include "MNTF/MNTF_Utils.h"
#include "PDFU/PDFU_PageScan.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_ObjectType.h"
#include "GLOB/GLOB_StreamData.h"
#include "GLOB/GLOB_SharedCopies.h"
#include "CPDF/CPDF_ContentParser.h"
#include <memory>
#include "TENG/TENG_DisplayList.h"
#include "TPDF/TPDF_ColorantDetails.h"
#include "TPDF/TPDF_DeleteTrapsProcessor.h"
#include "TPDF/TPDF_EngineSettings.h"
#include "TPDF/TPDF_HdagTools.h"
#include "TPDF/TPDF_MergeTrapsProcessor.h"
#include "TPDF/TPDF_OverprintProcessor.h"
#include "TPDF/TPDF_TrappingParameters.h"
#include "TPDF/TPDF_VerifyObjectsProcessor.h"
#include "TPDF/TPDF_Halftone.h"
#include "TPDF/TPDF_MarkUtils.h"
#include "TPDF/TPDF_PageTrapInfo.h"
#include "TPDF/TPDF_TrappingInfo.h"

namespace {

const char* const kPageScreen = "PageScreen";
const char* const kScreenedObjects = "nScreenedObjects";
const char* const kMergedTraps = "nMergedTraps";
const char* const kRegenErr = "nRegenErr";
const char* const kShapedTraps = "nShapedTraps";
const char* const kOverprints = "nOverprints";
const char* const kAutoTraps = "nAutoTraps";
const char* const kTrapsNotRebuilt = "nTrapsNotRebuilt";
const char* const kNewBordersNotTrapped = "NewBordersNotTrapped";
const char* const kPageNotTrapped = "PageNotTrapped";

bool IsOutputCancel(const GLIB_Exception& e) { return e.GetCode() == GNRC_CancelCallback::kCancelRequestedCode; }

// Writes every element that reaches it into the caller's writer and passes
// it on. In the chain it sees text objects whole, before the merge parser
// hands out their strings one by one.
class OutputWriterProcessor : public CPDE_ElementProcessorBase {
public:
    explicit OutputWriterProcessor(CPDE_ElementWriter* writer) : m_writer(writer) {}
    void ProcessElement(CPDE_Element& element) override {
        CPDE_Element written = element;  // the writer may replace its handle
        m_writer->Write(written);
        PassToNext(element);
    }
    CPDE_ElementProcessorBase* Clone() const override { return new OutputWriterProcessor(m_writer); }

private:
    CPDE_ElementWriter* m_writer;
};

// Reads a merged page through the output filter: only the elements on the
// Output layers come out, without the merge's layer marks. On a page with
// trapping information the elements get their blend identifiers, black
// objects are set to overprint (when new borders are to be trapped) and the
// verify processor renumbers the objects and writes the page's content;
// on other pages the given writer writes it.
class OutputLayerParser : public MERG_ElementParserBase {
public:
    OutputLayerParser(const CPDF_Page& page, const FONT_ResourceContext& context, const CPDF_MarksList& outputMarks,
                      const CPDF_MarksList& mergeMarks, const TENG_TrapParams* overprint,
                      const TPDF_VerifyObjectsProcessor* verify, TPDF_RepairTrapsProcessor* repair,
                      CPDE_ElementWriter* writer)
        : MERG_ElementParserBase(page, context),
          m_filter(outputMarks, mergeMarks),
          m_annotations(std::make_shared<MNTF_KeptAnnotations>()),
          m_overprint(overprint),
          m_verify(verify),
          m_repair(repair),
          m_writer(writer) {}

    std::int32_t Overprinted() const { return m_overprinted; }
    // The annotations whose forms stand on Output, once the page is read.
    const MNTF_KeptAnnotations& KeptAnnotations() const { return *m_annotations; }

protected:
    void Begin(CPDE_ElementParser& parser) override {
        parser.AddProcessor(m_filter);
        // An annotation's form on Output becomes the annotation again, not content.
        parser.AddProcessor(MNTF_PrintedAnnotFilter(m_annotations));
        if (m_writer) parser.AddProcessor(OutputWriterProcessor(m_writer));
        if (!m_verify) return;
        parser.AddProcessor(MERG_BlendIDProcessor());
        if (m_overprint) m_overprintIndex = parser.AddProcessor(TPDF_OverprintProcessor(*m_overprint, false));
        m_verifyIndex = parser.AddProcessor(*m_verify);
    }
    void End(CPDE_ElementParser& parser) override {
        if (m_verifyIndex >= 0 && m_repair) parser.Chain().GetResult(m_repair, m_verifyIndex);
        if (m_overprintIndex >= 0) {
            TPDF_OverprintProcessor::QueryOverprinted query;
            parser.Chain().GetResult(&query, m_overprintIndex);
            m_overprinted = query.count;
        }
    }

private:
    MERG_MergeOutputProcessor m_filter;
    std::shared_ptr<MNTF_KeptAnnotations> m_annotations;
    const TENG_TrapParams* m_overprint;
    const TPDF_VerifyObjectsProcessor* m_verify;
    TPDF_RepairTrapsProcessor* m_repair;
    CPDE_ElementWriter* m_writer;
    int m_overprintIndex = -1;
    int m_verifyIndex = -1;
    std::int32_t m_overprinted = 0;
};

// Re-reads an output page: blend identifiers, the repair of trap marks after
// the renumbering, the traps brought to the output's ink order with their
// records collected; the tee writer rewrites the page.
class TrapRecordParser : public CPDE_ElementParser {
public:
    TrapRecordParser(const CPDF_Page& page, const FONT_ResourceContext& context, TPDF_RepairTrapsProcessor* repair,
                     const MERG_UpdateTrapsProcessor& update, const CPDE_TeeWriter& tee)
        : CPDE_ElementParser(page, CPDF_ContentParser::kAll, &context) {
        AddProcessor(MERG_BlendIDProcessor());
        if (repair && repair->NeedsRepair()) AddProcessor(*repair);
        AddProcessor(update);
        AddProcessor(tee);
    }
};

// Keeps a copy of every element the engine writes, and passes it on.
class OutputTrapCollector : public CPDE_ElementProcessorBase {
public:
    explicit OutputTrapCollector(std::shared_ptr<std::vector<CPDE_Element>> into) : m_into(std::move(into)) {}
    void ProcessElement(CPDE_Element& element) override {
        m_into->push_back(element.Clone());
        PassToNext(element);
    }
    CPDE_ElementProcessorBase* Clone() const override { return new OutputTrapCollector(m_into); }

private:
    std::shared_ptr<std::vector<CPDE_Element>> m_into;
};

bool IsEngineUnavailable(const GLIB_Exception& e) { return e.GetCode() == 1227001; }
// The trap engine refuses a page whose colours would need colour matching.
bool IsColorMatchingNeeded(const GLIB_Exception& e) { return e.GetCode() == 1227002; }

void SendPageMessage(int severity, int code, const std::string& pageText, const std::wstring& value) {
    std::vector<std::wstring> parameters{GLIB_ToWide(pageText), value};
    GLIB_SendUserMessage(__FILE__, __LINE__, severity, code, parameters);
}

}  // namespace

std::wstring MNTF_NumberToText(unsigned value) {
    std::wostringstream s;
    s << value;
    return s.str();
}

std::wstring MNTF_StringToText(const std::string& text) { return GLIB_ToWide(text); }

bool MNTF_PageHasTrapInfo(const CPDF_Page& page) {
    if (page.GetObject().Known("SeparationInfo")) return false;
    return TPDF_PageTrapInfo(page).HasTrapInfo();
}

void MNTF_RebuildColorantDetails(const std::vector<std::string>& paintedInks, const CPDF_Page& merged,
                                 TPDF_TrappingInfo& trapping) {
    const TPDF_ColorantDetails old = trapping.GetColorantDetails();
    std::vector<std::string> order = old.ReadColorants();
    // The new details are built in the scratch document: the trapping
    // information takes a copy of them when they differ from the old ones,
    // and a document keeps every object made in it until it closes.
    GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
    TPDF_ColorantDetails fresh(&scratch);
    bool haveFallback = false;
    TPDF_ColorantDetails fallback;
    for (const std::string& ink : paintedInks) {
        if (old.HasColorant(ink)) {
            fresh.AddColorant(old.GetColorant(ink));
            continue;
        }
        if (!haveFallback) {
            // The inks painted by images alone are described by the images'
            // own colour spaces.
            fallback = TPDF_ColorantDetails(merged, nullptr, true);
            haveFallback = true;
        }
        // An ink whose tint transform cannot give its look has no colorant
        // on the page either (the merge said so): it stays undescribed.
        if (!fallback.HasColorant(ink)) continue;
        fresh.AddColorant(fallback.GetColorant(ink));
        if (std::find(order.begin(), order.end(), ink) != order.end()) continue;
        int k = 0;
        if (CPDF_Colorant::GetProcessIndex(ink, k)) {
            std::size_t at = 0;
            int index = 0;
            while (at < order.size() && at < static_cast<std::size_t>(k) &&
                   CPDF_Colorant::GetProcessIndex(order[at], index) && index <= k)
                ++at;
            order.insert(order.begin() + static_cast<std::ptrdiff_t>(at), ink);
        } else {
            order.push_back(ink);
        }
    }
    order.erase(std::remove_if(order.begin(), order.end(),
                               [&](const std::string& n) {
                                   return !std::binary_search(paintedInks.begin(), paintedInks.end(), n);
                               }),
                order.end());
    fresh.WriteColorants(order);
    // Details that come out as the page has them stay as they are (the
    // page copy brought them along).
    if (!MNTF_IsSameForm(old.GetObject(), fresh.GetObject())) trapping.SetColorantDetails(fresh);
}

MNTF_CreateMergeOutputOp::MNTF_CreateMergeOutputOp(const std::wstring& title, const std::wstring& cancelLabel,
                                                   const MNTF_Encoding& encoding, const FONT_ResourceContext& context,
                                                   const CPDF_Doc& mergedDoc, bool adjustTraps, bool trapNewBorders,
                                                   const CPDF_Doc& outputDoc)
    : GLOB_StreamReadOperation(title, cancelLabel, nullptr, 0.5),
      m_encoding(encoding),
      m_context(context),
      m_mergedDoc(mergedDoc),
      m_adjustTraps(adjustTraps),
      m_trapNewBorders(trapNewBorders),
      m_outputDoc(outputDoc) {}

void MNTF_CreateMergeOutputOp::WatchStreams(const CPDF_Page& page) {
    GLOB_Object contents = page.GetContents();
    if (!contents.IsNullHandle()) AddStreams(contents);
}

bool MNTF_CreateMergeOutputOp::Run(void*) {
    // What the merged pages share is copied into the output once.
    GLOB_SharedCopies shared(m_outputDoc);
    m_copiedPages.clear();
    try {
        const unsigned pages = m_mergedDoc.GetPageCount();
        const double step = pages ? 1.0 / static_cast<double>(pages) : 1.0;
        if (m_mergedDoc.HasOCProperties()) m_outputDoc.CopyOCProperties(m_mergedDoc);
        PDFU_PageScan scan;
        scan.Scan(m_mergedDoc);
        std::int32_t g = 0;
        auto range = [&](std::int32_t at) { return std::make_pair(at * step, (at + 1) * step); };
        for (std::size_t group = 0; group < scan.groups.size(); ++group) {
            const std::vector<std::int32_t>& indices = scan.groups[group];
            if (scan.kinds[group] != PDFU_PageScan::kSeparationSet) {
                for (std::int32_t index : indices) {
                    auto [from, to] = range(g);
                    OutputPage(from, to, index, g, nullptr);
                    ++g;
                }
                continue;
            }
            const std::int32_t first = g;
            std::vector<std::string> colorants;
            std::vector<GLOB_Object> spaces;
            for (std::int32_t index : indices) {
                GLOB_Object info = m_mergedDoc.GetPage(static_cast<unsigned>(index)).GetObject().Get("SeparationInfo");
                CPDF_SeparationInfo sep(info);
                colorants.push_back(sep.GetDeviceColorant());
                spaces.push_back(info.Get("ColorSpace"));
            }
            const std::size_t n = indices.size();
            for (std::size_t i = 0; i < n; ++i) {
                bool inserted = false;
                auto [from, to] = range(g);
                const bool paints = OutputPage(from, to, indices[i], g, &inserted);
                if (paints || n == 1) {
                    ++g;
                    continue;
                }
                const auto at = static_cast<std::ptrdiff_t>(g - first);
                colorants.erase(colorants.begin() + at);
                spaces.erase(spaces.begin() + at);
                if (inserted) {
                    m_outputDoc.DeletePages(g, g);
                    m_copiedPages.pop_back();
                }
            }
            const std::int32_t kept = g - first;
            GLOB_Object array = m_outputDoc.NewArray(kept);
            for (std::int32_t j = 0; j < kept; ++j)
                array.Insert(j, m_outputDoc.GetPage(static_cast<unsigned>(first + j)).GetObject());
            for (std::int32_t j = 0; j < kept; ++j) {
                GLOB_Object dict = m_outputDoc.NewDict(3, true);
                dict.PutKey("Pages", array);
                dict.PutName("DeviceColorant", colorants[static_cast<std::size_t>(j)]);
                const GLOB_Object& space = spaces[static_cast<std::size_t>(j)];
                if (!space.IsNullHandle() && space.GetType() != GLOB_TypeNull)
                    dict.PutKey("ColorSpace", m_outputDoc.Copy(space, 1));
                m_outputDoc.GetPage(static_cast<unsigned>(first + j)).GetObject().PutKey("SeparationInfo", dict);
            }
        }
        const auto count = static_cast<std::int32_t>(m_outputDoc.GetPageCount());
        if (count > g) m_outputDoc.DeletePages(g, count - 1);
        // What goes to press keeps the job's output intents, and its form
        // the fields of the widgets on its pages.
        MNTF_CopyOutputIntents(m_mergedDoc, m_outputDoc);
        MNTF_CopyAcroForm(m_mergedDoc, m_outputDoc, m_copiedPages);
        MNTF_MergeLayers(m_outputDoc).Finish();
        MNTF_ShowLayersOnOpen(m_outputDoc, false);
        return true;
    } catch (const GLIB_Exception& e) {
        if (IsOutputCancel(e)) return false;
        throw;
    }
}

bool MNTF_CreateMergeOutputOp::OutputPage(double from, double to, std::int32_t index, std::int32_t position,
                                          bool* inserted) {
    const unsigned before = m_outputDoc.GetPageCount();
    // A page with trapping information gets new resources and new content
    // (FilterOutputLayers): the merged page's are not copied for it.
    const bool withContents = !MNTF_PageHasTrapInfo(m_mergedDoc.GetPage(static_cast<unsigned>(index)));
    m_outputDoc.CopyPages(m_mergedDoc, index, 1, position, 1, false, withContents);
    if (inserted) *inserted = before < m_outputDoc.GetPageCount();
    m_copiedPages.emplace_back(static_cast<unsigned>(index), static_cast<unsigned>(position));
    GNRC_AtomDict counters;
    CPDF_Page merged = m_mergedDoc.GetPage(static_cast<unsigned>(index));
    CPDF_Page output = m_outputDoc.GetPage(static_cast<unsigned>(position));
    const bool paints = ProcessPage(from, to, merged, output, counters);
    ReportPageCounts(std::to_string(position), counters);
    return paints;
}

bool MNTF_CreateMergeOutputOp::ProcessPage(double from, double to, const CPDF_Page& merged, CPDF_Page& output,
                                           GNRC_AtomDict& counters) {
    const bool hasTrapInfo = MNTF_PageHasTrapInfo(output);
    const int steps = hasTrapInfo ? 2 + (m_adjustTraps ? 1 : 0) + (m_trapNewBorders ? 1 : 0) : 1;
    const double width = std::abs(to - from) / steps;
    double at = from;
    auto next = [&]() {
        const double start = at;
        at += width;
        return std::make_pair(start, at);
    };

    // The steps on a page with trapping information each write the page's
    // content anew, and the next step reads it back: they write it
    // uncompressed, and what the last one wrote is compressed once at the end.
    m_deferEncoding = hasTrapInfo && !m_encoding.filter.IsNullHandle() &&
                      m_encoding.filter.GetType() != GLOB_TypeNull;
    std::vector<std::string> inks;
    bool trapsPresent = false;
    TPDF_RepairTrapsProcessor repair;
    {
        auto [a, b] = next();
        FilterOutputLayers(a, b, merged, output, hasTrapInfo, inks, trapsPresent, repair, counters);
    }
    MNTF_DisplayList list;
    std::vector<TPDF_TrapRecord> plain, grouped;
    std::vector<std::vector<CPDE_Element>> groupElements;
    if (trapsPresent || (m_trapNewBorders && hasTrapInfo)) {
        auto [a, b] = next();
        const bool build = m_adjustTraps || m_trapNewBorders;
        try {
            list = BuildDisplayList(a, b, inks, repair, build, merged, output, plain, grouped, groupElements,
                                    counters);
        } catch (const GLIB_Exception& e) {
            if (!build || !IsColorMatchingNeeded(e)) throw;
            // A page the engine refuses keeps its content and its traps as
            // shown; the half-written content of the refused pass was never
            // attached to the page, and the pass runs again without the engine.
            GLIB_TRACE(GLIB_TRACE_WARNING, "The page is output as shown: " << e.GetDeveloperMessageNarrow());
            counters.Set(kPageNotTrapped, GNRC_Atom(e.GetDeveloperMessageNarrow().c_str()));
            plain.clear();
            grouped.clear();
            groupElements.clear();
            const double half = a + (b - a) / 2;
            if (counters.Contains(kOverprints)) {
                // Black objects were set to overprint for the traps of new
                // borders, which the page will not get: it is written again
                // as shown, as its message says.
                counters.Remove(kOverprints);
                FilterOutputLayers(a, half, merged, output, hasTrapInfo, inks, trapsPresent, repair, counters, true);
            }
            list = BuildDisplayList(half, b, inks, repair, false, merged, output, plain, grouped, groupElements,
                                    counters);
        }
    }
    if (list.IsBuilt() && m_adjustTraps) {
        auto [a, b] = next();
        trapsPresent = AdjustExistingTraps(a, b, list, plain, grouped, groupElements, output, counters) > 0;
    }
    if (list.IsBuilt() && m_trapNewBorders) {
        auto [a, b] = next();
        const std::int32_t n = TrapNewBorders(a, b, list, output, counters);
        trapsPresent = trapsPresent || n > 0;
    }
    if (m_deferEncoding) {
        m_deferEncoding = false;
        // The engine's tables go first: the compression holds the page's
        // content twice for a moment.
        list = MNTF_DisplayList();
        EncodeContent(output);
    }
    TPDF_PageTrapInfo info(output);
    if (trapsPresent)
        info.SetTraps(true);
    else if (info.HasTrapInfo())
        info.RemoveTrapInfo();
    ReportProgress(to);
    return !inks.empty();
}

GLOB_Object MNTF_CreateMergeOutputOp::StepFilter() const {
    return m_deferEncoding ? GLOB_Object() : m_encoding.filter;
}

GLOB_Object MNTF_CreateMergeOutputOp::StepFilterParms() const {
    return m_deferEncoding ? GLOB_Object() : m_encoding.filterParms;
}

void MNTF_CreateMergeOutputOp::EncodeContent(CPDF_Page& output) {
    GLOB_Doc doc = output.GetObject().GetDoc();
    // The stream compressed, or a null handle when it needs nothing.
    auto encode = [&](const GLOB_Object& stream) {
        if (stream.IsNullHandle() || stream.GetType() != GLOB_TypeStream) return GLOB_Object();
        const GLOB_StreamData data = stream.GetStreamData();
        const GLOB_Object filter = data.GetFilter();
        if (!filter.IsNullHandle() && filter.GetType() != GLOB_TypeNull) return GLOB_Object();
        const std::string bytes = data.ReadDecoded();
        GLOB_StreamData encoded(m_encoding.filter, m_encoding.filterParms, 1);
        encoded.Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
        encoded.FinishWriting();
        return doc.NewStream(encoded, m_encoding.streamDict);
    };
    GLOB_Object contents = output.GetContents();
    if (contents.IsNullHandle()) return;
    if (contents.GetType() == GLOB_TypeArray) {
        for (std::int32_t i = 0; i < contents.Length(); ++i) {
            const GLOB_Object done = encode(contents.GetAt(i));
            if (!done.IsNullHandle()) contents.PutAt(i, done);
        }
        return;
    }
    const GLOB_Object done = encode(contents);
    if (!done.IsNullHandle()) output.SetContents(done);
}

void MNTF_CreateMergeOutputOp::FilterOutputLayers(double from, double to, const CPDF_Page& merged,
                                                  CPDF_Page& output, bool hasTrapInfo,
                                                  std::vector<std::string>& paintedInks, bool& trapsPresent,
                                                  TPDF_RepairTrapsProcessor& repair, GNRC_AtomDict& counters,
                                                  bool asShown) {
    const TPDF_Halftone screens = TPDF_PageTrapInfo(output).GetPageScreens();
    if (!(screens == TPDF_Halftone())) counters.Set(kPageScreen, GNRC_Atom(screens.GetScreenName().c_str()));
    RestartProgress(from, to);
    WatchStreams(merged);

    const MNTF_MergeLayers layers(m_mergedDoc);
    // On a page with trapping information black objects are set to overprint
    // after the merged page's parameters when new borders are to be trapped.
    TENG_TrapParams overprint;
    bool withOverprint = false;
    if (hasTrapInfo && m_trapNewBorders && !asShown) {
        TPDF_PageTrapInfo mergedInfo(merged);
        if (mergedInfo.HasTrapInfo()) {
            const TPDF_TrappingInfo trapping = mergedInfo.GetTrapInfo();
            // Trapping information without its parameter set (or with one
            // that is no dictionary) is read with the default parameters.
            const GLOB_Object stored = trapping.GetTrapParams().GetObject();
            GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
            const TPDF_TrappingParameters parameters = !stored.IsNullHandle() && stored.GetType() == GLOB_TypeDict
                                                           ? TPDF_TrappingParameters(stored)
                                                           : TPDF_TrappingParameters(&scratch);
            TPDF_FillEngineTrapParams(trapping.GetColorantDetails(), parameters, overprint);
            withOverprint = true;
        }
    }
    std::unique_ptr<TPDF_VerifyObjectsProcessor> verify;
    if (hasTrapInfo) {
        // The verify processor's writer adds what it writes to the page's
        // resources. They start empty, as the new resources of the other
        // output writers do, so that what the copy brought from the merged
        // page (the layer memberships of the merge above all) does not stay.
        output.SetResources(m_outputDoc.NewDict(0, false));
        verify = std::make_unique<TPDF_VerifyObjectsProcessor>(m_encoding.streamDict, StepFilter(), StepFilterParms(),
                                                               output);
    }
    // Without trapping information the page's content is always replaced,
    // even by nothing: what the copy brought from the merged page holds every
    // layer, discarded ones included. The writer sits in the parser's chain,
    // so that text objects are written whole. With trapping information the
    // verify processor writes the content (empty when nothing passes).
    std::unique_ptr<CPDE_ElementWriter> writer;
    if (!hasTrapInfo)
        writer = std::make_unique<CPDE_ElementWriter>(output, 0, m_encoding.streamDict, m_encoding.filter,
                                                      m_encoding.filterParms,
                                                      CPDE_ElementWriter::kNewIndexedResources);
    OutputLayerParser parser(merged, m_context, layers.MarksOfOutputFolder(merged), layers.MarksOfMergeGroups(merged),
                             withOverprint ? &overprint : nullptr, verify.get(), &repair, writer.get());
    paintedInks.clear();
    CPDE_PaintedColorantProc painted(&paintedInks);
    std::int32_t screened = 0;
    trapsPresent = false;
    while (parser.Next()) {
        CPDE_Element element = parser.Current();
        int kind = 0;
        std::string screenName;
        if (TPDF_GetObjectID(element, &kind) != 0 && kind != 1 && TPDF_GetElementScreenName(element, &screenName))
            ++screened;
        if (hasTrapInfo && TPDF_IsTrapElement(element))
            trapsPresent = true;
        else
            element.Dispatch(painted);
    }
    painted.Finish();
    if (writer) writer->Close();
    MNTF_RestorePrintedAnnotations(merged, output, parser.KeptAnnotations());
    if (screened > 0) counters.Set(kScreenedObjects, GNRC_Atom(screened));
    std::sort(paintedInks.begin(), paintedInks.end());

    TPDF_PageTrapInfo info(output);
    if (info.HasTrapInfo()) {
        TPDF_TrappingInfo trapping = info.GetTrapInfo();
        MNTF_RebuildColorantDetails(paintedInks, merged, trapping);
        MNTF_WriteHdagColorants(trapping, output);
    } else if (!merged.GetObject().Known("SeparationInfo")) {
        AnalyzeOutsideTraps(paintedInks, merged, output);
    }
    if (parser.Overprinted() > 0) counters.Set(kOverprints, GNRC_Atom(parser.Overprinted()));
    ReportProgress(to);
}

void MNTF_CreateMergeOutputOp::AnalyzeOutsideTraps(const std::vector<std::string>& paintedInks,
                                                   const CPDF_Page& merged, CPDF_Page& output) {
    // The outside trapper's colorants and black inks of the merged page,
    // against the colorants the output page paints; the trapping
    // information made from them only serves to write the output page's
    // colorant details and is not stored on the page.
    GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
    TPDF_ColorantDetails existing;
    try {
        existing = TPDF_ColorantDetails(output, &scratch);
    } catch (const TPDF_Exception& e) {
        // Device-independent colours have no colorant details to analyse.
        if (e.GetCode() != 1200004) throw;
        return;
    }
    TPDF_ColorantDetails details(&scratch);
    std::vector<std::string> blacks;
    TPDF_HdagTools(merged).Analyze(existing, details, blacks);
    TPDF_TrappingParameters parameters(&scratch);
    for (const std::string& ink : blacks) parameters.SetTreatedAsBlack(ink, details, true);
    TPDF_TrappingInfo trapping("TRAPPARAMS", parameters, details, &scratch);
    MNTF_RebuildColorantDetails(paintedInks, merged, trapping);
    MNTF_WriteHdagColorants(trapping, output);
}

MNTF_DisplayList MNTF_CreateMergeOutputOp::BuildDisplayList(
    double from, double to, const std::vector<std::string>& paintedInks, TPDF_RepairTrapsProcessor& repair, bool build,
    const CPDF_Page& merged, CPDF_Page& output, std::vector<TPDF_TrapRecord>& plain,
    std::vector<TPDF_TrapRecord>& grouped, std::vector<std::vector<CPDE_Element>>& groupElements,
    GNRC_AtomDict& counters) {
    RestartProgress(from, to);
    WatchStreams(output);
    std::vector<std::string> inksA, inksB;
    MNTF_ReadNameList(MNTF_kPageAColorantsKey, merged.GetObject(), inksA);
    MNTF_ReadNameList(MNTF_kPageBColorantsKey, merged.GetObject(), inksB);
    std::vector<std::int32_t> mapA, mapB;
    MERG_UpdateTrapsProcessor::MakeInkMap(inksA, paintedInks, mapA);
    MERG_UpdateTrapsProcessor::MakeInkMap(inksB, paintedInks, mapB);
    MERG_UpdateTrapsProcessor update(MNTF_kTrapTagA, MNTF_kTrapTagB, mapA, mapB, &plain, &grouped, &groupElements);
    CPDE_TeeWriter tee(output, 0, m_encoding.streamDict, StepFilter(), StepFilterParms(),
                       CPDE_TeeWriter::kNewIndexedResources);
    MNTF_DisplayList list;
    {
        TrapRecordParser parser(output, m_context, &repair, update, tee);
        if (build) {
            const TPDF_TrappingInfo trapping = TPDF_PageTrapInfo(output).GetTrapInfo();
            const TPDF_TrappingParameters parameters = trapping.GetTrapParams();
            const GRPH_Rect crop = output.GetCropBox();
            const double box[4] = {crop.x0, crop.y0, crop.x1, crop.y1};
            const bool hasParameters = !parameters.GetObject().IsNullHandle() &&
                                       parameters.GetObject().GetType() == GLOB_TypeDict;
            list = MNTF_DisplayList(box, trapping.GetColorantDetails().GetObject(),
                                    hasParameters ? parameters.GetBitmapTrapping() : 1,
                                    hasParameters ? parameters.GetBitmapTimeout() : 30.0);
            list.Build(parser, &GetMonitor());
        } else {
            parser.ParseAll();
        }
    }
    const auto records = static_cast<std::int32_t>(plain.size() + grouped.size());
    if (records > 0) counters.Set(kMergedTraps, GNRC_Atom(records));
    ReportProgress(to);
    return list;
}

std::int32_t MNTF_CreateMergeOutputOp::AdjustExistingTraps(double from, double to, MNTF_DisplayList& list,
                                                           std::vector<TPDF_TrapRecord>& plain,
                                                           std::vector<TPDF_TrapRecord>& grouped,
                                                           std::vector<std::vector<CPDE_Element>>& groupElements,
                                                           CPDF_Page& output, GNRC_AtomDict& counters) {
    RestartProgress(from, to);
    if (plain.empty() && grouped.empty()) {
        ReportProgress(to);
        return 0;
    }
    // Records whose trap the display list does not know are dropped; their
    // old traps are removed.
    std::vector<TPDF_BoundaryID> invalid;
    std::int32_t regenErr = 0;
    {
        std::vector<TPDF_TrapRecord> keep;
        for (const TPDF_TrapRecord& r : plain) {
            if (list.IsKnownTrap(r.GetBoundaryID())) {
                keep.push_back(r);
                continue;
            }
            invalid.push_back(r.GetBoundaryID());
            ++regenErr;
        }
        plain.swap(keep);
        std::vector<TPDF_TrapRecord> keepGrouped;
        std::vector<std::vector<CPDE_Element>> keepElements;
        for (std::size_t i = 0; i < grouped.size(); ++i) {
            if (list.IsKnownTrap(grouped[i].GetBoundaryID())) {
                keepGrouped.push_back(grouped[i]);
                if (i < groupElements.size()) keepElements.push_back(groupElements[i]);
                continue;
            }
            invalid.push_back(grouped[i].GetBoundaryID());
            ++regenErr;
        }
        grouped.swap(keepGrouped);
        groupElements.swap(keepElements);
    }
    WatchStreams(output);
    // The engine writes into a writer whose content is never attached to the
    // page; its elements are kept, so that an old trap is deleted only when
    // its replacement was really written.
    auto written = std::make_shared<std::vector<CPDE_Element>>();
    bool unavailable = false;
    if (!plain.empty() || !grouped.empty()) {
        GNRC_ProgressIntervalCallback progress(from, to, &GetMonitor(), 0.5);
        // Nobody reads the scratch stream: it is left uncompressed.
        CPDE_ElementWriter scratch(output, 0, m_encoding.streamDict, GLOB_Object(), GLOB_Object(),
                                   CPDE_ElementWriter::kNewIndexedResources);
        CPDE_InsertWriterProcessor(scratch, OutputTrapCollector(written));
        try {
            if (!grouped.empty())
                list.AdjustTraps(plain, grouped, groupElements, scratch, &progress);
            else
                list.TrapRecords(plain, scratch, &progress);
        } catch (const GLIB_Exception& e) {
            if (!IsEngineUnavailable(e)) throw;
            unavailable = true;
            written->clear();
        }
    }
    std::vector<TPDF_BoundaryID> rebuilt;
    for (const CPDE_Element& e : *written)
        if (TPDF_IsTrapElement(e)) rebuilt.push_back(TPDF_GetTrapBoundaryID(e));
    std::sort(rebuilt.begin(), rebuilt.end());
    rebuilt.erase(std::unique(rebuilt.begin(), rebuilt.end()), rebuilt.end());
    auto wasRebuilt = [&](const TPDF_TrapRecord& r) {
        return std::binary_search(rebuilt.begin(), rebuilt.end(), r.GetBoundaryID());
    };
    const auto plainRebuilt = static_cast<std::int32_t>(std::count_if(plain.begin(), plain.end(), wasRebuilt));
    const auto groupedRebuilt = static_cast<std::int32_t>(std::count_if(grouped.begin(), grouped.end(), wasRebuilt));
    const auto kept = static_cast<std::int32_t>(plain.size() + grouped.size());
    const std::int32_t notRebuilt = kept - plainRebuilt - groupedRebuilt;
    if (!written->empty() || !invalid.empty()) {
        auto deleted = std::make_shared<std::vector<TPDF_BoundaryID>>(rebuilt);
        deleted->insert(deleted->end(), invalid.begin(), invalid.end());
        std::sort(deleted->begin(), deleted->end());
        deleted->erase(std::unique(deleted->begin(), deleted->end()), deleted->end());
        CPDE_ElementWriter writer(output, 0, m_encoding.streamDict, StepFilter(), StepFilterParms(),
                                  CPDE_ElementWriter::kNewIndexedResources);
        const TPDF_DeleteTrapsProcessor deleteTraps(deleted, nullptr);
        CPDE_InsertWriterProcessor(writer, TPDF_MergeTrapsProcessor(output, deleteTraps, nullptr, nullptr,
                                                                    std::make_shared<FONT_ResourceContext>(m_context)));
        for (CPDE_Element& e : *written) writer.Write(e);
        writer.Close();
    }
    (void)unavailable;
    if (plainRebuilt + groupedRebuilt > 0)
        counters.Set(kMergedTraps, GNRC_Atom(plainRebuilt + groupedRebuilt));
    else
        counters.Remove(kMergedTraps);
    if (groupedRebuilt > 0) counters.Set(kShapedTraps, GNRC_Atom(groupedRebuilt));
    if (regenErr > 0) counters.Set(kRegenErr, GNRC_Atom(regenErr));
    if (notRebuilt > 0) counters.Set(kTrapsNotRebuilt, GNRC_Atom(notRebuilt));
    ReportProgress(to);
    return kept;
}

std::int32_t MNTF_CreateMergeOutputOp::TrapNewBorders(double from, double to, MNTF_DisplayList& list,
                                                      CPDF_Page& output, GNRC_AtomDict& counters) {
    RestartProgress(from, to);
    WatchStreams(output);
    GNRC_ProgressIntervalCallback progress(from, to, &GetMonitor(), 0.5);
    CPDE_ElementWriter writer(output, 0, m_encoding.streamDict, StepFilter(), StepFilterParms(),
                              CPDE_ElementWriter::kNewIndexedResources);
    CPDE_InsertWriterProcessor(writer, TPDF_MergeTrapsProcessor(output, TPDF_DeleteTrapsProcessor(false), nullptr,
                                                                nullptr,
                                                                std::make_shared<FONT_ResourceContext>(m_context)));
    // The page's parameters with boundary retrapping off, in a copy: a
    // border that already has a trap gets no new one.
    GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
    const TPDF_TrappingParameters stored = TPDF_PageTrapInfo(output).GetTrapInfo().GetTrapParams();
    const GLOB_Object dict = stored.GetObject();
    TPDF_TrappingParameters parameters = !dict.IsNullHandle() && dict.GetType() == GLOB_TypeDict
                                             ? TPDF_TrappingParameters(dict.CopyToScratchDoc())
                                             : TPDF_TrappingParameters(&scratch);
    parameters.SetBoundaryRetrap(false);
    std::int32_t n = 0;
    try {
        n = list.TrapNewBorders(parameters, writer, &progress);
    } catch (const GLIB_Exception& e) {
        if (!IsEngineUnavailable(e)) throw;
        counters.Set(kNewBordersNotTrapped, GNRC_Atom(static_cast<std::int32_t>(1)));
        ReportProgress(to);
        return 0;
    }
    // Without new traps the page content stays as it was.
    if (n > 0) writer.Close();
    if (n > 0) counters.Set(kAutoTraps, GNRC_Atom(n));
    ReportProgress(to);
    return n;
}

void MNTF_CreateMergeOutputOp::ReportPageCounts(const std::string& pageText, const GNRC_AtomDict& counters) {
    GNRC_AtomDict c = counters;
    auto count = [&](const char* key) { return c.Contains(key) ? c[key].GetInt() : 0; };
    if (c.Contains(kPageScreen)) {
        const char* name = c[kPageScreen].GetString();
        if (name && *name) SendPageMessage(2, 1566035, pageText, MNTF_StringToText(name));
    }
    const struct {
        const char* key;
        int code;
        int severity;
    } table[] = {{kScreenedObjects, 1566036, 2}, {kMergedTraps, 1566030, 2},
                 {kRegenErr, 1566031, 1},        {kShapedTraps, 1566032, 1},
                 {kOverprints, 1566033, 2},      {kAutoTraps, 1566034, 2},
                 {kTrapsNotRebuilt, MNTF_kTrapsNotRebuilt, 1}};
    for (const auto& row : table) {
        const std::int32_t n = count(row.key);
        if (n > 0) SendPageMessage(row.severity, row.code, pageText, MNTF_NumberToText(static_cast<unsigned>(n)));
    }
    if (c.Contains(kPageNotTrapped)) {
        const char* reason = c[kPageNotTrapped].GetString();
        SendPageMessage(1, MNTF_kPageNotTrapped, pageText, MNTF_StringToText(reason ? reason : ""));
    }
    if (count(kNewBordersNotTrapped) > 0) {
        std::vector<std::wstring> parameters{GLIB_ToWide(pageText)};
        GLIB_SendUserMessage(__FILE__, __LINE__, 1, MNTF_kNewBordersNotTrapped, parameters);
    }
}
