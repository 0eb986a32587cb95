#pragma once
// The plug-in's about box (template 20000): a picture and the version line
// "Morvanta Version <version>", shown modally; a mouse press closes it.
#include "XCHG/XCHG_Dialog.h"

class XCHG_FreebieAboutDialog : public XCHG_Dialog {
public:
    XCHG_FreebieAboutDialog();
    ~XCHG_FreebieAboutDialog() override;
    LRESULT Show() override;
    void DidCreate() override;
    void MouseDown(AVDevCoord x, AVDevCoord y, const AVPlatformEvent* event) override;

    void SetTitleId(ASUns32 id) { m_textId = id; }
    void SetBitmapId(ASUns32 id) { m_bitmapId = id; }
    ASUns32 GetTitleId() const { return m_textId; }
    ASUns32 GetBitmapId() const { return m_bitmapId; }
    HBITMAP GetBitmap() const { return m_bitmap; }

private:
    ASUns32 m_textId;
    ASUns32 m_bitmapId;
    HBITMAP m_bitmap;
};
