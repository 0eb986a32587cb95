#pragma once
// Interleaves the trap engine's new elements into the page's existing
// content: the engine's elements arrive as input, the page's content is read
// through a parser of its own (in which a delete traps processor removes the
// traps being replaced and, when lists are given, an overprint applier
// adjusts overprint), and each trap goes directly after the object it is
// painted after. An input object with an identifier replaces the page's
// object of that identifier.
//
// The interleave before a trap ends when the page passes the trap's
// paint-after identifier, when the page is exhausted, or when the next page
// element cannot advance the position (a text object whose first string
// already lies beyond it): that element stays pending and follows later.
#include <cstdint>
#include <memory>
#include <vector>

#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_ElementProcessorBase.h"
#include "CPDF/CPDF_Page.h"
#include "TPDF/TPDF_DeleteTrapsProcessor.h"

class CPDE_ElementParser;
class CPDF_FontCache;
class FONT_ResourceContext;

class TPDF_MergeTrapsProcessor : public CPDE_ElementProcessorBase {
public:
    using IdList = std::shared_ptr<const std::vector<std::int32_t>>;

    TPDF_MergeTrapsProcessor(const CPDF_Page& page, const TPDF_DeleteTrapsProcessor& deleteTraps,
                             const IdList& overprintSet, const IdList& overprintClear,
                             const std::shared_ptr<const FONT_ResourceContext>& context = nullptr,
                             const std::shared_ptr<const CPDF_FontCache>& fontCache = nullptr);
    ~TPDF_MergeTrapsProcessor() override;

    void ProcessElement(CPDE_Element& element) override;
    void Finish() override;
    CPDE_ElementProcessorBase* Clone() const override;

    void OpenPageParser();

private:
    bool NextPageElement(CPDE_Element& out);

    CPDF_Page m_page;
    std::unique_ptr<CPDE_ElementParser> m_parser;
    std::unique_ptr<TPDF_DeleteTrapsProcessor> m_deleteTraps;
    std::int32_t m_lastPageId = 0;
    CPDE_Element m_pending;
    std::int32_t m_lastInputId = 0;
    IdList m_set;
    IdList m_clear;
    std::shared_ptr<const FONT_ResourceContext> m_context;
    std::shared_ptr<const CPDF_FontCache> m_fontCache;
};
