/*
 * Binds C++ objects to single dialog items. An object either asks the dialog manager for a new
 * item, whose InitProc then attaches it, or attaches to an existing item in its constructor.
 * Callbacks find the object through the item's user data, checked against the set of live
 * addresses, and call its virtual operations. The animated icon builds on this with only the draw
 * callback.
 */
#include "ADMC/ADMC_ItemBase.h"

#include <set>

#include "ADMC/ADMC_CallbackGuard.h"

namespace {

std::set<const void*>& LiveItems() {
    static std::set<const void*> live;
    return live;
}

// Null for a null item, a suite not yet acquired, or user data that is not a live object.
ADMC_ItemBase* ItemOf(ADMItemRef item) {
    if (!item || !sADMItem) return nullptr;
    return ADMC_ItemBase::FromUserData(sADMItem->GetUserData(item));
}

}  // namespace

struct iADMC_ItemCallbacks {
    static ADMErr InitProc(ADMItemRef item) {
        return ADMC_Guard<ADMErr>("ADMC_ItemBase", "Initialize", static_cast<ADMErr>(0x21494E54), [&]() -> ADMErr {
            ADMC_ItemBase* object = ItemOf(item);
            if (!object) return kADMNoErr;
            object->fItem = item;
            // The reference must be set first, as InstallCallbacks works on fItem. The callbacks
            // are in place before Initialize runs.
            object->InstallCallbacks();
            return object->Initialize();
        });
    }
    static void NotifyProc(ADMItemRef item, ADMNotifierRef notifier) {
        ADMC_GuardVoid("ADMC_ItemBase", "Notify", [&] {
            if (ADMC_ItemBase* object = ItemOf(item)) {
                ADMC_AutoResourceContextGuard guard;
                object->Notify(notifier);
            }
        });
    }
    static ASBool TrackProc(ADMItemRef item, ADMTrackerRef tracker) {
        return ADMC_Guard<ASBool>("ADMC_ItemBase", "Track", 0, [&]() -> ASBool {
            ADMC_ItemBase* object = ItemOf(item);
            if (!object) return 0;
            ADMC_AutoResourceContextGuard guard;
            return object->Track(tracker) ? 1 : 0;
        });
    }
    static void DrawProc(ADMItemRef item, ADMDrawerRef drawer) {
        ADMC_GuardVoid("ADMC_ItemBase", "Draw", [&] {
            if (ADMC_ItemBase* object = ItemOf(item)) {
                ADMC_AutoResourceContextGuard guard;
                object->Draw(drawer);
            }
        });
    }
    static void DestroyProc(ADMItemRef item) {
        ADMC_GuardVoid("ADMC_ItemBase", "OnDestroy", [&] {
            if (ADMC_ItemBase* object = ItemOf(item)) object->OnDestroy();
        });
    }
};

ADMC_ItemBase::ADMC_ItemBase(ASUns32 flags) : m_flags(flags) { LiveItems().insert(this); }

// Needs an existing item and the item suite already acquired. Initialize is not called on this
// path, only for items made by CreateItem.
ADMC_ItemBase::ADMC_ItemBase(ADMItemRef item, ASUns32 flags) : IADMItem(item), m_flags(flags) {
    LiveItems().insert(this);
    sADMItem->SetUserData(item, this);
    InstallCallbacks();
}

// The item itself is not destroyed and keeps its callbacks; with the address gone from the set
// they find no object and do nothing.
ADMC_ItemBase::~ADMC_ItemBase() { LiveItems().erase(this); }

ADMC_ItemBase* ADMC_ItemBase::FromUserData(void* userData) {
    return LiveItems().count(userData) ? static_cast<ADMC_ItemBase*>(userData) : nullptr;
}

ADMErr ADMC_ItemBase::Initialize() { return kADMNoErr; }
void ADMC_ItemBase::Notify(ADMNotifierRef notifier) { sADMItem->DefaultNotify(fItem, notifier); }
bool ADMC_ItemBase::Track(ADMTrackerRef tracker) { return sADMItem->DefaultTrack(fItem, tracker) != 0; }
void ADMC_ItemBase::Draw(ADMDrawerRef drawer) { sADMItem->DefaultDraw(fItem, drawer); }
void ADMC_ItemBase::OnDestroy() {}

// Passes this as an ADMC_ItemBase pointer, the same address the live set holds. fItem is filled in
// by InitProc, not from the returned reference.
bool ADMC_ItemBase::CreateItem(ADMDialogRef dialog, const ADMRect& bounds, ASInt32 id, const char* type) {
    return sADMDialog->CreateItem(dialog, id, type, &bounds, &iADMC_ItemCallbacks::InitProc, this, 0) != 0;
}

bool ADMC_ItemBase::CreateUserItem(ADMDialogRef dialog, const ADMRect& bounds) {
    return CreateItem(dialog, bounds, 0, kADMUserType);
}

// Only the flagged procedures are set, so an override of Track, for example, is not reached
// through these callbacks without TrackFlag.
void ADMC_ItemBase::InstallCallbacks() {
    if (m_flags & NotifyFlag) sADMItem->SetNotifyProc(fItem, &iADMC_ItemCallbacks::NotifyProc);
    if (m_flags & TrackFlag) sADMItem->SetTrackProc(fItem, &iADMC_ItemCallbacks::TrackProc);
    if (m_flags & DrawFlag) sADMItem->SetDrawProc(fItem, &iADMC_ItemCallbacks::DrawProc);
    if (m_flags & DestroyFlag) sADMItem->SetDestroyProc(fItem, &iADMC_ItemCallbacks::DestroyProc);
}

ADMC_AnimatedIconItem::ADMC_AnimatedIconItem() : ADMC_ItemBase(DrawFlag), m_current(0) {}
ADMC_AnimatedIconItem::ADMC_AnimatedIconItem(const std::vector<ADMIconRef>& frames)
    : ADMC_ItemBase(DrawFlag), m_current(0), m_frames(frames) {}
ADMC_AnimatedIconItem::~ADMC_AnimatedIconItem() = default;

// Without an item this does nothing, so frames may be set before the item is created.
void ADMC_AnimatedIconItem::Redraw() {
    if (!fItem) return;
    sADMItem->Invalidate(fItem);
    sADMItem->Update(fItem);
}

void ADMC_AnimatedIconItem::SetFrames(const std::vector<ADMIconRef>& frames) {
    m_frames = frames;
    m_current = 0;
    Redraw();
}

// With three frames the index runs 0, 1, 2, 0; without frames it stays 0.
void ADMC_AnimatedIconItem::NextFrame() {
    ++m_current;
    if (m_frames.empty() || m_current >= m_frames.size()) m_current = 0;
    Redraw();
}

// Clears the whole item first, so nothing of the previous frame remains around a smaller icon. The
// icon is drawn at the item's local origin.
void ADMC_AnimatedIconItem::Draw(ADMDrawerRef drawer) {
    ADMRect local{0, 0, 0, 0};
    sADMItem->GetLocalRect(fItem, &local);
    sADMDrawer->ClearRect(drawer, &local);
    // Without frames there is nothing to show but the cleared rectangle.
    if (m_current >= m_frames.size()) return;
    ADMPoint origin{0, 0};
    sADMDrawer->DrawIcon(drawer, m_frames[m_current], &origin, 0);
}
