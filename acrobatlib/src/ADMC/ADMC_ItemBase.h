#pragma once
// One object bound to one item of a dialog-manager (ADM) dialog: the item's
// callbacks routed to virtual operations, so that a custom item (one that
// draws itself) is a small derived class. ADMC_AnimatedIconItem shows a
// sequence of icons and steps through them on request.
//
// Every callback catches every exception (reported; the callback then
// answers as if nothing had been done).
#include <vector>

#include "ADMC/ADMC_Suites.h"

class IADMItem {
public:
    explicit IADMItem(ADMItemRef item = 0) : fItem(item) {}
    ADMItemRef GetItemRef() const { return fItem; }

protected:
    ADMItemRef fItem;
};

class ADMC_ItemBase : public IADMItem {
public:
    enum : ASUns32 { NotifyFlag = 1, TrackFlag = 2, DrawFlag = 4, DestroyFlag = 8 };

    explicit ADMC_ItemBase(ASUns32 flags);
    // Attaches at once: the object becomes the item's user data and the
    // callbacks chosen by the flags are installed.
    ADMC_ItemBase(ADMItemRef item, ASUns32 flags);
    virtual ~ADMC_ItemBase();
    ADMC_ItemBase(const ADMC_ItemBase&) = delete;
    ADMC_ItemBase& operator=(const ADMC_ItemBase&) = delete;

    virtual ADMErr Initialize();
    virtual void Notify(ADMNotifierRef notifier);
    virtual bool Track(ADMTrackerRef tracker);
    virtual void Draw(ADMDrawerRef drawer);
    virtual void OnDestroy();

    // Asks the dialog manager for a new item with this object as user data;
    // true when one was made.
    bool CreateItem(ADMDialogRef dialog, const ADMRect& bounds, ASInt32 id, const char* type);
    bool CreateUserItem(ADMDialogRef dialog, const ADMRect& bounds);
    void InstallCallbacks();

    ASUns32 GetCallbackFlags() const { return m_flags; }
    static ADMC_ItemBase* FromUserData(void* userData);

private:
    friend struct iADMC_ItemCallbacks;
    ASUns32 m_flags;
};

class ADMC_AnimatedIconItem : public ADMC_ItemBase {
public:
    ADMC_AnimatedIconItem();
    explicit ADMC_AnimatedIconItem(const std::vector<ADMIconRef>& frames);
    ~ADMC_AnimatedIconItem() override;
    void Draw(ADMDrawerRef drawer) override;

    // Replaces the frames and restarts at frame 0 (redrawn when attached).
    void SetFrames(const std::vector<ADMIconRef>& frames);
    // Advances to the next frame (wrapping to 0) and redraws.
    void NextFrame();

    size_t GetCurrentFrame() const { return m_current; }
    const std::vector<ADMIconRef>& GetFrames() const { return m_frames; }

private:
    void Redraw();

    size_t m_current;
    std::vector<ADMIconRef> m_frames;
};
