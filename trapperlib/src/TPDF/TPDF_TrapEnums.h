#pragma once
// The small enumerations of trap settings, colorants and trap marks, each
// with its fixed table of PDF names. ToString gives a value's name (the empty
// text for a value outside the table); FromString gives the value whose name
// equals the text exactly (same length, same bytes), or -1. Trap shaping and
// line join also have one-letter short names. The ink standard, the boolean
// and the display mode are written only, never read back.
#include <string>

#define TPDF_ENUM_INCREMENT(Type)                                       \
    inline Type& operator++(Type& v) {                                  \
        v = static_cast<Type>(static_cast<int>(v) + 1);                 \
        return v;                                                       \
    }

// Process colorants, in the order of the process neutral-density tables.
namespace TPDF_ProcessColorant {
enum Value : int { Cyan = 0, Magenta = 1, Yellow = 2, Black = 3, Count = 4 };
TPDF_ENUM_INCREMENT(Value)
std::string ToString(int value);
int FromString(const std::string& name);
}  // namespace TPDF_ProcessColorant

// How an ink behaves where it overlaps other inks ("CT" of a device colorant).
namespace TPDF_ColorantType {
enum Value : int { Transparent = 0, Normal = 1, Opaque = 2, OpaqueIgnore = 3, Count = 4 };
TPDF_ENUM_INCREMENT(Value)
std::string ToString(int value);
int FromString(const std::string& name);
}  // namespace TPDF_ColorantType

// The row of process neutral densities to use.
namespace TPDF_InkStandard {
enum Value : int { Swop = 0, Euro = 1, Toyo = 2, Count = 3 };
TPDF_ENUM_INCREMENT(Value)
std::string ToString(int value);
}  // namespace TPDF_InkStandard

// "ITP" of the trapping parameters.
namespace TPDF_ImageTrapPlacement {
enum Value : int { Center = 0, Choke = 1, Normal = 2, Spread = 3, Count = 4 };
TPDF_ENUM_INCREMENT(Value)
std::string ToString(int value);
int FromString(const std::string& name);
}  // namespace TPDF_ImageTrapPlacement

// "VORN_KEEPAWAYDIR".
namespace TPDF_KeepAwayDirection {
enum Value : int { Center = 0, ChokeDarker = 1, ChokeLighter = 2, Count = 3 };
TPDF_ENUM_INCREMENT(Value)
std::string ToString(int value);
int FromString(const std::string& name);
}  // namespace TPDF_KeepAwayDirection

// "VORN_BITMAP".
namespace TPDF_BitmapTrapping {
enum Value : int { TrapAll = 0, IgnoreComplex = 1, IgnoreAll = 2, Count = 3 };
TPDF_ENUM_INCREMENT(Value)
std::string ToString(int value);
int FromString(const std::string& name);
}  // namespace TPDF_BitmapTrapping

// "VORN_TRAPSHAPING" and the trap shaping of trap records.
namespace TPDF_TrapShaping {
enum Value : int { None = 0, Automatic = 1, Count = 2 };
TPDF_ENUM_INCREMENT(Value)
std::string ToString(int value);
int FromString(const std::string& name);
std::string ToShortString(int value);
int FromShortString(const std::string& name);
}  // namespace TPDF_TrapShaping

// "VORN_LINEJOIN", the line join of trap records and of the array form of
// trap marks.
namespace TPDF_LineJoin {
enum Value : int { Miter = 0, Round = 1, Bevel = 2, Count = 3 };
TPDF_ENUM_INCREMENT(Value)
std::string ToString(int value);
int FromString(const std::string& name);
std::string ToShortString(int value);
int FromShortString(const std::string& name);
}  // namespace TPDF_LineJoin

// "VORN_TEXTGROUPING".
namespace TPDF_TextGrouping {
enum Value : int { N = 0, L = 1, W = 2, C = 3, Count = 4 };
TPDF_ENUM_INCREMENT(Value)
std::string ToString(int value);
int FromString(const std::string& name);
}  // namespace TPDF_TextGrouping

// Roles of the ink entries of trap records. "S" and "B" are read as G.
namespace TPDF_TrapInkRole {
enum Value : int { N = 0, I = 1, C = 2, G = 3, Count = 4 };
TPDF_ENUM_INCREMENT(Value)
std::string ToString(int value);
int FromString(const std::string& name);
}  // namespace TPDF_TrapInkRole

// Flags in reports and dumps.
namespace TPDF_Boolean {
std::string ToString(bool value);
}  // namespace TPDF_Boolean

// How a trapped page is displayed.
namespace TPDF_DisplayMode {
enum Value : int {
    TransparentObjectsHidden = 0,
    TrapsHidden = 1,
    OverprintedObjectsHighlighted = 2,
    TrapsHighlighted = 3,
    Count = 4
};
TPDF_ENUM_INCREMENT(Value)
std::string ToString(int value);
}  // namespace TPDF_DisplayMode

#undef TPDF_ENUM_INCREMENT
