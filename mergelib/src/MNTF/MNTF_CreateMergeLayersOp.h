#pragma once
// Turns two input documents into one layered document: for each page pair
// one output page whose content holds the objects of both inputs, matched
// into common and unique objects, each wrapped in the optional-content
// marks of its draw type, with the traps of either input on the trap
// layers. Per page it counts what it did and sends the counts as user
// messages.
#include <cstdint>
#include <string>
#include <vector>

#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_MarksList.h"
#include "FONT/FONT_ResourceContext.h"
#include "GLOB/GLOB_StreamReadOperation.h"
#include "GNRC/GNRC_AtomDict.h"
#include "MERG/MERG_MatchRunList.h"
#include "MNTF/MNTF_Encoding.h"
#include "MNTF/MNTF_LayerNameSet.h"
#include "MNTF/MNTF_PagePair.h"
#include "TPDF/TPDF_ColorantDetails.h"
#include "TPDF/TPDF_TrappingParameters.h"

class MNTF_ObjectIDElementParser;
class TPDF_TrapRecord;

// The match kind of a merged position.
enum MNTF_MatchKind { MatchCommon = 1, MatchCommonOverprint = 2, MatchUnique = 3 };

class MNTF_CreateMergeLayersOp : public GLOB_StreamReadOperation {
public:
    MNTF_CreateMergeLayersOp(const std::wstring& title, const std::wstring& cancelLabel, const MNTF_Encoding& encoding,
                             const FONT_ResourceContext& context, const CPDF_Doc& inputA, const CPDF_Doc& inputB,
                             const std::vector<MNTF_PagePair>& pairs, const MNTF_LayerNameSet& names,
                             const CPDF_Doc& output);

    // True when every pair was merged, false when the user cancelled. The
    // two pages of a pair with different media boxes end the run with
    // 1566503, with different rotations with 1566505 (the parameter is the
    // printed page number of input A).
    bool Run(void* argument) override;

    // Decides the output page's screening and its merged trapping
    // information (pages missing from the pair are null).
    void ChoosePageScreen(const CPDF_Page* pageA, const CPDF_Page* pageB, CPDF_Page& output, std::int32_t& source);
    // Adds to problems each ink of the page whose tint transform cannot
    // serve and that the colorants lack, with why.
    static void NoteInksLeftOut(const CPDF_Page& page, const TPDF_ColorantDetails& colorants,
                                std::vector<std::string>& problems);
    // The page's colorant details and trapping parameters (its own, else
    // defaults with the colorants of its content); true when it has traps.
    static bool ReadPageTrapping(const CPDF_Page& page, TPDF_ColorantDetails& colorants,
                                 TPDF_TrappingParameters& parameters);
    // Adds to the primary colorant order (names) every secondary colorant it
    // lacks, in its relative place, with its colorant detail and its
    // parameter entry.
    static void MergeColorants(const TPDF_ColorantDetails& secondaryDetails,
                               const TPDF_TrappingParameters& secondaryParameters,
                               TPDF_ColorantDetails& primaryDetails, TPDF_TrappingParameters& primaryParameters,
                               std::vector<std::string>& names);
    void MergeSinglePage(double from, double to, CPDF_Page& page, const CPDF_MarksList& objectMarks,
                         const CPDF_MarksList& trapMarks, std::int32_t& objects, std::int32_t& traps,
                         std::int32_t& screened);
    void ReportPageCounts(const std::string& pageText, std::int32_t keepUniqueA, const GNRC_AtomDict& counters);
    void MatchElements(const std::vector<std::string>& colorants, MNTF_ObjectIDElementParser& parserA,
                       MNTF_ObjectIDElementParser& parserB, std::vector<std::int32_t>& mapA,
                       std::vector<std::int32_t>& mapB, std::vector<std::int32_t>& kinds, MERG_MatchRunList& runs);
    void WriteLayers(double from, double to, const std::vector<std::string>& colorants, const CPDF_Page& pageA,
                     const CPDF_Page& pageB, std::int32_t keepUniqueA, CPDF_Doc& output,
                     const std::vector<std::int32_t>& mapA, const std::vector<std::int32_t>& mapB,
                     const std::vector<std::int32_t>& kinds, const MERG_MatchRunList& runs, CPDF_Page& outputPage,
                     GNRC_AtomDict& counters);
    // Maps the trap's boundary and anchor to merged positions; true when
    // every object it touches is common. Identifiers outside the map are
    // dropped from the boundary (and make the trap not common).
    static bool MapTrapBoundary(const std::vector<std::int32_t>& map, const std::vector<std::int32_t>& kinds,
                                TPDF_TrapRecord& record);

private:
    void MergePair(std::size_t index, const std::string& pageText, double d0, double d1, GNRC_AtomDict& counters);
    void MergePairContent(std::size_t index, const std::string& pageText, double d0, double d1,
                          GNRC_AtomDict& counters);
    void SetProgressRange(double from, double to) { RestartProgress(from, to); }
    void WatchStreams(const CPDF_Page& page);

    MNTF_Encoding m_encoding;
    FONT_ResourceContext m_context;
    CPDF_Doc m_inputA, m_inputB;
    std::vector<MNTF_PagePair> m_pairs;
    MNTF_LayerNameSet m_names;
    CPDF_Doc m_output;
    // What could not be read on the pages of the pair being merged, of
    // input A and of input B.
    std::vector<std::string> m_unreadA, m_unreadB;
};
