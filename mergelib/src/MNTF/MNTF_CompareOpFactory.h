#pragma once
// The maker of the compare's long-running operations. It holds what they
// share (a progress title and cancel label per kind of operation, the
// encoding of the content they write, one font resource context) and makes
// a new operation on every request, each in a list of one operation handle
// that the plug-in's runner runs under its progress dialog. The settings are
// copied into the operation: later changes of the caller's settings do not
// reach it. Copies of the factory share the resource context.
#include <cstdint>
#include <string>
#include <vector>

#include "CPDF/CPDF_Doc.h"
#include "FONT/FONT_ResourceContext.h"
#include "GNRC/GNRC_Operation.h"
#include "MNTF/MNTF_CompareSettings.h"
#include "MNTF/MNTF_Encoding.h"
#include "MNTF/MNTF_InkDiffSettings.h"
#include "MNTF/MNTF_OperationTexts.h"
#include "MNTF/MNTF_PagePair.h"

class MNTF_CompareOpFactory {
public:
    enum Kind : std::int32_t { kObjectDifferences = 0, kInkDifferences = 1 };
    static constexpr std::int32_t kKindCount = 2;

    // Titles "Comparing Documents" and "Evaluating Ink Differences", cancel
    // labels "Cancel". A null filter object gives the name FlateDecode.
    MNTF_CompareOpFactory(const GLOB_Object& filter, const GLOB_Object& filterParms, const GLOB_Object& streamDict,
                          const FONT_ResourceContext& context);

    static bool IsValidKind(std::int32_t kind) { return kind >= 0 && kind < kKindCount; }
    // Replaces the texts of a kind; false (and nothing changed) for a kind
    // other than 0 and 1.
    bool SetTitle(std::int32_t kind, const std::wstring& title, const std::wstring& cancelLabel);
    // The texts of a kind; empty for a kind other than 0 and 1.
    std::wstring GetTitle(std::int32_t kind) const;
    std::wstring GetCancelLabel(std::int32_t kind) const;

    const MNTF_Encoding& Encoding() const { return m_encoding; }
    const FONT_ResourceContext& ResourceContext() const { return m_context; }

    // One object-difference comparison of the page pairs into the output document.
    std::vector<GNRC_Operation> MakeCompareOps(const CPDF_Doc& inputA, const CPDF_Doc& inputB,
                                               const std::vector<MNTF_PagePair>& pairs,
                                               const MNTF_CompareSettings& settings, const CPDF_Doc& output) const;
    // One ink-difference comparison of the page pairs into the output
    // document, whose pages the object comparison has made.
    std::vector<GNRC_Operation> MakeInkDiffOps(const CPDF_Doc& inputA, const CPDF_Doc& inputB,
                                               const std::vector<MNTF_PagePair>& pairs,
                                               const MNTF_InkDiffSettings& settings, const CPDF_Doc& output) const;

private:
    MNTF_OperationTexts m_texts;
    MNTF_Encoding m_encoding;
    FONT_ResourceContext m_context;
};
