#pragma once
// Services the dialog layer and the plug-ins share: string resources loaded
// through the dialog manager, message boxes titled with the host's name that are
// host modal windows, measurement units for items, conversions, dashed
// lines and hatching.
//
// Texts of the string table are never used as printf formats: they are
// filled by XCHG_FormatText with typed arguments.
#include <string>
#include <vector>

#include "ADMC/ADMC_Suites.h"
#include "GLIB/GLIB_Exception.h"
#include "XCHG/XCHG_Report.h"

// The text of string resource id of the plug-in, or empty text (after an
// ERROR trace) when it cannot be loaded.
std::string ADMC_LoadString(int id);
std::string iADMC_FormatString(int id, const std::vector<XCHG_FormatArg>& args, std::size_t size);
// The resource text filled with the arguments (at most 511 characters), or
// empty text when the resource text is empty.
template <class... Args>
std::string ADMC_FormatString(int id, Args&&... args) {
    return iADMC_FormatString(id, std::vector<XCHG_FormatArg>{XCHG_FormatArg(args)...}, 512);
}

// Message boxes: modal, titled with the host's name.
void ADMC_AlertNote(const std::string& text);
void ADMC_AlertNoteId(int id);
void ADMC_AlertError(const std::string& text);
void ADMC_AlertErrorId(int id);
void ADMC_AlertErrorFormat(int id, const char* text);
void ADMC_AlertException(const GLIB_Exception& e);
// 1 Yes, 0 No, 2 anything else.
int ADMC_AskYesNoCancel(int id);
bool ADMC_AskYesNo(const std::string& text);
bool ADMC_AskYesNoId(int id);
bool iADMC_AskYesNoText(const std::string& text);
template <class... Args>
bool ADMC_AskYesNoFormat(int id, Args&&... args) {
    return iADMC_AskYesNoText(ADMC_FormatString(id, std::forward<Args>(args)...));
}

// Units: 0 points, 1 inches, 2 millimetres; -1 before they are first set.
void ADMC_SetUnits(int units);
int ADMC_GetUnits();
constexpr ADMUnits ADMC_AppUnitsId = kADMAppUnits1;
inline ADMUnits ADMC_GetAppUnitsId() { return ADMC_AppUnitsId; }
// For tests: back to unset.
void ADMC_ResetUnits();

// The keys held down now: Shift 0x20, Control 0x40, Alt 0x80, Space 0x200.
ASUns32 ADMC_GetModifierKeys();
// The millisecond tick count divided by 16.
ASUns32 ADMC_GetTicks();

void ADMC_MoveItem(ADMItemRef item, ASInt32 x, ASInt32 y);
void ADMC_CopyRect(ADMRect& destination, const ADMRect& source);
struct ADMC_RealRect {
    double left;
    double top;
    double right;
    double bottom;
};
// Each value clamped to the 32-bit range, then truncated toward zero.
void ADMC_RectFromReal(ADMRect& destination, const ADMC_RealRect& source);
// 0xRRGGBB from the high byte of each channel.
ASUns32 ADMC_RGBFromColor(const ADMRGBColor& color);

void ADMC_DrawDashedLine(ADMDrawerRef drawer, ASInt32 x1, ASInt32 y1, ASInt32 x2, ASInt32 y2, const ADMRGBColor& colorA,
                         const ADMRGBColor& colorB, ASUns16 dashLength, bool singleColor);
void ADMC_DrawDashedRect(ADMDrawerRef drawer, ASInt32 left, ASInt32 top, ASInt32 right, ASInt32 bottom,
                         const ADMRGBColor& colorA, const ADMRGBColor& colorB, ASUns16 dashLength, bool singleColor);
void ADMC_DrawHatching(ADMDrawerRef drawer, ASInt32 left, ASInt32 top, ASInt32 right, ASInt32 bottom,
                       const ADMRGBColor& colorA, const ADMRGBColor& colorB, ASUns16 dashLength, ASInt32 lines,
                       bool singleColor);
