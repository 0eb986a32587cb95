/*
 * Shows a modal about box whose resources come from the localisation module or, failing that, from
 * its fallback module. Show blocks until the dialog ends; meanwhile DidCreate fills in the version
 * line and the picture, and a mouse press ends the dialog. The object owns the loaded bitmap
 * across showings.
 */
#include "XCHG/XCHG_FreebieAboutDialog.h"

#include <string>

#include "WIN32/WIN32_Gdi.h"
#include "WIN32/WIN32_Resources.h"
#include "XCHG/XCHG_HostTables.h"
#include "XCHG/XCHG_LocaleModule.h"
#include "XCHG/XCHG_Resources.h"
#include "XCHG/XCHG_Version.h"

namespace {
constexpr int kAboutTemplate = 20000;
constexpr int kVersionLine = 20010;
constexpr unsigned kVersionText = 20019;
}  // namespace

XCHG_FreebieAboutDialog::XCHG_FreebieAboutDialog() : m_textId(0), m_bitmapId(20015), m_bitmap(0) {}

XCHG_FreebieAboutDialog::~XCHG_FreebieAboutDialog() {
    if (m_bitmap) {
        DeleteObject(m_bitmap);
        m_bitmap = 0;
    }
    Destroy();
}

LRESULT XCHG_FreebieAboutDialog::Show() {
    XCHG_LocaleModule& locale = XCHG_GetLocaleModule();
    const char* name = MAKEINTRESOURCEA(kAboutTemplate);
    SetResourceModule(locale.GetResourceModule());
    LRESULT result = DialogBoxParamA(GetResourceModule(), name, XCHG_GetMainWindow(), &XCHG_DialogProc,
                                     reinterpret_cast<LPARAM>(this));
    // DialogBoxParamA gives 0 or -1 when it cannot show the dialog, so the fallback is tried. A
    // dialog ended with a result of 0 or less would therefore be shown a second time.
    if (result <= 0) {
        SetResourceModule(locale.GetFallbackModule());
        result = DialogBoxParamA(GetResourceModule(), name, XCHG_GetMainWindow(), &XCHG_DialogProc,
                                 reinterpret_cast<LPARAM>(this));
    }
    return result;
}

void XCHG_FreebieAboutDialog::DidCreate() {
    char text[256];
    text[0] = '\0';
    XCHG_LoadString(kVersionText, text, static_cast<int>(sizeof text));
    std::string line = std::string(text) + " " + XCHG_GetPluginVersionText();
    SetItemText(kVersionLine, line.c_str());

    // A bitmap left from an earlier showing is deleted first, or its handle would be lost.
    if (m_bitmap) {
        DeleteObject(m_bitmap);
        m_bitmap = 0;
    }
    XCHG_LocaleModule& locale = XCHG_GetLocaleModule();
    const char* picture = MAKEINTRESOURCEA(static_cast<WORD>(m_bitmapId));
    m_bitmap = LoadBitmapA(locale.GetResourceModule(), picture);
    if (!m_bitmap) m_bitmap = LoadBitmapA(locale.GetFallbackModule(), picture);
    // The same number names the bitmap resource and the control that displays it.
    SendDlgItemMessageA(GetPlatformWindow(), static_cast<WORD>(m_bitmapId), STM_SETIMAGE, IMAGE_BITMAP,
                        static_cast<LPARAM>(m_bitmap));
}

void XCHG_FreebieAboutDialog::MouseDown(AVDevCoord, AVDevCoord, const AVPlatformEvent*) {
    // IDOK is positive, so Show takes it as success and does not retry.
    EndDialog(GetPlatformWindow(), IDOK);
}
