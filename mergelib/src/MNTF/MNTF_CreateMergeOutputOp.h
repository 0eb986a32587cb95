#pragma once
// Turns a merged (layered) document into the merge output: every merged page
// is copied into the output document and its content filtered down to the
// Output layers; the page's colorants and trapping information are rebuilt
// for the inks that remain; separation groups lose their blank separations.
// Per page it counts what it did and reports the counts as user messages.
//
// Re-trapping (adjusting the kept traps, trapping the borders the merge
// created) goes through the trap engine of the output page's display list.
// An old trap is deleted only when the engine wrote its replacement; a trap
// that could not be rebuilt stays as it was, and the failure is counted and
// reported: it is never reported as preserved.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_Page.h"
#include "FONT/FONT_ResourceContext.h"
#include "GLOB/GLOB_StreamReadOperation.h"
#include "GNRC/GNRC_AtomDict.h"
#include "MNTF/MNTF_CreateMergeLayersOp.h"
#include "MNTF/MNTF_DisplayList.h"
#include "TPDF/TPDF_RepairTrapsProcessor.h"
#include "TPDF/TPDF_TrapRecord.h"

class TPDF_TrappingInfo;

// Message codes of the output pass for traps the engine could not rebuild:
// the kept traps left on the page as they were merged, the pages whose new
// borders could not be trapped, and the pages the trap engine refused as a
// whole (their colours would need colour matching: RGB, ICC-based), which
// are output as shown (parameters: the page and the engine's reason).
constexpr std::int32_t MNTF_kTrapsNotRebuilt = 1566037;
constexpr std::int32_t MNTF_kNewBordersNotTrapped = 1566038;
constexpr std::int32_t MNTF_kPageNotTrapped = 1566039;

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
    // Black objects are set to overprint on a page with trapping information
    // when new borders are to be trapped, unless asShown.
    void FilterOutputLayers(double from, double to, const CPDF_Page& merged, CPDF_Page& output, bool hasTrapInfo,
                            std::vector<std::string>& paintedInks, bool& trapsPresent,
                            TPDF_RepairTrapsProcessor& repair, GNRC_AtomDict& counters, bool asShown = false);
    // Re-reads the output page (rewriting it), collects the trap records of
    // its traps and, with the build flag, builds the page's display list.
    MNTF_DisplayList BuildDisplayList(double from, double to, const std::vector<std::string>& paintedInks,
                                      TPDF_RepairTrapsProcessor& repair, bool build, const CPDF_Page& merged,
                                      CPDF_Page& output, std::vector<TPDF_TrapRecord>& plain,
                                      std::vector<TPDF_TrapRecord>& grouped,
                                      std::vector<std::vector<CPDE_Element>>& groupElements, GNRC_AtomDict& counters);
    // Has the engine rebuild the kept traps; the number of trap records whose
    // trap is on the page afterwards (rebuilt or left as it was).
    std::int32_t AdjustExistingTraps(double from, double to, MNTF_DisplayList& list,
                                     std::vector<TPDF_TrapRecord>& plain, std::vector<TPDF_TrapRecord>& grouped,
                                     std::vector<std::vector<CPDE_Element>>& groupElements, CPDF_Page& output,
                                     GNRC_AtomDict& counters);
    // On a page without trapping information: the colorant details of the
    // output page from the merged page's outside trap data.
    void AnalyzeOutsideTraps(const std::vector<std::string>& paintedInks, const CPDF_Page& merged,
                             CPDF_Page& output);
    // Traps the borders that have no trap yet; the count made.
    std::int32_t TrapNewBorders(double from, double to, MNTF_DisplayList& list, CPDF_Page& output,
                                GNRC_AtomDict& counters);
    static void ReportPageCounts(const std::string& pageText, const GNRC_AtomDict& counters);

private:
    void WatchStreams(const CPDF_Page& page);
    // The filter of the content the steps of a page write (none while its
    // compression waits for the end of the page).
    GLOB_Object StepFilter() const;
    GLOB_Object StepFilterParms() const;
    // Compresses the page's content stream with the output's filter when it
    // is not compressed.
    void EncodeContent(CPDF_Page& output);

    MNTF_Encoding m_encoding;
    FONT_ResourceContext m_context;
    CPDF_Doc m_mergedDoc;
    bool m_adjustTraps;
    bool m_trapNewBorders;
    CPDF_Doc m_outputDoc;
    // The merged page each output page was copied from (indices).
    std::vector<std::pair<unsigned, unsigned>> m_copiedPages;
    bool m_deferEncoding = false;
};

// False when the page has a SeparationInfo entry; otherwise whether its tools
// dictionary holds trapping information.
bool MNTF_PageHasTrapInfo(const CPDF_Page& page);
// Rebuilds the colorant details of the trapping information for the painted
// inks (sorted): their details from the old ones, or from the merged page;
// an ink that neither describes (its tint transform cannot give its look)
// is left out.
void MNTF_RebuildColorantDetails(const std::vector<std::string>& paintedInks, const CPDF_Page& merged,
                                 TPDF_TrappingInfo& trapping);
std::wstring MNTF_NumberToText(unsigned value);
std::wstring MNTF_StringToText(const std::string& text);
