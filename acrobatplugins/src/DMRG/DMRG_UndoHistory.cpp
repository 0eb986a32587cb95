/*
 * Keeps snapshots of one page's content and steps through them. Begin ties the history to a page
 * and stores its starting state, Record adds a snapshot after a change, and Undo and Redo move
 * m_cursor and have Restore write that snapshot back to the display list and the page. The cursor
 * marks the snapshot last recorded or restored.
 */
#include "DMRG/DMRG_UndoHistory.h"

#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_PDFL_Impl.h"
#include "COSF/COSF_PDFL_Impl.h"
#include "PDFL/PDFL_PDCalls7.h"

CPDF_Page DMRG_PageObjectOf(PDPage page) {
    if (!page) return CPDF_Page();
    CPDF_Doc doc;
    CPDF_PDFL_WrapPDDoc(doc, PDFL_PDPageGetDoc(page));
    return CPDF_Page(COSF_PDFL_Impl::WrapCosObj(doc, PDFL_PDPageGetCosObj(page)));
}

CPDF_Page DMRG_PageObjectOf(PDPage page, const CPDF_Doc& doc) {
    if (!page) return CPDF_Page();
    return CPDF_Page(COSF_PDFL_Impl::WrapCosObj(doc, PDFL_PDPageGetCosObj(page)));
}

// Another page discards the whole history. The first record, with an empty result, is the state
// before any change, which the first Undo returns to; an empty display list gets no such record.
void DMRG_UndoHistory::Begin(PDPage page, const MNTF_DisplayList& displayList) {
    if (page != m_page) {
        m_records.clear();
        m_cursor = 0;
        m_page = page;
        m_pageObject = DMRG_PageObjectOf(page);
    }
    if (!displayList.IsEmpty() && m_records.empty()) Record(GNRC_AtomDict(), displayList);
}

void DMRG_UndoHistory::Record(const GNRC_AtomDict& result, const MNTF_DisplayList& displayList) {
    // Recording after an undo drops the states that could have been redone: with 5 records and the
    // cursor at 2, records 3 and 4 go.
    if (m_records.size() > 1 && m_cursor + 1 < m_records.size())
        m_records.erase(m_records.begin() + static_cast<std::ptrdiff_t>(m_cursor + 1), m_records.end());
    DMRG_UndoRecord record;
    record.result = result;
    displayList.GetEntryTable(record.objectTable);
    // Without a page object the snapshot holds just the result and the object table.
    if (!m_pageObject.GetObject().IsNullHandle()) {
        GLOB_Object contents = m_pageObject.GetContents();
        // An array of streams is kept as a copy of the array; one stream as it is.
        record.contents = contents.GetType() == GLOB_TypeArray ? GLOB_Object::Duplicate(contents, false) : contents;
        CPDF_ResourcesDict resources = m_pageObject.GetResources();
        GLOB_Object properties = resources.GetPropertiesDict();
        GLOB_Object states = resources.GetExtGStateDict();
        if (!properties.IsNullHandle() && properties.GetType() == GLOB_TypeDict)
            record.properties = GLOB_Object::Duplicate(properties, true);
        if (!states.IsNullHandle() && states.GetType() == GLOB_TypeDict)
            record.graphicsStates = GLOB_Object::Duplicate(states, true);
    }
    m_records.push_back(record);
    // At the limit the oldest snapshot gives way, so the earliest state that Undo can reach moves
    // forward.
    if (m_records.size() > kMaxRecords) m_records.erase(m_records.begin());
    m_cursor = m_records.size() - 1;
}

// Record 0 has nothing before it, so a cursor of 0 means that there is nothing to undo.
bool DMRG_UndoHistory::CanUndo(PDPage page) const {
    return page == m_page && !m_records.empty() && m_cursor > 0;
}

bool DMRG_UndoHistory::CanRedo(PDPage page) const {
    return page == m_page && !m_records.empty() && m_cursor + 1 < m_records.size();
}

void DMRG_UndoHistory::Undo(MNTF_DisplayList& displayList) {
    if (m_records.empty() || m_cursor == 0) return;
    --m_cursor;
    Restore(m_records[m_cursor], displayList);
}

void DMRG_UndoHistory::Redo(MNTF_DisplayList& displayList) {
    // Adding to the cursor instead of subtracting from the size keeps an empty list from wrapping
    // around the unsigned count.
    if (m_cursor + 1 >= m_records.size()) return;
    ++m_cursor;
    Restore(m_records[m_cursor], displayList);
}

void DMRG_UndoHistory::Restore(const DMRG_UndoRecord& record, MNTF_DisplayList& displayList) {
    // The display list is restored even when there is no page object to write to.
    displayList.SetEntryTable(record.objectTable);
    if (m_pageObject.GetObject().IsNullHandle()) return;
    // The page gets copies, so that later moves never change a snapshot.
    const GLOB_Object& contents = record.contents;
    if (!contents.IsNullHandle())
        m_pageObject.SetContents(contents.GetType() == GLOB_TypeArray ? GLOB_Object::Duplicate(contents, false)
                                                                       : contents);
    GLOB_Object resources = m_pageObject.GetResources().GetObject();
    if (resources.IsNullHandle() || resources.GetType() != GLOB_TypeDict) return;
    if (!record.properties.IsNullHandle()) resources.PutKey("Properties", GLOB_Object::Duplicate(record.properties, true));
    if (!record.graphicsStates.IsNullHandle())
        resources.PutKey("ExtGState", GLOB_Object::Duplicate(record.graphicsStates, true));
}
