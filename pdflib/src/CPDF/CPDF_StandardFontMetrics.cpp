/*
 * Supplies font descriptors for the standard fonts from a fixed table of metrics. The name selects
 * a row, the row's numbers go into a descriptor built in the scratch document, and StemH is added
 * afterwards.
 */
#include "CPDF/CPDF_StandardFontMetrics.h"

#include "GLOB/GLOB_ObjectFactory.h"

namespace {

struct Row {
    const char* name;
    double ascent, capHeight, descent;
    int flags;
    double llx, lly, urx, ury;
    double italicAngle, stemV, stemH;
};

const Row kRows[] = {
    {"Courier", 629, 562, -157, 0x23, -28, -250, 628, 805, 0, 51, 51},
    {"Courier-Bold", 626, 562, -142, 0x40023, -113, -250, 749, 801, 0, 106, 84},
    {"Courier-Oblique", 629, 562, -157, 0x63, -28, -250, 742, 805, -12, 51, 51},
    {"Courier-BoldOblique", 626, 562, -142, 0x40063, -56, -250, 868, 801, -12, 106, 84},
    {"Helvetica", 718, 718, -207, 0x20, -166, -255, 1000, 931, 0, 88, 88},
    {"Helvetica-Bold", 718, 718, -207, 0x40020, -170, -228, 1003, 962, 0, 140, 140},
    {"Helvetica-Oblique", 718, 718, -207, 0x60, -170, -255, 1116, 931, -12, 88, 88},
    {"Helvetica-BoldOblique", 718, 718, -207, 0x40060, -174, -228, 1114, 962, -12, 140, 140},
    {"Symbol", 0, 0, 0, 0x4, -180, -293, 1090, 1010, 0, 85, 92},
    {"Times-Bold", 699, 676, -205, 0x40022, -168, -218, 1000, 935, 0, 139, 139},
    {"Times-Roman", 699, 662, -217, 0x22, -168, -218, 1000, 898, 0, 84, 84},
    {"Times-Italic", 699, 653, -205, 0x62, -169, -217, 1010, 883, -15.5, 76, 76},
    {"Times-BoldItalic", 699, 669, -205, 0x40062, -200, -218, 996, 921, -15, 121, 121},
};
const Row kZapfDingbats = {"ZapfDingbats", 0, 0, 0, 0x4, -1, -143, 981, 820, 0, 90, 28};

}  // namespace

CPDF_FontDescriptor CPDF_CreateStandardFontDescriptor(const std::string& fontName) {
    // This row stands unless a name in the table matches exactly, case included. ZapfDingbats is
    // therefore found by not being in kRows, and the descriptor carries the name that was passed
    // in.
    const Row* row = &kZapfDingbats;
    for (const Row& r : kRows)
        if (fontName == r.name) {
            row = &r;
            break;
        }
    GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
    CPDF_FontDescriptor descriptor(row->ascent, row->capHeight, row->descent, row->flags,
                                   GRPH_Rect(row->llx, row->lly, row->urx, row->ury), fontName, row->italicAngle,
                                   row->stemV, &scratch);
    GLOB_Object dict = descriptor.GetObject();
    // The constructor has no parameter for this value, so it is put into the descriptor's
    // dictionary directly.
    dict.PutReal("StemH", row->stemH);
    return descriptor;
}
