/*
 * Turns the user's gestures on a page into messages for the plug-in object. DoClick sends
 * selection messages directly. The context menu takes a longer path: the host calls
 * ContextMenuProc, AddContextMenuItems fills the menu and keeps one record per item, and a chosen
 * item comes back through RecordExecuteProc to DispatchAction. Both ends of that path share
 * m_candidates and m_items, which are rebuilt whenever the menu is filled and must stay unchanged
 * until the choice arrives. Without a plug-in set, activation, deactivation and the menu do
 * nothing.
 */
#include "DMRG/DMRG_MergeTool.h"

#include "ADMC/ADMC_Utils.h"
#include "CPDF/CPDF_PDFL_Impl.h"
#include "DMRG/DMRG_ContextMenuActionMsg.h"
#include "DMRG/DMRG_Plugin.h"
#include "DMRG/DMRG_SelectByPositionMsg.h"
#include "MNTF/MNTF_MergeLayers.h"
#include "PDFL/PDFL_CorCalls7.h"
#include "UWIN/UWIN_Utils.h"
#include "XCHG/XCHG_AVCalls7.h"
#include "XCHG/XCHG_CallbackGuard.h"
#include "XCHG/XCHG_HostTables.h"
#include "XCHG/XCHG_PageView.h"
#include "XCHG/XCHG_Resources.h"

// The host holds the bare address of a record as the data of its menu item, so a record must
// neither move nor die while that item can be chosen. It owns its callback and its icon;
// DeleteItemRecords releases both.
struct DMRG_MergeTool::ItemRecord {
    DMRG_MergeTool* tool;
    int action;
    int index;
    ASCallback execute = 0;
    HBITMAP icon = 0;
};

namespace {

void ContextMenuProc(ASAtom, AVMenu menu, void*, void* data) {
    XCHG_Guard("DMRG_MergeTool", "AddContextMenuItems",
               [&] { static_cast<DMRG_MergeTool*>(data)->AddContextMenuItems(menu); });
}

// Clamps before the cast, because converting a double outside the range of BYTE is undefined. The
// negated test also sends NaN to 0. Fractions are cut off, not rounded: 0.5 * 255 = 127.5 gives
// 127.
BYTE Scaled(double component, int fraction) {
    double v = component * fraction;
    if (!(v > 0)) return 0;
    if (v > 255) return 255;
    return static_cast<BYTE>(v);
}

// The icon of a candidate: the bitmap of its layer, recoloured in the
// object's colour where the layer's picture asks for it.
HBITMAP CandidateIcon(int layer, const CPDF_Color& color) {
    const double c[3] = {color.GetComponent(0), color.GetComponent(1), color.GetComponent(2)};
    auto rgb = [&](int fraction) { return RGB(Scaled(c[0], fraction), Scaled(c[1], fraction), Scaled(c[2], fraction)); };
    // Layers outside 1 to 11 keep this picture and, like layers 1 and 2, have their white
    // recoloured.
    unsigned id = 1015;
    bool whiteToColour = false;
    switch (layer) {
        case 1: id = 1016; whiteToColour = true; break;
        case 2: id = 1017; whiteToColour = true; break;
        case 3: id = 1023; break;
        case 4: id = 1019; break;
        case 5: id = 1018; break;
        case 6: id = 1022; break;
        case 7: id = 1020; break;
        case 8: id = 1021; break;
        case 9: id = 1025; break;
        case 10:
        case 11: id = 1024; break;
        default: whiteToColour = true; break;
    }
    HBITMAP bitmap = static_cast<HBITMAP>(XCHG_LoadImage(id, true));
    // Without a picture the menu item is still added, just with no icon.
    if (!bitmap) return 0;
    auto replace = [&](COLORREF from, COLORREF to) {
        // The old bitmap is deleted only when a different one came back; on failure the previous
        // one stays in use. The caller owns whatever bitmap is finally returned.
        HBITMAP painted = UWIN_ReplaceColor(bitmap, from, to);
        if (painted && painted != bitmap) {
            XCHG_DeleteImage(bitmap, true);
            bitmap = painted;
        }
    };
    if (whiteToColour) {
        replace(RGB(255, 255, 255), rgb(255));
    } else if (layer == 5) {
        // The picture of layer 5 marks four shades with black, red, green and blue: full, three
        // quarters, half and a quarter of the object's colour. A component of 0.5 gives 127, 95,
        // 63 and 31.
        replace(RGB(0, 0, 0), rgb(255));
        replace(RGB(255, 0, 0), rgb(191));
        replace(RGB(0, 255, 0), rgb(127));
        replace(RGB(0, 0, 255), rgb(63));
    }
    return bitmap;
}

}  // namespace

DMRG_MergeTool::DMRG_MergeTool() : m_plugin(nullptr) {}

DMRG_MergeTool::~DMRG_MergeTool() {
    m_plugin = nullptr;
    DeleteItemRecords();
}

void DMRG_MergeTool::Activate(ASBool) {
    if (!m_plugin) return;
    m_plugin->DoMerge();
    // Registered once: activating the tool again adds no second procedure.
    if (!m_contextMenuProc) {
        // The host gets this object as the callback's data, and the registration outlasts
        // Deactivate. AddContextMenuItems therefore checks for itself that the tool is active.
        m_contextMenuProc = PDFL_ASCallbackCreate(XCHG_GetExtensionID(), reinterpret_cast<void*>(&ContextMenuProc));
        XCHG_AVAppRegisterForContextMenuAddition(PDFL_ASAtomFromString("Page"), m_contextMenuProc, this);
    }
}

ASBool DMRG_MergeTool::ComputeEnabled() { return XCHG_AVAppGetActiveDoc() ? 1 : 0; }

void DMRG_MergeTool::Deactivate() {
    if (!m_plugin) return;
    m_plugin->EndMergeState();
}

ASAtom DMRG_MergeTool::GetType() { return PDFL_ASAtomFromString("VORN:DMRG_Merge"); }

// Lets the user drag first and decides afterwards, from the size of the rectangle, whether it was
// a click or a region. Returns 1 when the tool has used the gesture and 0 when it is left to the
// host.
ASBool DMRG_MergeTool::DoClick(AVPageView view, AVDevCoord x, AVDevCoord y, AVFlagBits16 flags, ASInt16) {
    AVDevRect rect{};
    XCHG_AVPageViewDragOutNewRect(view, x, y, &rect);
    const std::int32_t extend = flags & AV_SHIFT ? 1 : 0;
    // Both sides must be small: 9 x 9 is a click, while 10 x 2 already selects a region.
    if (rect.right - rect.left <= kClickSize && rect.bottom - rect.top <= kClickSize) {
        PDAnnot annot{};
        if (XCHG_AVPageViewIsAnnotAtPoint(view, x, y, &annot)) {
            // The host handles clicks on notes (the report's, for one).
            if (!XCHG_AVPageViewIsFocusAnnot(view, annot)) {
                XCHG_AVPageViewSetFocusAnnot(view, annot, nullptr);
                XCHG_AVPageViewFocusAnnotPerformOp(view, 2);
            }
            return 0;
        }
        // Page coordinates in reals: the host's fixed-point conversion
        // stops at 32,767 points, short of the far part of a large page.
        const GRPH_Point point = XCHG_PageView::DevicePointToPage(view, x, y);
        Dispatch(DMRG_SelectByPositionMsg::AtPoint(extend, point.x, point.y));
        return 1;
    }
    const GRPH_Rect region = XCHG_PageView::DeviceRectToPage(view, rect);
    Dispatch(DMRG_SelectByPositionMsg::InRegion(extend, region.x0, region.y0, region.x1, region.y1));
    return 1;
}

// Call this only once the host's menu no longer offers the items, since they point at these
// records. The records are kept after the menu has been filled because the choice arrives later.
void DMRG_MergeTool::DeleteItemRecords() {
    for (auto& record : m_items) {
        if (record->execute) PDFL_ASCallbackDestroy(record->execute);
        if (record->icon) XCHG_DeleteImage(record->icon, true);
    }
    m_items.clear();
}

void DMRG_MergeTool::AddContextMenuItems(AVMenu menu) {
    if (!m_plugin || !GetTool() || XCHG_AVAppGetActiveTool() != GetTool()) return;
    // Removing an item moves the rest up, so index 0 is taken until none is left. Each acquired
    // item has to be released again, and the break keeps a null item from looping forever.
    while (XCHG_AVMenuGetNumMenuItems(menu) > 0) {
        AVMenuItem item = XCHG_AVMenuAcquireMenuItemByIndex(menu, 0);
        if (!item) break;
        XCHG_AVMenuItemRemove(item);
        XCHG_AVMenuItemRelease(item);
    }
    DeleteItemRecords();
    m_candidates.clear();

    // With no document or page view the candidates stay empty, and the menu holds only the entries
    // that depend on the selection. Below, a non-empty list therefore implies that doc is valid.
    AVDoc doc = XCHG_AVAppGetActiveDoc();
    AVPageView view = doc ? XCHG_AVDocGetPageView(doc) : 0;
    if (view) {
        AVDevCoord x = 0, y = 0;
        XCHG_AVPageViewGetMousePosition(view, &x, &y);
        m_plugin->HitTest(XCHG_PageView::DevicePointToPage(view, x, y), m_candidates);
    }
    if (!m_candidates.empty()) {
        CPDF_Doc merged;
        CPDF_PDFL_WrapPDDoc(merged, XCHG_AVDocGetPDDoc(doc));
        const MNTF_MergeLayers layers(merged);
        const std::string inputs[2] = {layers.GetInputName(1), layers.GetInputName(2)};
        for (size_t i = 0; i < m_candidates.size(); ++i) {
            const MNTF_ObjectEntry entry = m_plugin->GetDisplayList().GetEntry(m_candidates[i]);
            const int drawType = entry.GetDrawType();
            // Paths from a document are only shown here, never opened.
            const std::string text = drawType == 0 || drawType == 5   ? ADMC_FormatString(10021, inputs[0])
                                     : drawType == 1 || drawType == 6 ? ADMC_FormatString(10021, inputs[1])
                                                                      : ADMC_LoadString(10020);
            // The item carries the position in m_candidates, not the object's own index;
            // DispatchAction looks that up when the item is chosen.
            AddMenuItem(menu, text, "VORN:DMRG_CMSelectObject", CandidateIcon(entry.GetElementType(), entry.GetColorArray()),
                        DMRG_ContextMenuActionMsg::kSelectObject, static_cast<int>(i));
        }
        // Action -1 matches no case in DispatchAction, so this entry can never send a message.
        AddMenuItem(menu, ADMC_LoadString(10022), "VORN:DMRG_CMSeparator", 0, -1, 0);
    }
    // Each move is offered only if the whole selection is on the side it leaves. The separator
    // follows only when a move was added, whereas Deselect All is added every time.
    bool moves = false;
    if (m_plugin->IsSelectionAllDiscarded()) {
        AddMenuItem(menu, ADMC_LoadString(10025), "VORN:DMRG_CMAdd", 0, DMRG_ContextMenuActionMsg::kToOutput, 0);
        moves = true;
    }
    if (m_plugin->IsSelectionAllOutput()) {
        AddMenuItem(menu, ADMC_LoadString(10024), "VORN:DMRG_CMDiscard", 0, DMRG_ContextMenuActionMsg::kToDiscarded, 0);
        moves = true;
    }
    if (moves) AddMenuItem(menu, ADMC_LoadString(10022), "VORN:DMRG_CMSeparator", 0, -1, 0);
    AddMenuItem(menu, ADMC_LoadString(10023), "VORN:DMRG_CMDeselectAll", 0, DMRG_ContextMenuActionMsg::kDeselectAll, 0);
}

namespace {
// Declared ahead because AddMenuItem needs its address.
void RecordExecuteProc(void* data);
}

// Takes over the icon: from here on the record is responsible for deleting it.
void DMRG_MergeTool::AddMenuItem(AVMenu menu, const std::string& text, const char* name, HBITMAP icon, int action,
                                 int index) {
    auto record = std::make_unique<ItemRecord>();
    record->tool = this;
    record->action = action;
    record->index = index;
    record->icon = icon;
    AVMenuItem item = XCHG_AVMenuItemNew(text.c_str(), name, 0, 0, 0, 0, icon, XCHG_GetExtensionID());
    record->execute = PDFL_ASCallbackCreate(XCHG_GetExtensionID(), reinterpret_cast<void*>(&RecordExecuteProc));
    XCHG_AVMenuItemSetExecuteProc(item, record->execute, record.get());
    // Moving the unique_ptr, or growing the vector later, leaves the record itself in place, so
    // the address given to the host above stays valid.
    m_items.push_back(std::move(record));
    XCHG_AVMenuAddMenuItem(menu, item, APPEND_MENUITEM);
}

void DMRG_MergeTool::DispatchAction(int action, int index) {
    switch (action) {
        case DMRG_ContextMenuActionMsg::kSelectObject: {
            // An index outside the current candidates is dropped without a message.
            if (index < 0 || static_cast<size_t>(index) >= m_candidates.size()) return;
            // Shift is read when the item is chosen, not when the menu was opened.
            const std::int32_t shift = XCHG_AVSysGetModifiers() & AV_SHIFT ? 1 : 0;
            Dispatch(DMRG_ContextMenuActionMsg(action, shift, m_candidates[static_cast<size_t>(index)]));
            break;
        }
        case DMRG_ContextMenuActionMsg::kToOutput:
        case DMRG_ContextMenuActionMsg::kToDiscarded:
            Dispatch(DMRG_ContextMenuActionMsg(action, -1, 0));
            break;
        case DMRG_ContextMenuActionMsg::kDeselectAll:
            Dispatch(DMRG_ContextMenuActionMsg(action, 0, 0));
            break;
        default:
            break;
    }
}

namespace {
void RecordExecuteProc(void* data) {
    XCHG_Guard("DMRG_MergeTool", "DispatchAction", [&] {
        auto* record = static_cast<DMRG_MergeTool::ItemRecord*>(data);
        record->tool->DispatchAction(record->action, record->index);
    });
}
}  // namespace
