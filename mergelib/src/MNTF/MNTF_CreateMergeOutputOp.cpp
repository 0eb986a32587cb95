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
#include "GLIB/GLIB_UserMessageCallback.h"
#include "GNRC/GNRC_CancelCallback.h"
#include "MERG/MERG_BlendIDProcessor.h"
#include "MERG/MERG_ElementParserBase.h"
#include "MERG/MERG_MergeOutputProcessor.h"
#include "MERG/MERG_UpdateTrapsProcessor.h"
#include "MNTF/MNTF_MergeLayers.h"
#include "MNTF/MNTF_PagePair.h"
#include "MNTF/MNTF_Utils.h"
#include "PDFU/PDFU_PageScan.h"
#include "TPDF/TPDF_ColorantDetails.h"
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

bool IsOutputCancel(const GLIB_Exception& e) { return e.GetCode() == GNRC_CancelCallback::kCancelRequestedCode; }

// Reads a merged page through the output filter: only the elements on the
// Output layers come out, without the merge's layer marks.
class OutputLayerParser : public MERG_ElementParserBase {
public:
    OutputLayerParser(const CPDF_Page& page, const FONT_ResourceContext& context, const CPDF_MarksList& outputMarks,
                      const CPDF_MarksList& mergeMarks)
        : MERG_ElementParserBase(page, context), m_filter(outputMarks, mergeMarks) {}

protected:
    void Begin(CPDE_ElementParser& parser) override { parser.AddProcessor(m_filter); }
    void End(CPDE_ElementParser&) override {}

private:
    MERG_MergeOutputProcessor m_filter;
};

// Re-reads an output page, bringing its traps to the output's ink order and
// collecting their records; the tee writer rewrites the page.
class TrapRecordParser : public MERG_ElementParserBase {
public:
    TrapRecordParser(const CPDF_Page& page, const FONT_ResourceContext& context, const MERG_UpdateTrapsProcessor& update,
                     const CPDE_TeeWriter& tee)
        : MERG_ElementParserBase(page, context), m_update(update), m_tee(tee) {}

protected:
    void Begin(CPDE_ElementParser& parser) override {
        parser.AddProcessor(MERG_BlendIDProcessor());
        parser.AddProcessor(m_update);
        parser.AddProcessor(m_tee);
    }
    void End(CPDE_ElementParser&) override {}

private:
    MERG_UpdateTrapsProcessor m_update;
    CPDE_TeeWriter m_tee;
};

void SendPageMessage(int severity, int code, const std::string& pageText, const std::wstring& value) {
    std::vector<std::wstring> parameters{GLIB_ToWide(pageText), value};
    GLIB_SendUserMessage(__FILE__, __LINE__, severity, code, parameters);
}

}  // namespace

std::int32_t MNTF_TrapEngineSeam::RebuildTraps(CPDF_Page&, const std::vector<TPDF_TrapRecord>&,
                                               const std::vector<TPDF_TrapRecord>&) {
    throw MNTF_Exception(MNTF_kTrapEngineUnavailable, "The trap engine cannot rebuild traps.", __FILE__, __LINE__);
}

std::int32_t MNTF_TrapEngineSeam::TrapNewBorders(CPDF_Page&) {
    throw MNTF_Exception(MNTF_kTrapEngineUnavailable, "The trap engine cannot trap new borders.", __FILE__,
                         __LINE__);
}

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
    GLOB_Doc doc = trapping.GetObject().GetDoc();
    TPDF_ColorantDetails fresh(&doc);
    bool haveFallback = false;
    TPDF_ColorantDetails fallback;
    for (const std::string& ink : paintedInks) {
        if (old.HasColorant(ink)) {
            fresh.AddColorant(old.GetColorant(ink));
            continue;
        }
        if (!haveFallback) {
            fallback = TPDF_ColorantDetails(merged);
            haveFallback = true;
        }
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
    trapping.SetColorantDetails(fresh);
}

const std::vector<std::string>& MNTF_CreateMergeOutputOp::CounterKeys() {
    static const std::vector<std::string> keys = {kPageScreen, kScreenedObjects, kMergedTraps,
                                                  kRegenErr,   kShapedTraps,     kOverprints,
                                                  kAutoTraps,  kTrapsNotRebuilt, kNewBordersNotTrapped};
    return keys;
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
                if (inserted) m_outputDoc.DeletePages(g, g);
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
    m_outputDoc.CopyPages(m_mergedDoc, index, 1, position, 1, false, true);
    if (inserted) *inserted = before < m_outputDoc.GetPageCount();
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

    std::vector<std::string> inks;
    bool trapsPresent = false;
    {
        auto [a, b] = next();
        FilterOutputLayers(a, b, merged, output, hasTrapInfo, inks, trapsPresent, counters);
    }
    if (hasTrapInfo && trapsPresent) {
        std::vector<TPDF_TrapRecord> plain, grouped;
        auto [a, b] = next();
        CollectTrapRecords(a, b, merged, output, inks, plain, grouped);
        const auto records = static_cast<std::int32_t>(plain.size() + grouped.size());
        if (m_adjustTraps && records > 0) {
            auto [c, d] = next();
            RestartProgress(c, d);
            try {
                const std::int32_t rebuilt = MNTF_TrapEngineSeam::RebuildTraps(output, plain, grouped);
                if (rebuilt > 0) counters.Set(kMergedTraps, GNRC_Atom(rebuilt));
                if (!grouped.empty()) counters.Set(kShapedTraps, GNRC_Atom(static_cast<std::int32_t>(grouped.size())));
            } catch (const MNTF_Exception& e) {
                // The old traps were not deleted: no replacement was written.
                if (e.GetCode() != MNTF_kTrapEngineUnavailable) throw;
                counters.Set(kTrapsNotRebuilt, GNRC_Atom(records));
            }
            ReportProgress(d);
        } else if (records > 0) {
            // Kept exactly as the Output layers show them.
            counters.Set(kMergedTraps, GNRC_Atom(records));
        }
    }
    if (hasTrapInfo && m_trapNewBorders) {
        auto [c, d] = next();
        RestartProgress(c, d);
        try {
            const std::int32_t made = MNTF_TrapEngineSeam::TrapNewBorders(output);
            if (made > 0) {
                counters.Set(kAutoTraps, GNRC_Atom(made));
                trapsPresent = true;
            }
        } catch (const MNTF_Exception& e) {
            if (e.GetCode() != MNTF_kTrapEngineUnavailable) throw;
            counters.Set(kNewBordersNotTrapped, GNRC_Atom(static_cast<std::int32_t>(1)));
        }
        ReportProgress(d);
    }
    TPDF_PageTrapInfo info(output);
    if (trapsPresent)
        info.SetTraps(true);
    else if (info.HasTrapInfo())
        info.RemoveTrapInfo();
    ReportProgress(to);
    return !inks.empty();
}

void MNTF_CreateMergeOutputOp::FilterOutputLayers(double from, double to, const CPDF_Page& merged,
                                                  CPDF_Page& output, bool hasTrapInfo,
                                                  std::vector<std::string>& paintedInks, bool& trapsPresent,
                                                  GNRC_AtomDict& counters) {
    const TPDF_Halftone screens = TPDF_PageTrapInfo(output).GetPageScreens();
    if (!(screens == TPDF_Halftone())) counters.Set(kPageScreen, GNRC_Atom(screens.GetScreenName().c_str()));
    RestartProgress(from, to);
    WatchStreams(merged);

    const MNTF_MergeLayers layers(m_mergedDoc);
    OutputLayerParser parser(merged, m_context, layers.MarksOfOutputFolder(merged), layers.MarksOfMergeGroups(merged));
    // The page's content is always replaced, even by nothing: what the copy
    // brought from the merged page holds every layer, discarded ones included.
    CPDE_ElementWriter writer(output, 0, m_encoding.streamDict, m_encoding.filter, m_encoding.filterParms,
                              CPDE_ElementWriter::kNewIndexedResources);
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
        writer.Write(element);
    }
    painted.Finish();
    writer.Close();
    if (screened > 0) counters.Set(kScreenedObjects, GNRC_Atom(screened));
    std::sort(paintedInks.begin(), paintedInks.end());

    TPDF_PageTrapInfo info(output);
    if (info.HasTrapInfo()) {
        TPDF_TrappingInfo trapping = info.GetTrapInfo();
        MNTF_RebuildColorantDetails(paintedInks, merged, trapping);
        MNTF_WriteHdagColorants(trapping, output);
    }
    ReportProgress(to);
}

void MNTF_CreateMergeOutputOp::CollectTrapRecords(double from, double to, const CPDF_Page& merged,
                                                  CPDF_Page& output, const std::vector<std::string>& paintedInks,
                                                  std::vector<TPDF_TrapRecord>& plain,
                                                  std::vector<TPDF_TrapRecord>& grouped) {
    RestartProgress(from, to);
    WatchStreams(output);
    std::vector<std::string> inksA, inksB;
    MNTF_ReadNameList(MNTF_kPageAColorantsKey, merged.GetObject(), inksA);
    MNTF_ReadNameList(MNTF_kPageBColorantsKey, merged.GetObject(), inksB);
    std::vector<std::int32_t> mapA, mapB;
    MERG_UpdateTrapsProcessor::MakeInkMap(inksA, paintedInks, mapA);
    MERG_UpdateTrapsProcessor::MakeInkMap(inksB, paintedInks, mapB);
    std::vector<std::vector<CPDE_Element>> groupElements;
    MERG_UpdateTrapsProcessor update(MNTF_kTrapTagA, MNTF_kTrapTagB, mapA, mapB, &plain, &grouped, &groupElements);
    CPDE_TeeWriter tee(output, 0, m_encoding.streamDict, m_encoding.filter, m_encoding.filterParms,
                       CPDE_TeeWriter::kNewIndexedResources);
    {
        TrapRecordParser parser(output, m_context, update, tee);
        while (parser.Next()) {
        }
    }
    ReportProgress(to);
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
    if (count(kNewBordersNotTrapped) > 0) {
        std::vector<std::wstring> parameters{GLIB_ToWide(pageText)};
        GLIB_SendUserMessage(__FILE__, __LINE__, 1, MNTF_kNewBordersNotTrapped, parameters);
    }
}
