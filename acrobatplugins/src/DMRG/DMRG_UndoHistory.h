#pragma once
// The snapshots of one page of a merged document, oldest first (at most 26),
// with a cursor on the snapshot that describes the page as it stands. The
// operation runner starts the history for the page shown before an undoable
// run and records a snapshot after every run whose result is undoable.
#include <cstddef>
#include <vector>

#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_Page.h"
#include "DMRG/DMRG_UndoRecord.h"
#include "GNRC/GNRC_AtomDict.h"
#include "HOST/HOST_Types.h"
#include "MNTF/MNTF_DisplayList.h"

class DMRG_UndoHistory {
public:
    static constexpr std::size_t kMaxRecords = 26;

    DMRG_UndoHistory() = default;

    // A page other than the history's own starts it afresh for that page (no
    // page: the history is emptied); a base snapshot is taken when the display
    // list holds objects and nothing is recorded yet.
    void Begin(PDPage page, const MNTF_DisplayList& displayList);
    // Drops the snapshots after the cursor, appends one of the page as it
    // stands now, keeps the newest 26 and moves the cursor to the last.
    void Record(const GNRC_AtomDict& result, const MNTF_DisplayList& displayList);
    bool CanUndo(PDPage page) const;
    bool CanRedo(PDPage page) const;
    // Moves the cursor one snapshot back (forward) and puts the page and the
    // display list back as that snapshot has them. Nothing when there is no
    // snapshot that way.
    void Undo(MNTF_DisplayList& displayList);
    void Redo(MNTF_DisplayList& displayList);

    PDPage GetPage() const { return m_page; }
    const CPDF_Page& GetPageObject() const { return m_pageObject; }
    const std::vector<DMRG_UndoRecord>& GetRecords() const { return m_records; }
    std::size_t GetCursor() const { return m_cursor; }

private:
    void Restore(const DMRG_UndoRecord& record, MNTF_DisplayList& displayList);

    PDPage m_page = 0;
    CPDF_Page m_pageObject;
    std::vector<DMRG_UndoRecord> m_records;
    std::size_t m_cursor = 0;
};

// The page object of a page the host shows (a null page for none).
CPDF_Page DMRG_PageObjectOf(PDPage page);
// The same page object over a wrapper of its document that the caller
// already holds: objects of one wrapper put into the other's would be
// copied as if they came from another document.
CPDF_Page DMRG_PageObjectOf(PDPage page, const CPDF_Doc& doc);
