/*
 * Builds, replaces, dates and removes a named stamp with its popup note, and holds the icon
 * drawings as PDF content streams. CPDF_AddStampAnnot places the icon from the page's boxes,
 * builds both annotations and links them, then clears the old pair and adds the new one. The name
 * is the only key between calls: the popup's name is derived from the stamp's, and removal and
 * dating search the page by it. Nothing is remembered here between calls, so the page itself holds
 * the state.
 */
#include "CPDF/CPDF_StampAnnotUtils.h"

#include <cstdio>
#include <cstdlib>

#include "CPDF/CPDF_Color.h"
#include "CPDF/CPDF_Form.h"
#include "CPDF/CPDF_Page.h"
#include "CPDF/CPDF_PopupAnnot.h"
#include "CPDF/CPDF_StampAnnot.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_StreamData.h"

// A const at namespace scope is local to its source file unless an extern declaration came before
// it. The included header supplies that declaration for these constants and the appearance
// strings, so the include must stay for other files to link.
const GRPH_Rect CPDF_StampIconRect(0, 0, 20, 20);
const GRPH_Rect CPDF_StampPopupRect(0, 0, 200, 200);

// The cm line shifts the drawing by -282 and -402, which brings path coordinates into the icon
// space: the disc's left edge at 283.30322 lands at 1.30322 and its top at 421.11914 lands at
// 19.11914. A white background is filled before the shift, then B fills and outlines the disc, and
// the black letter is painted last so that it stays on top. Each piece ends in a newline because
// adjacent literals are joined and the operators need a separator.
const char* const CPDF_StampInfoAppearance =
    "0 0 0 0 k\n"
    "0 0 20.5 20 re\n"
    "f\n"
    "1 0 0 1 -282.0000 -402.000 cm\n"
    "0.25 0.125 0 0 k\n"
    "0 0 0 1 K\n"
    "0 i 1 w 4 M 0 j 0 J []0 d\n"
    "283.30322 411.72803 m\n"
    "283.30322 416.91455 287.50781 421.11914 292.69434 421.11914 c\n"
    "297.88086 421.11914 302.08545 416.91455 302.08545 411.72803 c\n"
    "302.08545 406.5415 297.88086 402.33691 292.69434 402.33691 c\n"
    "287.50781 402.33691 283.30322 406.5415 283.30322 411.72803 c\n"
    "h\n"
    "B\n"
    "0 0 0 1 k\n"
    "290.3457 412.13477 m\n"
    "290.20215 412.13477 290.14795 412.1709 290.14795 412.31494 c\n"
    "290.14795 412.38672 290.16602 412.44092 290.32813 412.47656 c\n"
    "290.66992 412.54883 291.12012 412.60254 291.87598 412.74658 c\n"
    "292.68604 412.90869 293.20801 413.08887 293.31592 413.08887 c\n"
    "293.44189 413.08887 293.49609 413.03467 293.49609 412.81885 c\n"
    "293.49609 412.15283 293.44189 410.56885 293.44189 409.83057 c\n"
    "293.44189 409.07471 293.44189 408.03076 293.49609 407.52686 c\n"
    "293.65771 407.50879 294.43213 407.43652 294.71973 407.32861 c\n"
    "294.77393 407.31055 294.8457 407.23877 294.8457 407.1665 c\n"
    "294.8457 407.05859 294.77393 406.98682 294.66602 406.98682 c\n"
    "294.54004 406.98682 293.69385 407.09473 292.57813 407.09473 c\n"
    "291.42578 407.09473 290.59766 406.98682 290.48975 406.98682 c\n"
    "290.38184 406.98682 290.31006 407.05859 290.31006 407.1665 c\n"
    "290.31006 407.23877 290.38184 407.29297 290.43604 407.31055 c\n"
    "290.7417 407.43652 291.47998 407.50879 291.67773 407.52686 c\n"
    "291.76807 408.71484 291.76807 410.69482 291.67773 412.15283 c\n"
    "291.354 412.15283 290.58008 412.13477 290.3457 412.13477 c\n"
    "292.45215 415.19482 m\n"
    "291.89404 415.19482 291.42578 415.64502 291.42578 416.23877 c\n"
    "291.42578 416.81494 291.89404 417.26465 292.45215 417.26465 c\n"
    "293.00977 417.26465 293.47803 416.81494 293.47803 416.23877 c\n"
    "293.47803 415.64502 293.00977 415.19482 292.45215 415.19482 c\n"
    "h\n"
    "f\n"
    "S";

// Uses the same shift as the info icon, so the triangle's tip at 292.2583 421.0586 lands at
// 10.2583 19.0586. The yellow triangle comes first and the black exclamation mark over it.
const char* const CPDF_StampWarningAppearance =
    "0 0 0 0 k\n"
    "0 0 20.5 20 re\n"
    "f\n"
    "1 0 0 1 -282.0000 -402.000 cm\n"
    "0 0 1 0 k\n"
    "0 0 0 1 K\n"
    "0 i 1 w 4 M 1 j 0 J []0 d\n"
    "292.2583 421.0586 m\n"
    "283.6621 402.6689 l\n"
    "301.6162 402.6689 l\n"
    "292.2583 421.0586 l\n"
    "h\n"
    "B\n"
    "0 0 0 1 k\n"
    "292.2041 406.13037 m\n"
    "291.7959 406.13037 291.50781 406.4541 291.50781 406.87402 c\n"
    "291.50781 407.30615 291.80811 407.61816 292.21582 407.61816 c\n"
    "292.64795 407.61816 292.92383 407.30615 292.92383 406.87402 c\n"
    "292.92383 406.4541 292.64795 406.13037 292.21582 406.13037 c\n"
    "292.2041 406.13037 l\n"
    "291.80811 408.57813 m\n"
    "291.64014 414.3501 l\n"
    "292.79199 414.3501 l\n"
    "292.62402 408.57813 l\n"
    "291.80811 408.57813 l\n"
    "h\n"
    "f\n"
    "S";

const char* const CPDF_StampErrorAppearance =
    "0 0 0 0 k\n"
    "0 0 20.5 20 re\n"
    "f\n"
    "1 0 0 1 -282.0000 -402.000 cm\n"
    "0 0.75 0.75 0 k\n"
    "0 0 0 1 K\n"
    "0 i 1 w 4 M 0 j 0 J []0 d\n"
    "288.9873 402.89795 m\n"
    "283.74512 408.14014 l\n"
    "283.74512 415.5542 l\n"
    "288.9873 420.79639 l\n"
    "296.40137 420.79639 l\n"
    "301.64355 415.5542 l\n"
    "301.64355 408.14014 l\n"
    "296.40137 402.89795 l\n"
    "288.9873 402.89795 l\n"
    "h\n"
    "B\n"
    "0 0 0 1 k\n"
    "294.73096 407.38916 m\n"
    "293.68701 409.17725 l\n"
    "293.26709 409.86133 293.01514 410.30518 292.76318 410.77344 c\n"
    "292.73926 410.77344 l\n"
    "292.51123 410.30518 292.271 409.87305 291.86328 409.16504 c\n"
    "290.89111 407.38916 l\n"
    "289.69092 407.38916 l\n"
    "292.16309 411.48145 l\n"
    "289.78711 415.47705 l\n"
    "290.99902 415.47705 l\n"
    "292.06689 413.58105 l\n"
    "292.36719 413.05322 292.59521 412.64502 292.81104 412.21338 c\n"
    "292.84717 412.21338 l\n"
    "293.0752 412.69336 293.2793 413.06543 293.5791 413.58105 c\n"
    "294.6709 415.47705 l\n"
    "295.8833 415.47705 l\n"
    "293.42334 411.54102 l\n"
    "295.94336 407.38916 l\n"
    "294.73096 407.38916 l\n"
    "h\n"
    "f\n"
    "h\n"
    "f\n"
    "S";

std::string CPDF_FormatPdfDate(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char date[32];
    std::strftime(date, sizeof date, "D:%Y%m%d%H%M%S", &local);
    // The offset is in seconds east of UTC and belongs to the given moment, daylight saving
    // included. For 19800 the division gives 5 hours and the remainder 1800 gives 30 minutes,
    // printed as +05'30'. A remainder has the sign of the offset, so labs keeps a second minus out
    // of the minutes: -12600 becomes -03'30'.
    long offset = local.tm_gmtoff;
    char zone[32];
    std::snprintf(zone, sizeof zone, "%+03i'%02i'", static_cast<int>(offset / 3600),
                  static_cast<int>(std::labs(offset % 3600) / 60));
    return std::string(date) + zone;
}

void CPDF_AddStampAnnot(const GLOB_Object& pageObj, const std::string& contents, bool popupOpen,
                        const std::string& name, const std::string& title, const std::string& appearance,
                        int flags, const double* color, const GRPH_Rect& iconRect, const GRPH_Rect& popupRect) {
    CPDF_Page page(pageObj);
    GRPH_Rect visible = page.GetMediaBox();
    visible.Intersect(page.GetCropBox());
    // Moves an icon that starts at the origin to the top-left corner of the area common to both
    // page boxes. With a visible area of 0 0 612 792 and a 20 by 20 icon, dx is 0 and dy is 772,
    // so the stamp covers 0 772 20 792.
    double dx = visible.x0, dy = visible.y1 - (iconRect.y1 - iconRect.y0);
    GRPH_Rect placed(iconRect.x0 + dx, iconRect.y0 + dy, iconRect.x1 + dx, iconRect.y1 + dy);
    GLOB_Doc doc = pageObj.GetDoc();

    CPDF_StampAnnot stamp(doc, placed, "Stamp");
    stamp.SetFlags(flags);
    stamp.SetContents(contents);
    stamp.SetName(name);
    stamp.SetTitle(title);
    // The caller's three components become /C.
    stamp.SetColor(color ? CPDF_Color(color, 3) : CPDF_Color(0));

    // The icon rectangle as given, not the placed one, is the form's box.
    CPDF_Form form(iconRect, GRPH_Matrix(), doc.NewStream(GLOB_StreamData(appearance), GLOB_Object()));
    // A viewer fits the form's box to the annotation's rectangle, so the drawing can stay in icon
    // coordinates wherever the stamp is placed.
    stamp.SetAppearance("N", form);
    stamp.SetAppearanceState("N");
    stamp.SetModDate(CPDF_FormatPdfDate(std::time(nullptr)));

    // The popup rectangle is used as given, without the shift applied to the icon. Parent and
    // popup are then linked in both directions.
    CPDF_PopupAnnot popup(doc, popupRect, "Popup");
    popup.SetName(name + "Popup");
    popup.SetOpen(popupOpen);
    popup.SetParent(stamp);
    stamp.SetPopup(popup);

    // The earlier stamp of this name goes only now that the new one is
    // complete, so a failure above leaves the page as it was.
    CPDF_RemoveStampAnnot(name, pageObj);
    // Adding has to follow the removal, since the new annotations carry the very names that the
    // removal looks for.
    page.AddAnnot(stamp);
    page.AddAnnot(popup);
}

void CPDF_RemoveStampAnnot(const std::string& name, const GLOB_Object& pageObj) {
    CPDF_Page page(pageObj);
    page.RemoveAnnotByName(name);
    // The suffix must match the one used when the popup was named, or the note would stay behind
    // on the page.
    page.RemoveAnnotByName(name + "Popup");
}

void CPDF_SetStampAnnotDate(const std::string& name, const GLOB_Object& pageObj, const std::string& date) {
    CPDF_Page page(pageObj);
    GLOB_Object annot;
    // An unknown name changes nothing. The date is written as it comes, so the caller supplies it
    // in PDF form, such as the result of CPDF_FormatPdfDate.
    if (page.FindAnnotByName(name, annot)) annot.PutString("M", date);
}
