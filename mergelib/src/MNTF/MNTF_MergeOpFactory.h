#pragma once
// The one maker of the merge model's long-running operations. It holds what
// they share (a progress title and cancel label per operation kind, the
// encoding of the content streams they write, the font resource context) and
// hands it to each operation it makes. Every create function returns a list
// holding exactly one operation handle.
#include <cstdint>
#include <string>
#include <vector>

#include "CPDF/CPDF_Doc.h"
#include "FONT/FONT_ResourceContext.h"
#include "GNRC/GNRC_Operation.h"
#include "MNTF/MNTF_CreateMergeLayersOp.h"
#include "MNTF/MNTF_DisplayList.h"
#include "MNTF/MNTF_LayerNameSet.h"
#include "MNTF/MNTF_OperationTexts.h"
#include "MNTF/MNTF_PagePair.h"
#include "MNTF/MNTF_SelectionList.h"

class MNTF_MergeOpFactory {
public:
    // The operation kinds; the texts of kinds 6 and 7 are kept but no create
    // function uses them.
    enum Kind : std::int32_t {
        kMergeLayers = 0,
        kMergeOutput = 1,
        kDisplayList = 2,
        kSelectObjects = 3,
        kToDiscardLayer = 4,
        kToOutputLayer = 5,
        kPaintOrder = 6,
        kHighlight = 7,
    };
    static constexpr std::int32_t kKindCount = 8;

    // A null filter object gives the name FlateDecode; the other two objects
    // are copied as they are.
    MNTF_MergeOpFactory(const GLOB_Object& filter, const GLOB_Object& filterParms, const GLOB_Object& streamDict,
                        const FONT_ResourceContext& context);

    static bool IsValidKind(std::int32_t kind) { return kind >= 0 && kind < kKindCount; }
    // Replaces the texts of a kind; false (and nothing changed) for a kind
    // outside 0 to 7.
    bool SetTitle(std::int32_t kind, const std::wstring& title, const std::wstring& cancelLabel);
    // The texts of a kind; empty for a kind outside 0 to 7.
    std::wstring GetTitle(std::int32_t kind) const;
    std::wstring GetCancelLabel(std::int32_t kind) const;

    const MNTF_Encoding& Encoding() const { return m_encoding; }
    const FONT_ResourceContext& ResourceContext() const { return m_context; }

    std::vector<GNRC_Operation> CreateMergeLayersOp(const CPDF_Doc& inputA, const CPDF_Doc& inputB,
                                                    const MNTF_LayerNameSet& names,
                                                    const std::vector<MNTF_PagePair>& pairs,
                                                    const CPDF_Doc& output) const;
    std::vector<GNRC_Operation> CreateMergeOutputOp(const CPDF_Doc& merged, bool adjustTraps, bool trapNewBorders,
                                                    const CPDF_Doc& output) const;
    // Analyses a page of the merged document into *result (lazyOutlines:
    // see MNTF_CreateDisplayListOp).
    std::vector<GNRC_Operation> CreateDisplayListOp(const CPDF_Page& page, const CPDF_Doc& merged,
                                                    MNTF_DisplayList* result, bool lazyOutlines = false) const;
    // Finishes the arrangement of a list built by the operation above (with
    // the title and cancel label of that operation).
    std::vector<GNRC_Operation> CreateArrangeDisplayListOp(const MNTF_DisplayList& list, bool outlinesOnly = false) const;
    // Moves the objects to the Output or to the Discarded side of the page.
    std::vector<GNRC_Operation> CreateToOutputLayerOp(const std::vector<std::int32_t>& objectIds,
                                                      const MNTF_DisplayList& list, const CPDF_Page& page,
                                                      const CPDF_Doc& merged) const;
    std::vector<GNRC_Operation> CreateToDiscardLayerOp(const std::vector<std::int32_t>& objectIds,
                                                       const MNTF_DisplayList& list, const CPDF_Page& page,
                                                       const CPDF_Doc& merged) const;
    // Selects the objects hit and writes the highlight into target.
    std::vector<GNRC_Operation> CreateSelectObjectsOp(const std::vector<int>& hits, const MNTF_DisplayList& list,
                                                      std::int32_t drawTypeMask, double strokeLevel,
                                                      double fillLevel, MNTF_SelectionList* selection,
                                                      GLOB_StreamData* target) const;

private:
    MNTF_OperationTexts m_texts;
    MNTF_Encoding m_encoding;
    FONT_ResourceContext m_context;
};
