/*
 * Stores one set of trapping parameters in a dictionary and gives typed access to it. Getters fall
 * back to a default when a key is missing, and the constructor writes most of the same defaults
 * out, so a sparse dictionary and a fresh one behave alike. The table of keys drives both IsEqual
 * and Dump through pointers to the getters, so both see effective values and not raw entries.
 * Details for single colorants sit in the nested "CZD" dictionary and are read together with the
 * set's step limit and trap color scaling. The black tests and the unify methods build on that
 * combination.
 */
#include "TPDF/TPDF_TrappingParameters.h"

#include <cmath>
#include <limits>

#include "CPDF/CPDF_ValidationStream.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_ObjectType.h"
#include "TPDF/TPDF_ColorantDetails.h"
#include "TPDF/TPDF_DeviceColorant.h"
#include "TPDF/TPDF_KeyValidators.h"
#include "TPDF/TPDF_Keys.h"
#include "TPDF/TPDF_TrapEnums.h"
#include "TPDF/iTPDF_Scratch.h"

namespace K = TPDF_Keys;

namespace {

// Defaults.
constexpr double kSTL = 1.0, kTCS = 1.0, kTW = 0.25, kCDL = 0.5, kLineSplit = 2.0, kMiter = 5.0, kOCL = 0.95,
                 kSL = 0.25, kSLThresh = 0.05, kBCL = 0.95, kBDL = 1.6, kBW = 1.0, kBFSOL = 12.0, kBSWOL = 1.0,
                 kSFSRL = 6.0, kSFTWR = 0.75, kIR = 100.0, kBitmapTimeout = 30.0;
// Stands for "no common value" in UnifyZoneValue. It lies outside the ranges Validate accepts for
// "SL" and "TCS", both of which start at 0, so it can't be mistaken for a valid setting.
constexpr int kMarkerNone = -100;

// How a key is compared and reported.
enum KeyKind { kReal, kBoolean, kEnum, kInteger };
// Used by Dump alone, for the text after the value; the unit doesn't change how a value is stored
// or compared.
enum KeyUnit { kNoUnit, kPoints, kDpi, kSeconds };

using TP = TPDF_TrappingParameters;

// One row of the key table. The kind decides which of the three getter pointers is set, and the
// others are null, so code that walks the table must switch on the kind before calling through a
// pointer. An enumeration also needs the name function, which Dump calls.
struct KeySpec {
    KeyKind kind;
    bool compared;
    const char* label;  // null: no report line
    KeyUnit unit;
    double (TP::*real)() const;
    bool (TP::*boolean)() const;
    int (TP::*integer)() const;  // enumerations and "IR"
    std::string (*name)(int);    // enumerations
};

// The helpers fill in the null pointers so that kind and getter can't drift apart. Reals are
// compared in all cases; booleans and enumerations can opt out through the last argument.
constexpr KeySpec Real(double (TP::*get)() const, const char* label, KeyUnit unit = kNoUnit) {
    return KeySpec{kReal, true, label, unit, get, nullptr, nullptr, nullptr};
}
constexpr KeySpec Boolean(bool (TP::*get)() const, const char* label, bool compared = true) {
    return KeySpec{kBoolean, compared, label, kNoUnit, nullptr, get, nullptr, nullptr};
}
// Enumeration getters return int, so they share the integer pointer with "IR"; the kind tells Dump
// to print a name and not a number.
constexpr KeySpec Enum(int (TP::*get)() const, std::string (*name)(int), const char* label, bool compared = true) {
    return KeySpec{kEnum, compared, label, kNoUnit, nullptr, nullptr, get, name};
}

// The keys in report order; "ITO", "VORN_OPBB", "VORN_TEXTGROUPING",
// "VORN_TRAPTILINGPATTERN" and "VORN_TRAPANNOTALLOWED" have no report line,
// and the last four take no part in equality.
const KeySpec kKeys[] = {
    Real(&TP::GetSlidingTrapLimit, "Sliding Trap Limit:"),
    Real(&TP::GetTrapColorScaling, "Default Trap Color Scaling:"),
    Real(&TP::GetTrapWidth, "Trap Width:", kPoints),
    Real(&TP::GetTrapHeight, "Trap Height", kPoints),
    Real(&TP::GetCommonDensityLimit, "Common Density Limit:"),
    Enum(&TP::GetTrapShaping, &TPDF_TrapShaping::ToString, "Trap Shaping:"),
    Enum(&TP::GetLineJoin, &TPDF_LineJoin::ToString, "Line Join Style:"),
    Real(&TP::GetLineSplitFactor, "Line Split Factor:"),
    Real(&TP::GetMiterLimit, "Miter Limit:"),
    Real(&TP::GetOpacityColorLimit, "Opacity Color Limit:"),
    Real(&TP::GetStepLimit, "Default Step Limit:"),
    Real(&TP::GetStepLimitAbsolute, "Step Limit Absolute:"),
    Real(&TP::GetBlackColorLimit, "Black Color Limit:"),
    Real(&TP::GetBlackDensityLimit, "Black Density Limit:"),
    Real(&TP::GetBlackWidthScaling, "Black Width Scaling:"),
    Real(&TP::GetBlackFontSizeOverprint, "Black Font Size Overprint:", kPoints),
    Boolean(&TP::GetBlackFillOverprint, "Black Fill Overprint:"),
    Real(&TP::GetBlackStrokeWidthOverprint, "Black Stroke Width Overprint:", kPoints),
    Real(&TP::GetSmallFontSizeLimit, "Small Font Size Limit:", kPoints),
    Real(&TP::GetSmallFontTrapScaling, "Small Font Trap Scaling:"),
    Boolean(&TP::GetImageInternalTrapping, "Image Internal Trapping:"),
    KeySpec{kInteger, true, "Image Resolution:", kDpi, nullptr, nullptr, &TP::GetImageResolution, nullptr},
    Enum(&TP::GetImageTrapPlacement, &TPDF_ImageTrapPlacement::ToString, "Image Trap Placement:"),
    Boolean(&TP::GetImageToImageTrapping, "Image to Image Trapping:"),
    Enum(&TP::GetBitmapTrapping, &TPDF_BitmapTrapping::ToString, "Bitmap Trapping:"),
    Real(&TP::GetBitmapTimeout, "Complex Bitmap Timeout:", kSeconds),
    Boolean(&TP::GetClippedChoke, "3-Color Clipped Choke:"),
    Boolean(&TP::GetMiterCorners, "3-Color Miter Corners:"),
    Boolean(&TP::GetKeepAway, "Keep-Away Mode:"),
    Enum(&TP::GetKeepAwayDirection, &TPDF_KeepAwayDirection::ToString, "Keep-Away Direction:"),
    Boolean(&TP::GetBoundaryRetrap, "Delete Existing Traps:"),
    Boolean(&TP::GetObjectRetrap, "Retrap Common Boundaries:"),
    Boolean(&TP::GetImageToObjectTrapping, nullptr),
    Boolean(&TP::GetBlackBitmapOverprint, nullptr, false),
    Enum(&TP::GetTextGrouping, &TPDF_TextGrouping::ToString, nullptr, false),
    Boolean(&TP::GetTrapTilingPattern, nullptr, false),
    Boolean(&TP::GetTrapAnnotAllowed, nullptr, false),
};

const char* UnitText(KeyUnit u) {
    switch (u) {
        case kPoints: return " points";
        case kDpi: return " dpi";
        case kSeconds: return " s";
        default: return "";
    }
}

// Cuts off the fraction toward zero, so 99.9 gives 99 and -1.5 gives -1. Values outside the int
// range are clamped to its ends, because converting such a double to int is undefined behavior in
// C++.
int TruncateToInt(double v) {
    // NaN is the one value that differs from itself. It has to be caught first, since both
    // comparisons below are false for it and it would reach the cast.
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

}  // namespace

// Creates the dictionary in doc, or in the scratch document when doc is null, and writes the
// defaults out. Three keys stay unset and are served by their getters: "VORN_OPBB" reads as false,
// "VORN_TRAPANNOTALLOWED" as true, and the trap height follows the trap width. After
// SetTrapWidth(0.5) on a fresh set, GetTrapHeight therefore gives 0.5 as well.
TPDF_TrappingParameters::TPDF_TrappingParameters(GLOB_Doc* doc) {
    GLOB_Doc target = doc ? *doc : GLOB_ObjectFactory::GetScratchDoc();
    m_dict = target.NewDict(22, true);
    SetSlidingTrapLimit(kSTL);
    SetTrapColorScaling(kTCS);
    SetTrapWidth(kTW);
    SetCommonDensityLimit(kCDL);
    SetTrapShaping(TPDF_TrapShaping::None);
    SetLineJoin(TPDF_LineJoin::Bevel);
    SetLineSplitFactor(kLineSplit);
    SetMiterLimit(kMiter);
    SetOpacityColorLimit(kOCL);
    SetStepLimit(kSL);
    SetStepLimitAbsolute(kSLThresh);
    SetBlackColorLimit(kBCL);
    SetBlackDensityLimit(kBDL);
    SetBlackWidthScaling(kBW);
    SetBlackFontSizeOverprint(kBFSOL);
    SetBlackFillOverprint(false);
    SetBlackStrokeWidthOverprint(kBSWOL);
    SetSmallFontSizeLimit(kSFSRL);
    SetSmallFontTrapScaling(kSFTWR);
    SetImageInternalTrapping(false);
    // The default is kept as a double because GetImageResolution reads the key as a real, while
    // the setter stores an integer.
    SetImageResolution(static_cast<int>(kIR));
    SetImageToObjectTrapping(true);
    SetImageTrapPlacement(TPDF_ImageTrapPlacement::Normal);
    SetImageToImageTrapping(false);
    SetBitmapTrapping(TPDF_BitmapTrapping::IgnoreComplex);
    SetBitmapTimeout(kBitmapTimeout);
    SetClippedChoke(false);
    SetMiterCorners(false);
    SetKeepAway(false);
    SetKeepAwayDirection(TPDF_KeepAwayDirection::Center);
    SetBoundaryRetrap(true);
    SetObjectRetrap(true);
    SetTextGrouping(TPDF_TextGrouping::W);
    SetTrapTilingPattern(true);
}

// ---- key access ----

double TPDF_TrappingParameters::GetRealKey(const std::string& key, double def) const {
    return m_dict.GetReal(key, def);
}

bool TPDF_TrappingParameters::GetBooleanKey(const std::string& key, bool def) const {
    return m_dict.GetBoolean(key, def);
}

int TPDF_TrappingParameters::GetEnumKey(const std::string& key, int def, std::string (*toName)(int),
                                        int (*fromName)(const std::string&)) const {
    // The default is turned into its name first, so a missing key takes the same path through
    // fromName as a stored one.
    const std::string name = m_dict.GetName(key, toName(def));
    const int v = fromName(name);
    // A negative result marks a name the enumeration doesn't know. Such a name is traced and read
    // as the default; the dictionary itself keeps it.
    if (v >= 0) return v;
    GLIB_TRACE(GLIB_TRACE_WARNING, "Illegal " << key << " key value=" << name << ", using default");
    return def;
}

// Generates a getter and a setter from one key and one default, so the two can't use different
// keys. Stem is pasted into the method names, which therefore don't turn up in a text search for
// the full name.
#define TPDF_REAL_KEY(Stem, Key, Default)                                                                  \
    double TPDF_TrappingParameters::Get##Stem() const { return GetRealKey(Key, Default); }               \
    void TPDF_TrappingParameters::Set##Stem(double v) { m_dict.PutReal(Key, v); }
#define TPDF_BOOL_KEY(Stem, Key, Default)                                                                  \
    bool TPDF_TrappingParameters::Get##Stem() const { return GetBooleanKey(Key, Default); }              \
    void TPDF_TrappingParameters::Set##Stem(bool v) { m_dict.PutBoolean(Key, v); }
// Enumerations are stored as PDF names and handled as int in memory. Default is the bare
// enumerator, as the macro itself puts the enumeration's name in front of it.
#define TPDF_ENUM_KEY(Stem, Key, Enum, Default)                                                            \
    int TPDF_TrappingParameters::Get##Stem() const {                                                     \
        return GetEnumKey(Key, Enum::Default, &Enum::ToString, &Enum::FromString);                         \
    }                                                                                                      \
    void TPDF_TrappingParameters::Set##Stem(int v) { m_dict.PutName(Key, Enum::ToString(v)); }

// The defaults here must match what the constructor writes, or a set without a key would behave
// differently from a fresh one. The reals share constants with it, but the booleans and
// enumerators are written out in both places and have to be changed together. A new key also needs
// a row in kKeys to be compared or reported.
TPDF_REAL_KEY(SlidingTrapLimit, K::STL, kSTL)
TPDF_REAL_KEY(TrapColorScaling, K::TCS, kTCS)
TPDF_REAL_KEY(TrapWidth, K::TW, kTW)
TPDF_REAL_KEY(CommonDensityLimit, K::VORN_CDL, kCDL)
TPDF_ENUM_KEY(TrapShaping, K::VORN_TRAPSHAPING, TPDF_TrapShaping, None)
TPDF_ENUM_KEY(LineJoin, K::VORN_LINEJOIN, TPDF_LineJoin, Bevel)
TPDF_REAL_KEY(LineSplitFactor, K::VORN_LINESPLIT, kLineSplit)
TPDF_REAL_KEY(MiterLimit, K::VORN_MLIMIT, kMiter)
TPDF_REAL_KEY(OpacityColorLimit, K::VORN_OCL, kOCL)
TPDF_REAL_KEY(StepLimit, K::SL, kSL)
TPDF_REAL_KEY(StepLimitAbsolute, K::VORN_SLTHRESH, kSLThresh)
TPDF_REAL_KEY(BlackColorLimit, K::BCL, kBCL)
TPDF_REAL_KEY(BlackDensityLimit, K::BDL, kBDL)
TPDF_REAL_KEY(BlackWidthScaling, K::BW, kBW)
TPDF_REAL_KEY(BlackFontSizeOverprint, K::VORN_BFSOL, kBFSOL)
TPDF_BOOL_KEY(BlackFillOverprint, K::VORN_OPBG, false)
TPDF_BOOL_KEY(BlackBitmapOverprint, K::VORN_OPBB, false)
TPDF_REAL_KEY(BlackStrokeWidthOverprint, K::VORN_BSWOL, kBSWOL)
TPDF_REAL_KEY(SmallFontSizeLimit, K::VORN_SFSRL, kSFSRL)
TPDF_REAL_KEY(SmallFontTrapScaling, K::VORN_SFTWR, kSFTWR)
TPDF_BOOL_KEY(ImageInternalTrapping, K::IIT, false)
TPDF_BOOL_KEY(ImageToObjectTrapping, K::ITO, true)
TPDF_ENUM_KEY(ImageTrapPlacement, K::ITP, TPDF_ImageTrapPlacement, Normal)
TPDF_BOOL_KEY(ImageToImageTrapping, K::VORN_ITI, false)
TPDF_ENUM_KEY(BitmapTrapping, K::VORN_BITMAP, TPDF_BitmapTrapping, IgnoreComplex)
TPDF_REAL_KEY(BitmapTimeout, K::VORN_BITMAPTIMEOUT, kBitmapTimeout)
TPDF_BOOL_KEY(ClippedChoke, K::VORN_CLICHO, false)
TPDF_BOOL_KEY(MiterCorners, K::VORN_MITCOR, false)
TPDF_BOOL_KEY(KeepAway, K::VORN_KEEPAWAY, false)
TPDF_ENUM_KEY(KeepAwayDirection, K::VORN_KEEPAWAYDIR, TPDF_KeepAwayDirection, Center)
TPDF_BOOL_KEY(BoundaryRetrap, K::VORN_BNDRYRETRAP, true)
TPDF_BOOL_KEY(ObjectRetrap, K::VORN_OBJRETRAP, true)
TPDF_ENUM_KEY(TextGrouping, K::VORN_TEXTGROUPING, TPDF_TextGrouping, W)
TPDF_BOOL_KEY(TrapTilingPattern, K::VORN_TRAPTILINGPATTERN, true)
TPDF_BOOL_KEY(TrapAnnotAllowed, K::VORN_TRAPANNOTALLOWED, true)

#undef TPDF_REAL_KEY
#undef TPDF_BOOL_KEY
#undef TPDF_ENUM_KEY

double TPDF_TrappingParameters::GetTrapHeight() const { return GetRealKey(K::VORN_TWY, GetTrapWidth()); }
// Once a height is stored it no longer follows the width: with a height of 0.25 set, a later
// SetTrapWidth(0.5) leaves the height at 0.25.
void TPDF_TrappingParameters::SetTrapHeight(double v) { m_dict.PutReal(K::VORN_TWY, v); }

// Read as a real, so a fractional entry such as 150.7 is accepted and gives 150.
int TPDF_TrappingParameters::GetImageResolution() const { return TruncateToInt(GetRealKey(K::IR, kIR)); }
void TPDF_TrappingParameters::SetImageResolution(int v) { m_dict.PutInteger(K::IR, v); }

// ---- zone details ----

bool TPDF_TrappingParameters::HasStoredZoneDetail(const std::string& colorant) const {
    // Both levels have to be dictionaries. An entry of another type counts as not stored, so
    // GetColorantZoneDetail falls back to a default detail for it.
    GLOB_Object czd, value;
    return m_dict.Lookup(K::CZD, czd) && czd.GetType() == GLOB_TypeDict && czd.Lookup(colorant, value) &&
           value.GetType() == GLOB_TypeDict;
}

// Gives the stored detail of the colorant, or a new one built from the set's step limit and color
// scaling. The new one is not part of "CZD", so changes to it must be handed to
// SetColorantZoneDetail to take effect, as SetTreatedAsBlack does.
TPDF_ColorantZoneDetail TPDF_TrappingParameters::GetColorantZoneDetail(const std::string& colorant) const {
    const double sl = GetStepLimit(), tcs = GetTrapColorScaling();
    if (HasStoredZoneDetail(colorant)) return TPDF_ColorantZoneDetail(m_dict.Get(K::CZD).Get(colorant), sl, tcs);
    return TPDF_ColorantZoneDetail(sl, tcs, nullptr);
}

void TPDF_TrappingParameters::SetColorantZoneDetail(const std::string& colorant,
                                                    const TPDF_ColorantZoneDetail& detail) {
    GLOB_Doc doc = m_dict.GetDoc();
    GLOB_Object czd;
    // "CZD" is created on the first stored detail; an entry of another type under that key is
    // replaced by the new dictionary.
    if (!m_dict.Lookup(K::CZD, czd) || czd.GetType() != GLOB_TypeDict) {
        czd = doc.NewDict(1, true);
        m_dict.PutKey(K::CZD, czd);
    }
    GLOB_Object value = detail.GetObject();
    // Only a detail from another document needs the copy; one that already belongs to this
    // document is put in directly.
    if (value.GetImpl() != doc.GetImpl()) value = doc.Copy(value, 1);
    czd.PutKey(colorant, value);
}

void TPDF_TrappingParameters::GetColorantZoneDetails(ZoneDetailList& list) const {
    // Cleared before the early return, so a missing "CZD" gives an empty list and a caller can
    // reuse its list, as IsEqual does. The entries are handed out without a type check.
    list.clear();
    GLOB_Object czd;
    if (!m_dict.Lookup(K::CZD, czd) || czd.GetType() != GLOB_TypeDict) return;
    GLOB_KeyValueList entries;
    czd.GetKeyValues(entries);
    for (const auto& e : entries) list.emplace_back(e.first, e.second);
}

bool TPDF_TrappingParameters::IsTreatedAsBlack(const std::string& colorant,
                                               const TPDF_ColorantDetails& details) const {
    const TPDF_DeviceColorant c = details.GetColorant(colorant);
    const int type = c.GetType();
    // The type of the colorant settles the answer except for Normal, so neither an override nor
    // the density matters for the other types.
    switch (type) {
        case TPDF_ColorantType::Transparent:
        case TPDF_ColorantType::OpaqueIgnore: return false;
        case TPDF_ColorantType::Opaque: return true;
        case TPDF_ColorantType::Normal: {
            const TPDF_ColorantZoneDetail zone = GetColorantZoneDetail(colorant);
            // An explicit override wins over the density test. Without one, the limit itself
            // already counts as black: with the default limit of 1.6, densities of 1.6 and 1.7 are
            // black and 1.5 is not.
            if (zone.HasTreatAsBlack()) return zone.GetTreatAsBlack();
            return c.GetNeutralDensity() >= GetBlackDensityLimit();
        }
        default: GLIB_FATAL("Invalid ink type" << type);
    }
}

// Stores an override only where the wish differs from what IsTreatedAsBlack would find by itself.
// With a limit of 1.6 and a density of 1.7, asking for black removes the override, while asking
// for not black stores false. A colorant without an override keeps following later changes of the
// density limit.
void TPDF_TrappingParameters::SetTreatedAsBlack(const std::string& colorant, const TPDF_ColorantDetails& details,
                                                bool black) {
    const TPDF_DeviceColorant c = details.GetColorant(colorant);
    const int type = c.GetType();
    TPDF_ColorantZoneDetail zone = GetColorantZoneDetail(colorant);
    const bool stored = HasStoredZoneDetail(colorant);
    switch (type) {
        case TPDF_ColorantType::Normal: {
            const bool automatic = c.GetNeutralDensity() >= GetBlackDensityLimit();
            if (automatic == black) {
                zone.RemoveTreatAsBlack();
                // Written back only if a detail was stored before; otherwise removing an override
                // that never existed would add a needless entry to "CZD".
                if (stored) SetColorantZoneDetail(colorant, zone);
            } else {
                zone.SetTreatAsBlack(black);
                SetColorantZoneDetail(colorant, zone);
            }
            return;
        }
        case TPDF_ColorantType::Transparent:
        case TPDF_ColorantType::Opaque:
        case TPDF_ColorantType::OpaqueIgnore:
            // For these types IsTreatedAsBlack decides by type alone, so an override would have no
            // effect and is dropped. The argument black is not used here.
            zone.RemoveTreatAsBlack();
            if (stored) SetColorantZoneDetail(colorant, zone);
            return;
        default: GLIB_FATAL("Invalid ink type" << type);
    }
}

// Lifts a value that all stored zones share to the level of the set. With zones at 0.3 and 0.3 and
// a set value of 0.25, the set gets 0.3 and the result is true; with 0.3 and 0.4 the set stays as
// it is and the result is false. Without stored zones the result is false too. The zone entries
// themselves are not changed.
bool TPDF_TrappingParameters::UnifyZoneValue(bool stepLimit) {
    ZoneDetailList list;
    GetColorantZoneDetails(list);
    double candidate = kMarkerNone;
    bool first = true;
    for (const auto& entry : list) {
        // Fetched again by name and not built from the list entry, so an entry that is no
        // dictionary is read as a default detail.
        const TPDF_ColorantZoneDetail zone = GetColorantZoneDetail(entry.first);
        const double v = stepLimit ? zone.GetStepLimit() : zone.GetTrapColorScaling();
        if (first) {
            candidate = v;
            first = false;
        } else if (v != candidate) {
            // One differing zone settles the matter, and the marker carries that result out of the
            // loop.
            candidate = kMarkerNone;
            break;
        }
    }
    if (candidate == kMarkerNone) return false;
    const double current = stepLimit ? GetStepLimit() : GetTrapColorScaling();
    // Zones are compared exactly with each other, but the set is rewritten only for a difference
    // above 0.00001. The result is true even when nothing had to be written.
    if (std::fabs(candidate - current) > 0.00001) {
        if (stepLimit)
            SetStepLimit(candidate);
        else
            SetTrapColorScaling(candidate);
    }
    return true;
}

bool TPDF_TrappingParameters::UnifyStepLimit() { return UnifyZoneValue(true); }
bool TPDF_TrappingParameters::UnifyTrapColorScaling() { return UnifyZoneValue(false); }

// ---- whole sets ----

bool TPDF_TrappingParameters::Validate(const GLOB_Object& object, std::string& message) {
    CPDF_ValidationStream vs(&message);
    if (object.GetType() != GLOB_TypeDict) {
        vs << "Trapping parameters object is not a dictionary, found: " + TPDF_DumpWithType(object);
        return false;
    }
    // The helpers bind the object and the stream, so each check below needs just the key and, for
    // numbers, the range. Faults collect in the stream and don't stop the checks that follow.
    auto number = [&](const std::string& key, double lo, double hi) {
        TPDF_ValidateNumberKey(object, key, TPDF_Range{lo, hi}, vs, false);
    };
    // No enumeration is passed along here; a name that the enumeration doesn't know is dealt with
    // on reading, in GetEnumKey.
    auto name = [&](const std::string& key) { TPDF_ValidateNameKey(object, key, vs, false); };
    auto boolean = [&](const std::string& key) { TPDF_ValidateBooleanKey(object, key, vs, false); };

    number(K::STL, 0, 1);
    number(K::TCS, 0, 1);
    number(K::TW, 0.03, 15);
    number(K::VORN_TWY, 0.03, 15);
    number(K::VORN_CDL, 0, 10);
    name(K::VORN_TRAPSHAPING);
    name(K::VORN_LINEJOIN);
    number(K::VORN_LINESPLIT, 0, 100);
    number(K::VORN_MLIMIT, 1, 100);
    number(K::VORN_OCL, 0.01, 1);
    number(K::SL, 0, 1.01);
    number(K::VORN_SLTHRESH, 0, 1.01);
    number(K::BCL, 0.01, 1);
    number(K::BDL, 0, 10);
    number(K::BW, 0.01, 10);
    number(K::VORN_BFSOL, 0, 1000);
    number(K::VORN_BSWOL, 0, 100);
    boolean(K::VORN_OPBG);
    boolean(K::VORN_OPBB);
    number(K::VORN_SFSRL, 0, 1000);
    number(K::VORN_SFTWR, 0, 10);
    boolean(K::IIT);
    number(K::IR, 10, 1000);
    boolean(K::ITO);
    name(K::ITP);
    boolean(K::VORN_ITI);
    boolean(K::VORN_CLICHO);
    boolean(K::VORN_MITCOR);

    GLOB_Object czd;
    // Zone details are optional, so a missing "CZD" is no fault. When it is there, each faulty
    // zone is reported with its colorant name and the remaining zones are still checked.
    if (object.Lookup(K::CZD, czd)) {
        if (czd.GetType() == GLOB_TypeDict) {
            GLOB_KeyValueList entries;
            czd.GetKeyValues(entries);
            for (const auto& e : entries) {
                std::string zoneMessage;
                if (!TPDF_ColorantZoneDetail::Validate(e.second, zoneMessage))
                    vs << "Colorant zone detail '" + e.first + "' is invalid: " + zoneMessage;
            }
        } else {
            vs << "Key " + K::CZD + " must specify a dictionary, found: " + TPDF_DumpWithType(czd);
        }
    }
    return vs.IsEmpty();
}

// Compares what the getters return, not the raw entries, so a set without "STL" equals one that
// stores the default 1.0.
bool TPDF_TrappingParameters::IsEqual(const TPDF_TrappingParameters& other) const {
    for (const KeySpec& spec : kKeys) {
        if (!spec.compared) continue;
        switch (spec.kind) {
            case kReal:
                if (!TPDF_IsEqualReal((this->*spec.real)(), (other.*spec.real)())) return false;
                break;
            case kBoolean:
                if ((this->*spec.boolean)() != (other.*spec.boolean)()) return false;
                break;
            case kEnum:
            case kInteger:
                if ((this->*spec.integer)() != (other.*spec.integer)()) return false;
                break;
        }
    }
    // Zones are compared in both directions. The first pass covers colorants stored here, the
    // second those stored in the other set; a colorant stored on one side only is held against the
    // default detail of the other side. A single pass would miss zones that only the other set
    // has.
    ZoneDetailList list;
    GetColorantZoneDetails(list);
    for (const auto& e : list) {
        const TPDF_ColorantZoneDetail mine(e.second, GetStepLimit(), GetTrapColorScaling());
        if (!mine.IsEqual(other.GetColorantZoneDetail(e.first))) return false;
    }
    other.GetColorantZoneDetails(list);
    for (const auto& e : list) {
        const TPDF_ColorantZoneDetail theirs(e.second, other.GetStepLimit(), other.GetTrapColorScaling());
        if (!theirs.IsEqual(GetColorantZoneDetail(e.first))) return false;
    }
    return true;
}

std::ostream& TPDF_TrappingParameters::Dump(std::ostream& os) const {
    for (const KeySpec& spec : kKeys) {
        if (!spec.label) continue;
        std::string label = spec.label;
        // Pads short labels to 30 columns so the values line up: "Trap Width:" has 11 characters
        // and gets 19 spaces. The test is needed because resize would cut a longer label off.
        if (label.size() < 30) label.resize(30, ' ');
        os << label;
        switch (spec.kind) {
            case kReal: os << (this->*spec.real)(); break;
            case kBoolean: os << TPDF_Boolean::ToString((this->*spec.boolean)()); break;
            case kEnum: os << spec.name((this->*spec.integer)()); break;
            case kInteger: os << (this->*spec.integer)(); break;
        }
        os << UnitText(spec.unit) << "\n";
    }
    ZoneDetailList list;
    GetColorantZoneDetails(list);
    for (const auto& e : list) {
        os << "Colorant Zone Details[" << e.first << "]\n";
        // The set's own limits are passed in, as in IsEqual, so the zone is printed in the context
        // of this set.
        TPDF_ColorantZoneDetail(e.second, GetStepLimit(), GetTrapColorScaling()).Dump(os);
    }
    return os;
}

std::ostream& operator<<(std::ostream& os, const TPDF_TrappingParameters& parameters) { return parameters.Dump(os); }
