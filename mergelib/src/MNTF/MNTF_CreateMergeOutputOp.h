#pragma once
// Turns a merged (layered) document into the merge output: every merged page
// is copied into the output document and its content filtered down to the
// Output layers; the page's colorants and trapping information are rebuilt
// for the inks that remain; separation groups lose their blank separations.
// Per page it counts what it did and reports the counts as user messages.
//
// Re-trapping (adjusting the kept traps, trapping the borders the merge
// created) goes through the trap engine seam below. When the engine cannot
// rebuild a trap, the old trap stays as it was and the failure is counted and
// reported: it is never reported as preserved.
#include <cstdint>
#include <string>
#include <vector>

#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_Page.h"
#include "FONT/FONT_ResourceContext.h"
#include "GLOB/GLOB_StreamReadOperation.h"
#include "GNRC/GNRC_AtomDict.h"
#include "MNTF/MNTF_CreateMergeLayersOp.h"
#include "TPDF/TPDF_TrapRecord.h"

class TPDF_TrappingInfo;

// Message codes of the output pass that the trap engine seam adds: the kept
// traps the engine could not rebuild (left as merged), and the pages whose
// new borders could not be trapped.
constexpr std::int32_t MNTF_kTrapsNotRebuilt = 1566037;
constexpr std::int32_t MNTF_kNewBordersNotTrapped = 1566038;

// The code of the error the trap engine seam raises while the engine's
// generation entry points are not available.
constexpr std::int32_t MNTF_kTrapEngineUnavailable = 1566507;

// The one place the output pass calls the trap engine's generation entry
// points. Each call either writes the traps through the writer of the page
// or throws an MNTF exception (MNTF_kTrapEngineUnavailable today).
struct MNTF_TrapEngineSeam {
    // Rebuilds the traps of the records on the page; the count rebuilt.
    static std::int32_t RebuildTraps(CPDF_Page& page, const std::vector<TPDF_TrapRecord>& plain,
                                     const std::vector<TPDF_TrapRecord>& grouped);
    // Traps the borders of the page that have no trap yet; the count made.
    static std::int32_t TrapNewBorders(CPDF_Page& page);
};

class MNTF_CreateMergeOutputOp : public GLOB_StreamReadOperation {
public:
    MNTF_CreateMergeOutputOp(const std::wstring& title, const std::wstring& cancelLabel, const MNTF_Encoding& encoding,
                             const FONT_ResourceContext& context, const CPDF_Doc& mergedDoc, bool adjustTraps,
                             bool trapNewBorders, const CPDF_Doc& outputDoc);

    // Builds the whole output; true when done, false when cancelled.
    bool Run(void* argument) override;
    // Copies merged page `index` to output position `position` and processes
    // it; true when the output page paints at least one ink.
    bool OutputPage(double from, double to, std::int32_t index, std::int32_t position, bool* inserted);
    bool ProcessPage(double from, double to, const CPDF_Page& merged, CPDF_Page& output, GNRC_AtomDict& counters);
    void FilterOutputLayers(double from, double to, const CPDF_Page& merged, CPDF_Page& output, bool hasTrapInfo,
                            std::vector<std::string>& paintedInks, bool& trapsPresent, GNRC_AtomDict& counters);
    // Re-reads the output page and collects the trap records of its traps.
    void CollectTrapRecords(double from, double to, const CPDF_Page& merged, CPDF_Page& output,
                            const std::vector<std::string>& paintedInks, std::vector<TPDF_TrapRecord>& plain,
                            std::vector<TPDF_TrapRecord>& grouped);
    static void ReportPageCounts(const std::string& pageText, const GNRC_AtomDict& counters);

    // The counter keys, in the order their messages are sent.
    static const std::vector<std::string>& CounterKeys();

private:
    void WatchStreams(const CPDF_Page& page);

    MNTF_Encoding m_encoding;
    FONT_ResourceContext m_context;
    CPDF_Doc m_mergedDoc;
    bool m_adjustTraps;
    bool m_trapNewBorders;
    CPDF_Doc m_outputDoc;
};

// False when the page has a SeparationInfo entry; otherwise whether its tools
// dictionary holds trapping information.
bool MNTF_PageHasTrapInfo(const CPDF_Page& page);
// Rebuilds the colorant details of the trapping information for the painted
// inks (sorted): their details from the old ones, or from the merged page.
void MNTF_RebuildColorantDetails(const std::vector<std::string>& paintedInks, const CPDF_Page& merged,
                                 TPDF_TrappingInfo& trapping);
std::wstring MNTF_NumberToText(unsigned value);
std::wstring MNTF_StringToText(const std::string& text);
