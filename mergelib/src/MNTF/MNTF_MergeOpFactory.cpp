/*
 * Builds the operations of the merge without running them. The factory holds the titles, one
 * encoding and one resource context; a create method looks up the title and cancel label of its
 * kind, passes them with its arguments to a new operation, and returns that as a list of one.
 * Titles are read at that moment, so they have to be set before the operation is created.
 */
#include "MNTF/MNTF_MergeOpFactory.h"

#include "MNTF/MNTF_ChangeLayerOp.h"
#include "MNTF/MNTF_CreateDisplayListOp.h"
#include "MNTF/MNTF_CreateMergeOutputOp.h"

// The filter, its parameters and the stream dictionary are used only here, to make the encoding;
// the operations that write or read content later receive the finished encoding. The list gives
// default titles by kind, without cancel labels.
MNTF_MergeOpFactory::MNTF_MergeOpFactory(const GLOB_Object& filter, const GLOB_Object& filterParms,
                                         const GLOB_Object& streamDict, const FONT_ResourceContext& context)
    : m_texts({L"Merging Documents", L"Creating Merged Output Document", L"Analysing Page", L"Selecting Objects",
               L"Sending Objects To Discard Layer", L"Sending Objects To Output Layer", L"Changing Paint Order",
               L"Creating Hightlight"}),
      m_encoding(MNTF_MakeEncoding(filter, filterParms, streamDict)),
      m_context(context) {}

// Changes the texts for operations created from now on. Those already created got their texts by
// value and keep them.
bool MNTF_MergeOpFactory::SetTitle(std::int32_t kind, const std::wstring& title, const std::wstring& cancelLabel) {
    return m_texts.Set(kind, title, cancelLabel);
}

std::wstring MNTF_MergeOpFactory::GetTitle(std::int32_t kind) const { return m_texts.Title(kind); }

std::wstring MNTF_MergeOpFactory::GetCancelLabel(std::int32_t kind) const { return m_texts.CancelLabel(kind); }

std::vector<GNRC_Operation> MNTF_MergeOpFactory::CreateMergeLayersOp(const CPDF_Doc& inputA, const CPDF_Doc& inputB,
                                                                     const MNTF_LayerNameSet& names,
                                                                     const std::vector<MNTF_PagePair>& pairs,
                                                                     const CPDF_Doc& output) const {
    // The operation takes the page pairs before the layer names, the other way round from this
    // method's parameters. The new object goes straight into the GNRC_Operation, and the factory
    // keeps no pointer to it.
    auto* op = new MNTF_CreateMergeLayersOp(GetTitle(kMergeLayers), GetCancelLabel(kMergeLayers), m_encoding,
                                            m_context, inputA, inputB, pairs, names, output);
    return {GNRC_Operation(op)};
}

std::vector<GNRC_Operation> MNTF_MergeOpFactory::CreateMergeOutputOp(const CPDF_Doc& merged, bool adjustTraps,
                                                                     bool trapNewBorders,
                                                                     const CPDF_Doc& output) const {
    // Both trap switches are passed on unchanged; nothing here checks that the document really is
    // a merged one.
    auto* op = new MNTF_CreateMergeOutputOp(GetTitle(kMergeOutput), GetCancelLabel(kMergeOutput), m_encoding,
                                            m_context, merged, adjustTraps, trapNewBorders, output);
    return {GNRC_Operation(op)};
}

std::vector<GNRC_Operation> MNTF_MergeOpFactory::CreateDisplayListOp(const CPDF_Page& page, const CPDF_Doc& merged,
                                                                     MNTF_DisplayList* result,
                                                                     bool lazyOutlines) const {
    // The result pointer is handed to the operation as it is, so the list behind it has to outlive
    // the operation's use of it.
    auto* op = new MNTF_CreateDisplayListOp(GetTitle(kDisplayList), GetCancelLabel(kDisplayList), m_encoding, m_context,
                                            page, merged, result, lazyOutlines);
    return {GNRC_Operation(op)};
}

std::vector<GNRC_Operation> MNTF_MergeOpFactory::CreateArrangeDisplayListOp(const MNTF_DisplayList& list,
                                                                            bool outlinesOnly) const {
    // Uses the same title kind as CreateDisplayListOp, so both steps show the same text, and a
    // title set for that kind changes both. It works on an existing list and needs neither
    // encoding nor context.
    auto* op = new MNTF_ArrangeDisplayListOp(GetTitle(kDisplayList), GetCancelLabel(kDisplayList), list, outlinesOnly);
    return {GNRC_Operation(op)};
}

std::vector<GNRC_Operation> MNTF_MergeOpFactory::CreateToOutputLayerOp(const std::vector<std::int32_t>& objectIds,
                                                                       const MNTF_DisplayList& list,
                                                                       const CPDF_Page& page,
                                                                       const CPDF_Doc& merged) const {
    // Sending to the output and sending to the discard are one operation class. The two methods
    // differ only in the direction constant and the title kind, so a change to the arguments
    // belongs in both.
    auto* op = new MNTF_ChangeLayerOp(GetTitle(kToOutputLayer), GetCancelLabel(kToOutputLayer), m_encoding, m_context,
                                      objectIds, MNTF_ChangeLayerOp::kSendToOutput, list, page, merged);
    return {GNRC_Operation(op)};
}

std::vector<GNRC_Operation> MNTF_MergeOpFactory::CreateToDiscardLayerOp(const std::vector<std::int32_t>& objectIds,
                                                                        const MNTF_DisplayList& list,
                                                                        const CPDF_Page& page,
                                                                        const CPDF_Doc& merged) const {
    // The counterpart of CreateToOutputLayerOp, with the object identifiers taken from the same
    // kind of display list and page.
    auto* op = new MNTF_ChangeLayerOp(GetTitle(kToDiscardLayer), GetCancelLabel(kToDiscardLayer), m_encoding,
                                      m_context, objectIds, MNTF_ChangeLayerOp::kSendToDiscarded, list, page, merged);
    return {GNRC_Operation(op)};
}

std::vector<GNRC_Operation> MNTF_MergeOpFactory::CreateSelectObjectsOp(const std::vector<int>& hits,
                                                                       const MNTF_DisplayList& list,
                                                                       std::int32_t drawTypeMask, double strokeLevel,
                                                                       double fillLevel,
                                                                       MNTF_SelectionList* selection,
                                                                       GLOB_StreamData* target) const {
    // Like the arranging step, this gets no encoding or context. The selection and the target
    // stream are passed as plain pointers, so the caller has to keep both alive for as long as the
    // operation may use them.
    auto* op = new MNTF_SelectObjectsOp(GetTitle(kSelectObjects), GetCancelLabel(kSelectObjects), hits, list,
                                        drawTypeMask, strokeLevel, fillLevel, selection, target);
    return {GNRC_Operation(op)};
}
