/*
 * Translates the integer values of trap settings, colorants and marks into their fixed names and
 * back. The public functions mostly just pass one table from the anonymous namespace to a shared
 * template: NameOf indexes the table and ValueOf searches it. A name's position in its table is
 * its value, so each table must keep the order of its enumeration in the header. Nothing here
 * keeps changeable state, and an unknown value or name gives an empty text or -1 instead of an
 * exception.
 */
#include "TPDF/TPDF_TrapEnums.h"

#include <cstddef>

namespace {

template <std::size_t N>
std::string NameOf(const char* const (&names)[N], int value) {
    // N is deduced from the array, so a table's length sets its range: with the three names of
    // kInkStandard, 2 gives "Toyo", while 3 (Count) and -1 give the empty text.
    if (value < 0 || static_cast<std::size_t>(value) >= N) return std::string();
    return names[value];
}

template <std::size_t N>
int ValueOf(const char* const (&names)[N], const std::string& name) {
    // The first match wins and case counts: in kLineJoin "Round" gives 1 and "round" gives -1.
    // Since -1 is no enumerator, a caller has to test for it before casting the result to Value.
    for (std::size_t i = 0; i < N; ++i)
        if (name == names[i]) return static_cast<int>(i);
    return -1;
}

const char* const kProcess[] = {"Cyan", "Magenta", "Yellow", "Black"};
const char* const kColorantType[] = {"Transparent", "Normal", "Opaque", "OpaqueIgnore"};
const char* const kInkStandard[] = {"Swop", "Euro", "Toyo"};
const char* const kImageTrapPlacement[] = {"Center", "Choke", "Normal", "Spread"};
const char* const kKeepAwayDirection[] = {"Center", "ChokeDarker", "ChokeLighter"};
const char* const kBitmapTrapping[] = {"TrapAll", "IgnoreComplex", "IgnoreAll"};
const char* const kTrapShaping[] = {"None", "Automatic"};
// Must stay parallel to kTrapShaping: index 1 is "Automatic" there and "A" here.
const char* const kTrapShapingShort[] = {"N", "A"};
const char* const kLineJoin[] = {"Miter", "Round", "Bevel"};
const char* const kLineJoinShort[] = {"M", "R", "B"};
const char* const kTextGrouping[] = {"N", "L", "W", "C"};
// The letters overlap with kTextGrouping but the numbers differ: "C" is 2 here and 3 there, so the
// two tables cannot be merged.
const char* const kTrapInkRole[] = {"N", "I", "C", "G"};
const char* const kDisplayMode[] = {"Transparent Objects Hidden", "Traps Hidden", "Overprinted Objects Highlighted",
                                    "Traps Highlighted"};

}  // namespace

namespace TPDF_ProcessColorant {
std::string ToString(int value) { return NameOf(kProcess, value); }
int FromString(const std::string& name) { return ValueOf(kProcess, name); }
}  // namespace TPDF_ProcessColorant

namespace TPDF_ColorantType {
std::string ToString(int value) { return NameOf(kColorantType, value); }
int FromString(const std::string& name) { return ValueOf(kColorantType, name); }
}  // namespace TPDF_ColorantType

namespace TPDF_InkStandard {
std::string ToString(int value) { return NameOf(kInkStandard, value); }
}  // namespace TPDF_InkStandard

namespace TPDF_ImageTrapPlacement {
std::string ToString(int value) { return NameOf(kImageTrapPlacement, value); }
// Every placement reads back as itself, so that a set stored with Choke or
// Spread keeps that placement.
int FromString(const std::string& name) { return ValueOf(kImageTrapPlacement, name); }
}  // namespace TPDF_ImageTrapPlacement

namespace TPDF_KeepAwayDirection {
std::string ToString(int value) { return NameOf(kKeepAwayDirection, value); }
int FromString(const std::string& name) { return ValueOf(kKeepAwayDirection, name); }
}  // namespace TPDF_KeepAwayDirection

namespace TPDF_BitmapTrapping {
std::string ToString(int value) { return NameOf(kBitmapTrapping, value); }
int FromString(const std::string& name) { return ValueOf(kBitmapTrapping, name); }
}  // namespace TPDF_BitmapTrapping

namespace TPDF_TrapShaping {
std::string ToString(int value) { return NameOf(kTrapShaping, value); }
int FromString(const std::string& name) { return ValueOf(kTrapShaping, name); }
std::string ToShortString(int value) { return NameOf(kTrapShapingShort, value); }
int FromShortString(const std::string& name) { return ValueOf(kTrapShapingShort, name); }
}  // namespace TPDF_TrapShaping

namespace TPDF_LineJoin {
std::string ToString(int value) { return NameOf(kLineJoin, value); }
int FromString(const std::string& name) { return ValueOf(kLineJoin, name); }
std::string ToShortString(int value) { return NameOf(kLineJoinShort, value); }
int FromShortString(const std::string& name) { return ValueOf(kLineJoinShort, name); }
}  // namespace TPDF_LineJoin

namespace TPDF_TextGrouping {
std::string ToString(int value) { return NameOf(kTextGrouping, value); }
int FromString(const std::string& name) { return ValueOf(kTextGrouping, name); }
}  // namespace TPDF_TextGrouping

namespace TPDF_TrapInkRole {
std::string ToString(int value) { return NameOf(kTrapInkRole, value); }
int FromString(const std::string& name) {
    // G is the enumerator 3. Because ToString(3) gives "G", a role read from "S" or "B" is written
    // back as "G", not as the letter it came from.
    if (name == "S" || name == "B") return G;
    return ValueOf(kTrapInkRole, name);
}
}  // namespace TPDF_TrapInkRole

namespace TPDF_Boolean {
std::string ToString(bool value) { return value ? "true" : "false"; }
}  // namespace TPDF_Boolean

namespace TPDF_DisplayMode {
std::string ToString(int value) { return NameOf(kDisplayMode, value); }
}  // namespace TPDF_DisplayMode
