#pragma once
// The report stamp: a small stamp annotation with a fixed icon appearance and
// an attached popup note, put at the top-left corner of a page's visible
// area; found, dated and removed again by its /Name.
#include <ctime>
#include <string>

#include "GLOB/GLOB_Object.h"
#include "GRPH/GRPH_Rect.h"

// Default geometry of the report: the icon and the popup rectangles.
extern const GRPH_Rect CPDF_StampIconRect;
extern const GRPH_Rect CPDF_StampPopupRect;
// The flags both callers pass: NoZoom.
constexpr int CPDF_StampFlags = 8;

// The three report appearances, drawn in a 20 x 20 icon space.
extern const char* const CPDF_StampInfoAppearance;
extern const char* const CPDF_StampWarningAppearance;
extern const char* const CPDF_StampErrorAppearance;

// Adds the stamp named `name` and its popup (named name + "Popup") to the
// page, replacing a stamp of that name once the new one is built. `color`
// points at three components, written into /C.
void CPDF_AddStampAnnot(const GLOB_Object& page, const std::string& contents, bool popupOpen,
                        const std::string& name, const std::string& title, const std::string& appearance,
                        int flags, const double* color, const GRPH_Rect& iconRect, const GRPH_Rect& popupRect);
void CPDF_RemoveStampAnnot(const std::string& name, const GLOB_Object& page);
void CPDF_SetStampAnnotDate(const std::string& name, const GLOB_Object& page, const std::string& date);

// "D:YYYYMMDDHHmmSS" and the local zone offset "+HH'mm'" of the time.
std::string CPDF_FormatPdfDate(std::time_t when);
