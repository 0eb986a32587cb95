#pragma once
// Moves objects of one merged page between the Output side and the
// Discarded side: their draw types in the page's display list change, and
// the page's content is rewritten so that each moved element carries the
// optional-content marks of its new membership kind. Traps follow the
// objects on both sides of their border. A finished run leaves an undo
// record ("OpType", "IsUndoable") in the result dictionary; a cancelled or
// failed run leaves the page, the display list and the dictionary as they
// were.
#include <cstdint>
#include <string>
#include <vector>

#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_MarksList.h"
#include "CPDF/CPDF_Page.h"
#include "FONT/FONT_ResourceContext.h"
#include "GLOB/GLOB_StreamReadOperation.h"
#include "MNTF/MNTF_CreateMergeLayersOp.h"
#include "MNTF/MNTF_DisplayList.h"

class MNTF_ChangeLayerOp : public GLOB_StreamReadOperation {
public:
    enum Kind { kSendToDiscarded = 0, kSendToOutput = 1 };

    // The document is the merged document the page belongs to.
    MNTF_ChangeLayerOp(const std::wstring& title, const std::wstring& cancelLabel, const MNTF_Encoding& encoding,
                       const FONT_ResourceContext& context, const std::vector<std::int32_t>& objectIds,
                       std::int32_t operationKind, const MNTF_DisplayList& list, const CPDF_Page& page,
                       const CPDF_Doc& document);

    // The argument is the result dictionary (a GNRC_AtomDict, may be null).
    // True when done or when there was nothing to move, false when cancelled.
    bool Run(void* argument) override;

    int TargetDrawType(int drawType) const;
    static int DrawTypeFromMarks(const MNTF_MembershipIds& ids, const CPDF_MarksList& marks);
    // The marks of the list with its merge memberships replaced by those of
    // the draw type: marks before the first membership mark, the new
    // membership marks, then the other marks, each group in order.
    static CPDF_MarksList ReplaceMembershipMarks(int drawType, const std::vector<CPDF_MarksList>& membershipMarks,
                                                 const CPDF_MarksList& marks);

private:
    bool Moves(std::int32_t id) const;
    void Rewrite();

    MNTF_Encoding m_encoding;
    FONT_ResourceContext m_context;
    std::vector<std::int32_t> m_objectIds;
    std::vector<std::int32_t> m_sortedIds;
    std::int32_t m_operationKind;
    MNTF_DisplayList m_list;
    CPDF_Page m_page;
    CPDF_Doc m_document;
};
