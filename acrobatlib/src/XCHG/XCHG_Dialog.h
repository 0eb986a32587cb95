#pragma once
// A Windows dialog made from a dialog template of the plug-in's resources
// that is at the same time a host window: when the dialog is initialised it
// wraps its own window as a host window and subclasses it, so that
// activation, focus, moving, sizing, closing and timer messages take the
// window object's paths, while commands reach OnCommand. It also offers
// operations on the dialog's controls, with list-item data of its own.
#include <vector>

#include "XCHG/XCHG_AVWindowObj.h"

class XCHG_Dialog : public XCHG_AVWindowObj {
public:
    XCHG_Dialog();
    ~XCHG_Dialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    HMODULE GetResourceModule() override;
    void DidCreate() override;
    void WillDestroy() override;
    void DidBecomeKey() override;
    void WillResignKey() override;
    void MouseDown(AVDevCoord x, AVDevCoord y, const AVPlatformEvent* event) override;
    void DidMove(const AVDevRect& frame) override;
    void KeyDown(ASUns16 key, const AVPlatformEvent* event) override;
    void Draw(const AVDevRect& update) override;
    void DidActivate() override;
    void DestroyPlatformThing(HWND platformWindow) override;
    virtual UINT GetItemText(int id, char* buffer, int size);
    virtual void SetItemInt(int id, int value);
    virtual void MoveItem(int id, int x, int y, int width, int height);
    virtual void SetButtonImage(int id, HANDLE image, bool isBitmap);
    virtual void SetItemText(int id, const char* text);
    virtual void OnCommand(int id, int unused);
    virtual void DoIdle();
    virtual bool HandleDialogMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // Records the flag; unless it is set, creates the modeless dialog from the
    // template (the localisation module's, else the plug-in's own) and
    // registers it with the host. The second and fourth arguments are not used.
    void CreateModeless(int templateId, int unused1, unsigned char flag, int unused2);

    HWND GetItem(int id) const;
    int GetItemInt(int id) const;
    void EnableItem(int id);
    void DisableItem(int id);
    void ShowItem(int id);
    void HideItem(int id);
    void SelectText(int id, int start, int end);
    bool IsChecked(int id) const;
    void SetChecked(int id, bool checked);
    bool ToggleChecked(int id);
    int ComboGetSelection(int id) const;
    void ComboSetSelection(int id, int index);
    int ComboGetText(int id, int index, char* buffer, int size) const;
    void ComboAppend(int id, const char* text);
    void ComboDelete(int id, int index);
    void ComboReset(int id);
    LPARAM ComboGetData(int id, int index) const;
    void ComboSetData(int id, int index, LPARAM value);
    void ListSelect(int id, int index);
    int ListGetCount(int id) const;
    int ListGetSelection(int id) const;
    bool ListIsSelected(int id, int index) const;
    int ListGetSelectionCount(int id) const;
    int ListGetSelectedItems(int id, int maximum, int* items) const;
    void ListAdd(int id, const char* text);
    void ListInsert(int id, int index, const char* text);
    void ListDelete(int id, int index);
    void ListReset(int id);
    ASUns32 ListGetData(int id, int index) const;
    void ListSetData(int id, int index, ASUns32 value);

    unsigned char GetModelessFlag() const { return m_modeless; }
    void SetResourceModule(HMODULE module) { m_resourceModule = module; }

private:
    unsigned char m_modeless;
    HMODULE m_resourceModule;
    std::vector<std::vector<ASUns32>> m_listData;  // by control id, then by list item
};

// The dialog procedure of every XCHG_Dialog.
LRESULT XCHG_DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The guarded idle entry of a dialog (nothing registers it with the host).
void XCHG_DialogIdleProc(void* clientData);
