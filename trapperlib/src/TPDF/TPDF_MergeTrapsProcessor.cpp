/*
 * Merges two streams ordered by object identifier: input elements pushed in through ProcessElement
 * and page elements pulled from a parser. Before a trap is passed on, page elements are pulled
 * until m_lastPageId reaches the identifier the trap is painted after. A text object that
 * straddles this point is split, and its rest waits in m_pending for the next pull. Finish must
 * come last, as it passes on whatever the page still holds.
 */
#include "TPDF/TPDF_MergeTrapsProcessor.h"

#include "CPDE/CPDE_ElementParser.h"
#include "CPDE/CPDE_PathElement.h"
#include "CPDE/CPDE_TextObjectElement.h"
#include "CPDF/CPDF_ContentOperator.h"
#include "TPDF/TPDF_MarkUtils.h"
#include "TPDF/TPDF_OverprintProcessor.h"

namespace {
}

TPDF_MergeTrapsProcessor::TPDF_MergeTrapsProcessor(const CPDF_Page& page,
                                                   const TPDF_DeleteTrapsProcessor& deleteTraps,
                                                   const IdList& overprintSet, const IdList& overprintClear,
                                                   const std::shared_ptr<const FONT_ResourceContext>& context,
                                                   const std::shared_ptr<const CPDF_FontCache>& fontCache)
    : m_page(page),
      m_deleteTraps(static_cast<TPDF_DeleteTrapsProcessor*>(deleteTraps.Clone())),
      m_set(overprintSet),
      m_clear(overprintClear),
      m_context(context),
      m_fontCache(fontCache) {}

TPDF_MergeTrapsProcessor::~TPDF_MergeTrapsProcessor() = default;

// The copy gets the settings but none of the progress: it opens its own parser and starts again at
// the top of the page.
CPDE_ElementProcessorBase* TPDF_MergeTrapsProcessor::Clone() const {
    return new TPDF_MergeTrapsProcessor(m_page, *m_deleteTraps, m_set, m_clear, m_context, m_fontCache);
}

void TPDF_MergeTrapsProcessor::OpenPageParser() {
    m_parser = std::make_unique<CPDE_ElementParser>(m_page, 3, m_context.get(), m_fontCache.get());
    m_parser->AddProcessor(*m_deleteTraps);
    if ((m_set && !m_set->empty()) || (m_clear && !m_clear->empty()))
        m_parser->AddProcessor(TPDF_OverprintApplier(m_set, m_clear));
}

// The pending rest of a split text object comes before anything new from the parser, which keeps
// the page's paint order.
bool TPDF_MergeTrapsProcessor::NextPageElement(CPDE_Element& out) {
    if (!m_pending.IsEmpty()) {
        out = m_pending;
        m_pending = CPDE_Element();
        return true;
    }
    if (!m_parser->ParseNext()) return false;
    out = m_parser->Current();
    return !out.IsEmpty();
}

void TPDF_MergeTrapsProcessor::ProcessElement(CPDE_Element& element) {
    if (!m_parser) OpenPageParser();
    const std::int32_t inputId = TPDF_GetObjectID(element);
    // An input object goes out at once without moving the page; its identifier is remembered so
    // that the page's own object can be dropped when it is reached.
    if (inputId != 0) {
        m_lastInputId = inputId;
        PassToNext(element);
        return;
    }
    const std::int32_t t = TPDF_GetPaintAfterId(element);
    CPDE_Element p;
    // The position is compared first because NextPageElement consumes an element, which would be
    // lost if the loop then ended. When t is 0 no page element is pulled.
    while (m_lastPageId < t && NextPageElement(p)) {
        if (p.Type() != CPDE_TextObjectType) {
            int kind = 0;
            const std::int32_t c = TPDF_GetObjectID(p, &kind);
            if (c != 0 && c == m_lastInputId) {
                m_lastPageId = c;
                m_lastInputId = 0;
                continue;
            }
            if (c != 0) {
                const bool clipOnly = p.Type() == CPDE_PathType && p.AsPath()->PaintOperator() == CPDF_Op_n;
                // Parts of kind 1 do not advance the position, so a trap after object 7, painted
                // as kinds 1, 1 and 2, follows all three parts. A kind 0 path that only clips does
                // not advance it either.
                if (kind == 2 || (kind == 0 && !clipOnly)) m_lastPageId = c;
            }
            PassToNext(p);
            continue;
        }
        const std::vector<CPDE_Element>& subs = p.AsTextObject()->SubElements();
        std::size_t split = subs.size();
        std::int32_t last = m_lastPageId;
        for (std::size_t i = 0; i < subs.size(); ++i) {
            if (subs[i].Type() != CPDE_TextStringType) continue;
            const std::int32_t id = TPDF_GetObjectID(subs[i]);
            // With t = 5 and strings 4, 5 and 6 the split falls at index 2: 4 and 5 go before the
            // trap, 6 becomes pending.
            if (id > t) {
                split = i;
                break;
            }
            if (id != 0) last = id;
        }
        if (split == subs.size()) {
            m_lastPageId = last;
            PassToNext(p);
            continue;
        }
        const std::vector<CPDE_Element> before(subs.begin(), subs.begin() + static_cast<std::ptrdiff_t>(split));
        const std::vector<CPDE_Element> after(subs.begin() + static_cast<std::ptrdiff_t>(split), subs.end());
        m_pending = CPDE_Element::MakeTextObject(after, p.GraphicsState(), p.Marks(), p.Resources());
        // Pulling again here would return the same pending text object and split it at the same
        // place without end.
        if (before.empty()) break;  // nothing of this text object goes before the trap
        m_lastPageId = last;
        CPDE_Element first = CPDE_Element::MakeTextObject(before, p.GraphicsState(), p.Marks(), p.Resources());
        PassToNext(first);
        // The rest of the text object lies beyond t: the trap goes here.
        break;
    }
    PassToNext(element);
}

void TPDF_MergeTrapsProcessor::Finish() {
    // Without any input the parser is still unopened, yet the page's content has to pass through.
    if (!m_parser) OpenPageParser();
    if (!m_pending.IsEmpty()) {
        CPDE_Element pending = m_pending;
        m_pending = CPDE_Element();
        PassToNext(pending);
    }
    CPDE_Element p;
    while (NextPageElement(p)) {
        // Unmarked elements also report identifier 0, so the test for non-zero keeps them from
        // being taken for the replaced object.
        if (m_lastInputId != 0 && p.Type() != CPDE_TextObjectType && TPDF_GetObjectID(p) == m_lastInputId) {
            m_lastInputId = 0;
            continue;
        }
        PassToNext(p);
    }
}
