// The commands on the selection of a merged page: the moves between the
// Output and the Discarded layers, their undo and redo, and the colour of
// the selection's highlight.
#include "ADMC/ADMC_Suites.h"
#include "ADMC/ADMC_Utils.h"
#include "CPDF/CPDF_PDFL_Impl.h"
#include "DMRG/DMRG_Plugin.h"
#include "PDFL/PDFL_PDCalls7.h"
#include "XCHG/XCHG_AVCalls7.h"

void DMRG_RefreshPage(PDPage page) {
    if (!page) return;
    DMRG_RefreshLayerDisplay(page);
    PDFL_PDPageLayersChanged(page, 1);
}

void DMRG_Plugin::MoveToOutput() { MoveSelection(true); }
void DMRG_Plugin::MoveToDiscarded() { MoveSelection(false); }

void DMRG_Plugin::MoveSelection(bool toOutput) {
    RunReported([&] {
        // A command that the host shows disabled does nothing when run anyway.
        if (!CanChangeLayer()) return;
        if (toOutput ? IsSelectionAllOutput() : IsSelectionAllDiscarded()) return;
        // The selection belongs to the listed page: after a page turn it is
        // not applied to the page shown now.
        PDPage page = DMRG_FrontPage();
        if (!page || page != m_listedPage) return;
        CPDF_Doc merged;
        CPDF_PDFL_WrapPDDoc(merged, XCHG_AVDocGetPDDoc(XCHG_AVAppGetActiveDoc()));
        const CPDF_Page pageObject = DMRG_PageObjectOf(page, merged);
        const std::vector<std::int32_t> ids = m_selection->GetObjectIds(true);
        std::vector<GNRC_Operation> operations =
            toOutput ? m_factory.CreateToOutputLayerOp(ids, m_displayList, pageObject, merged)
                     : m_factory.CreateToDiscardLayerOp(ids, m_displayList, pageObject, merged);
        RunOperations(operations, true);
        ReselectAfterChange(page, std::vector<int>(ids.begin(), ids.end()));
    });
}

void DMRG_Plugin::Undo() { StepHistory(true); }
void DMRG_Plugin::Redo() { StepHistory(false); }

void DMRG_Plugin::StepHistory(bool back) {
    ADMC_AutoResourceContextGuard guard;
    // A command that the host shows disabled does nothing when run anyway.
    if (!(back ? CanUndo() : CanRedo())) return;
    PDPage page = DMRG_FrontPage();
    if (back)
        m_undo.Undo(m_displayList);
    else
        m_undo.Redo(m_displayList);
    const std::vector<std::int32_t> ids = m_selection->GetObjectIds(true);
    ReselectAfterChange(page, std::vector<int>(ids.begin(), ids.end()));
}

void DMRG_Plugin::ReselectAfterChange(PDPage page, const std::vector<int>& ids) {
    m_pageViewImage.ClearCaptureFlag();
    m_selection = std::make_shared<MNTF_SelectionList>();
    DMRG_RefreshPage(page);
    Refresh(ids);
}

void DMRG_Plugin::ChooseHighlightColor() {
    RunReported([&] {
        const ADMRGBColor current{m_highlight.red, m_highlight.green, m_highlight.blue};
        // A cancelled picker leaves the colour as it was.
        ADMRGBColor chosen = current;
        if (sADMBasic && sADMBasic->ChooseColor) sADMBasic->ChooseColor(nullptr, &current, &chosen);
        m_highlight.red = chosen.red;
        m_highlight.green = chosen.green;
        m_highlight.blue = chosen.blue;
        UpdateColorIcon();
        ReplaceColorMenuItem();
        if (m_selection->Size() > 0) {
            m_pageViewImage.Restore();
            if (AVDoc doc = XCHG_AVAppGetActiveDoc()) {
                AVPageView view = XCHG_AVDocGetPageView(doc);
                AVDevRect aperture{};
                XCHG_AVPageViewGetAperture(view, &aperture);
                ShowPage(view, aperture);
            }
        }
    });
}

void DMRG_Plugin::ReplaceColorMenuItem() {
    if (m_menuItems.size() < 7 || !m_menuItems[6] || !m_menuItems[6]->GetItem()) return;
    XCHG_MenuItem<DMRG_Plugin>& old = *m_menuItems[6];
    AVMenu menu = XCHG_AVMenuItemGetParentMenu(old.GetItem());
    const ASInt32 index = menu ? XCHG_AVMenuGetMenuItemIndex(menu, old.GetItem()) : APPEND_MENUITEM;
    old.Remove();
    auto item = std::make_unique<XCHG_MenuItem<DMRG_Plugin>>(this, &DMRG_Plugin::ChooseHighlightColor,
                                                             &DMRG_Plugin::IsAlwaysEnabled);
    item->CreateWithIcon(10013, "VORN:DMRG_MergeColorMenu", 0, 0, DMRG_MakeColorIcon(m_highlight));
    if (menu) XCHG_AVMenuAddMenuItem(menu, item->GetItem(), index);
    // The old item may be the one whose command runs now: it goes at the
    // next replacement, not under its own feet.
    m_retiredColorItem = std::move(m_menuItems[6]);
    m_menuItems[6] = std::move(item);
}
