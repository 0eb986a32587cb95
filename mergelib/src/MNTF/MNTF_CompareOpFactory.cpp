/*
 * Turns a compare request into a runnable operation. Each request reads the current title and
 * cancel label of its kind, adds the stored encoding and font context, and wraps the new operation
 * in a handle as a list of one. The comparing itself happens later, when the operation runs. Text
 * changes therefore reach only operations made after them.
 */
#include "MNTF/MNTF_CompareOpFactory.h"

#include "MNTF/MNTF_CompareOp.h"
#include "MNTF/MNTF_CreateInkDiffLayersOp.h"

// The titles stand in the order of Kind: index 0 is the object comparison, index 1 the ink
// comparison.
MNTF_CompareOpFactory::MNTF_CompareOpFactory(const GLOB_Object& filter, const GLOB_Object& filterParms,
                                             const GLOB_Object& streamDict, const FONT_ResourceContext& context)
    : m_texts({L"Comparing Documents", L"Evaluating Ink Differences"}),
      m_encoding(MNTF_MakeEncoding(filter, filterParms, streamDict)),
      m_context(context) {}

bool MNTF_CompareOpFactory::SetTitle(std::int32_t kind, const std::wstring& title, const std::wstring& cancelLabel) {
    return m_texts.Set(kind, title, cancelLabel);
}

std::wstring MNTF_CompareOpFactory::GetTitle(std::int32_t kind) const { return m_texts.Title(kind); }

std::wstring MNTF_CompareOpFactory::GetCancelLabel(std::int32_t kind) const { return m_texts.CancelLabel(kind); }

std::vector<GNRC_Operation> MNTF_CompareOpFactory::MakeCompareOps(const CPDF_Doc& inputA, const CPDF_Doc& inputB,
                                                                  const std::vector<MNTF_PagePair>& pairs,
                                                                  const MNTF_CompareSettings& settings,
                                                                  const CPDF_Doc& output) const {
    // Nothing here deletes the raw pointer; it goes straight into the handle returned below.
    auto* op = new MNTF_CompareOp(GetTitle(kObjectDifferences), GetCancelLabel(kObjectDifferences), m_encoding,
                                  m_context, inputA, inputB, pairs, settings, output);
    return {GNRC_Operation(op)};
}

std::vector<GNRC_Operation> MNTF_CompareOpFactory::MakeInkDiffOps(const CPDF_Doc& inputA, const CPDF_Doc& inputB,
                                                                  const std::vector<MNTF_PagePair>& pairs,
                                                                  const MNTF_InkDiffSettings& settings,
                                                                  const CPDF_Doc& output) const {
    // When run, this operation uses output page i for pair i and creates a page if the output has
    // too few.
    auto* op = new MNTF_CreateInkDiffLayersOp(GetTitle(kInkDifferences), GetCancelLabel(kInkDifferences), m_encoding,
                                              m_context, inputA, inputB, pairs, settings, output);
    return {GNRC_Operation(op)};
}
