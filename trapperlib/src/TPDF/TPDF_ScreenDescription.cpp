/*
 * Turns registered screens into halftone names and finds the registry entry again from such names.
 * Building goes from a TPDF_ScreenIdentity through the registry definition to one type 1 halftone
 * per colorant plus a default, all wrapped in a type 5 halftone. Recognition runs the other way:
 * the names are split into fields, matched against the definitions, and the colorants are then
 * turned into positions in the screen system's list. Both directions depend on the same field
 * order, so a change in TPDF_BuildScreenDescription must be followed in the matching and
 * recognising code. The registry must be filled before either direction can succeed.
 */
#include "TPDF/TPDF_ScreenDescription.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "CPDF/CPDF_Type1Halftone.h"
#include "CPDF/CPDF_Type5Halftone.h"
#include "GLIB/GLIB_Exception.h"

namespace {

// Tolerance for frequency and realParam, which pass through decimal text. Frequencies are written
// with one decimal, so 133.3 comes back within this tolerance.
const double kFrequencyEpsilon = 1.0 / 65535.0;
// Only with this calibration text is autoCalibration written into a description and compared when
// matching.
const char* const kAuto = "%% AUTO %%";

// A decimal number from the leading characters (optional sign, digits);
// trailing characters are ignored.
long long LeadingInteger(const std::string& text) {
    return std::strtoll(text.c_str(), nullptr, 10);
}

double LeadingReal(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

std::int32_t LeadingInt32(const std::string& text) {
    const long long v = LeadingInteger(text);
    // Values outside 32 bits are clamped instead of wrapped: "3000000000" gives 2147483647. Text
    // without leading digits gives 0.
    if (v > INT32_MAX || v < INT32_MIN) return v > 0 ? INT32_MAX : INT32_MIN;
    return static_cast<std::int32_t>(v);
}

// "Round" becomes "5 Round ". An empty text becomes "0" and two blanks, which the parser reads as
// one empty field.
std::string Field(const std::string& text) { return std::to_string(text.size()) + " " + text + " "; }

std::string Format(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

}  // namespace

std::string TPDF_HalftoneNameOf(const CPDF_Halftone& halftone) {
    if (halftone.GetHalftoneType() == 1) return halftone.GetType1Halftone().GetHalftoneName();
    if (halftone.GetHalftoneType() == 5) return halftone.GetType5Halftone().GetHalftoneName();
    return std::string();
}

// A cheap look at the prefix only: "CS 9 xx" passes here, although TPDF_ParseScreenDescription
// refuses version 9. The cast matters because isdigit is undefined for negative char values.
bool TPDF_IsScreenDescription(const std::string& text) {
    return text.size() > 5 && text[0] == 'C' && text[1] == 'S' && text[2] == ' ' &&
           std::isdigit(static_cast<unsigned char>(text[3]));
}

// Splits the text at blanks first, then treats tokens as lengths and cuts each field by byte count
// from the original text, so a field may itself contain blanks. "CS 3 10 Cover Page 0 " gives
// "CS", "3", "Cover Page" and an empty field. On failure the field list is left empty, never half
// filled.
bool TPDF_ParseScreenDescription(const std::string& text, std::vector<std::string>& fields) {
    fields.clear();
    if (text.empty()) return false;
    // Tokens with their start positions.
    struct Token {
        std::size_t start;
        std::string text;
    };
    std::vector<Token> tokens;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ') ++i;
        tokens.push_back({start, text.substr(start, i - start)});
    }
    const auto fail = [&fields] {
        fields.clear();
        return false;
    };
    if (tokens.size() < 2 || tokens[0].text != "CS") return fail();
    const std::string& version = tokens[1].text;
    if (version != "1" && version != "2" && version != "3") return fail();
    fields.push_back("CS");
    fields.push_back(version);
    std::size_t t = 2;
    while (t < tokens.size()) {
        const Token& length = tokens[t];
        const char first = length.text[0];
        if (!std::isdigit(static_cast<unsigned char>(first))) {
            if (first == '-' || first == '+') {
                if (LeadingInteger(length.text) < 0) return fail();
            }
            // A length that reads as zero must be exactly "0", so "abc" and "-0" fail here, while
            // "+5" is accepted as 5.
            if (length.text != "0" && LeadingInteger(length.text) == 0) return fail();
        }
        const long long n = LeadingInteger(length.text);
        if (n < 0) return fail();
        // Catches zero lengths that begin with a digit, such as "00" or "0x".
        if (n == 0 && length.text != "0") return fail();
        // Exactly one blank separates the length from its bytes; any further blank already belongs
        // to the field.
        const std::size_t start = length.start + length.text.size() + 1;
        if (n == 0) {
            fields.emplace_back();
            ++t;
            continue;
        }
        // The first test must stay first: for "CS 3 5" start is 7 and the size 6, so the unsigned
        // subtraction would wrap around.
        if (start > text.size() || text.size() - start < static_cast<unsigned long long>(n)) return fail();
        const std::size_t count = static_cast<std::size_t>(n);
        fields.push_back(text.substr(start, count));
        // Tokens that start inside the counted bytes are field content, not lengths. One that
        // starts inside but runs past the end is skipped as a whole: "2 abcd" gives "ab", and "cd"
        // is dropped.
        const std::size_t end = start + count;
        ++t;
        while (t < tokens.size() && tokens[t].start < end) ++t;
    }
    return true;
}

// After parsing, the fields sit at fixed indexes: 2 screen system, 3 colorant, 4 frequency, 5 dot
// shape, 6 variant, 7 and 8 intParam1 and 2, 9 calibration, 10 autoCalibration, 11 intParam3, 12
// to 15 intParam4 to 7, 16 realParam, 17 intParam8. That makes the 18 fields version 3 needs.
std::string TPDF_BuildScreenDescription(const TPDF_ScreenDefinition& d, const std::string& mappedColorant) {
    std::string out = "CS 3 ";
    out += Field(d.screenSystem);
    out += Field(mappedColorant);
    out += Field(Format("%.1f", d.frequency));
    out += Field(d.dotShape);
    out += Field(d.variant);
    out += Field(std::to_string(d.intParam1));
    out += Field(std::to_string(d.intParam2));
    out += Field(d.calibration);
    // The field is written even when it is empty, because leaving it out would shift all later
    // indexes.
    out += Field(d.calibration == kAuto ? d.autoCalibration : std::string());
    out += Field(std::to_string(d.intParam3));
    out += Field(std::to_string(d.intParam4));
    out += Field(std::to_string(d.intParam5));
    out += Field(std::to_string(d.intParam6));
    out += Field(std::to_string(d.intParam7));
    out += Field(Format("%.6f", d.realParam));
    out += Field(std::to_string(d.intParam8));
    return out;
}

// For "Vornsettes" and "CoverPage" the result is "CS 3 10 Vornsettes 9 CoverPage", which parses
// into four fields. The missing blank at the end does no harm, since the last field is cut by its
// length.
std::string TPDF_BuildScreenSetName(const std::string& screenSystem, const std::string& variant) {
    return "CS 3 " + std::to_string(screenSystem.size()) + " " + screenSystem + " " +
           std::to_string(variant.size()) + " " + variant;
}

// Here s holds the fields of the set name and f those of one type 1 description. Definitions are
// compared field by field in index order; both output indexes are written only on success.
bool TPDF_MatchScreenDescription(const std::vector<std::string>& s, const std::string& screenName,
                                 const std::vector<std::string>& f, std::int32_t& registryIndex,
                                 std::int32_t& calibrationIndex) {
    if (s.size() < 4 || f.size() < 11) return false;
    if (f[1] != s[1] || (f[1] != "1" && f[1] != "2" && f[1] != "3")) return false;
    if (s[0] != "CS" || f[0] != "CS" || f[2] != s[2] || f[6] != s[3]) return false;
    // The field count, not the version digit, decides which parameters are compared. An absent
    // intParam3 counts as 0.
    const bool v2 = f.size() >= 12;
    const bool v3 = f.size() >= 18;
    const double frequency = LeadingReal(f[4]);

    std::int32_t chosen = -1, first = -1;
    TPDF_ScreenDefinition chosenDef;
    for (std::int32_t i = 0, n = TPDF_ScreenDefinitionCount(); i < n; ++i) {
        const TPDF_ScreenDefinition d = TPDF_GetScreenDefinitionAt(i);
        if (d.screenSystem != f[2] || d.variant != f[6] || std::fabs(d.frequency - frequency) > kFrequencyEpsilon) continue;
        // With allowOtherCalibration the calibration may differ from the registered one; it is
        // then checked against the calibration list at the end.
        if (!d.allowOtherCalibration && d.calibration != f[9]) continue;
        if (d.intParam1 != LeadingInt32(f[7]) || d.intParam2 != LeadingInt32(f[8])) continue;
        if (d.dotShape != f[5]) continue;
        if (d.intParam3 != (v2 ? LeadingInt32(f[11]) : 0)) continue;
        if (f[9] == kAuto && d.autoCalibration != f[10]) continue;
        // Shorter descriptions have no place for these parameters, so they can only stand for a
        // definition in which all of them are zero.
        if (v3) {
            if (d.intParam4 != LeadingInt32(f[12]) || d.intParam5 != LeadingInt32(f[13]) ||
                d.intParam6 != LeadingInt32(f[14]) || d.intParam7 != LeadingInt32(f[15]) ||
                std::fabs(d.realParam - LeadingReal(f[16])) > kFrequencyEpsilon || d.intParam8 != LeadingInt32(f[17]))
                continue;
        } else if (d.intParam4 != 0 || d.intParam5 != 0 || d.intParam6 != 0 || d.intParam7 != 0 ||
                   std::fabs(d.realParam) > kFrequencyEpsilon || d.intParam8 != 0) {
            continue;
        }
        // Several definitions may agree in every compared field, and the screen name decides
        // between them. The first match is remembered for a halftone without a name.
        if (d.name == screenName) {
            chosen = i;
            chosenDef = d;
            break;
        }
        if (first < 0) first = i;
    }
    if (chosen < 0) {
        // A name that fits no matching definition is a failure; only an empty name may fall back
        // to the first match.
        if (!screenName.empty() || first < 0) return false;
        chosen = first;
        chosenDef = TPDF_GetScreenDefinitionAt(first);
    }
    const std::int32_t c = TPDF_ScreenCalibrationIndex(f[9]);
    // With a fixed calibration the text must equal the definition's, and c may then be -1 without
    // failing. Otherwise the calibration has to be registered.
    if (!chosenDef.allowOtherCalibration ? chosenDef.calibration != f[9] : c < 0) return false;
    registryIndex = chosen;
    calibrationIndex = c;
    return true;
}

// Accepts a type 5 halftone only if its default and every colorant halftone describe the same
// screen. The results are collected in locals and copied out at the end, so a false answer leaves
// -1, -1 and an empty list.
bool TPDF_RecogniseScreenHalftone(const TPDF_Halftone& h, const std::vector<std::string>& colorants,
                                  std::int32_t& registryIndex, std::int32_t& calibrationIndex,
                                  std::vector<std::int32_t>& colorantScreens) {
    registryIndex = -1;
    calibrationIndex = -1;
    colorantScreens.clear();
    if (h.GetHalftoneType() != 5) return false;
    try {
        const CPDF_Type5Halftone set = h.GetType5Halftone();
        std::vector<std::string> s, f;
        if (!TPDF_ParseScreenDescription(set.GetHalftoneName(), s) || s.size() < 4) return false;
        const CPDF_Halftone def = set.GetDefault();
        if (def.GetHalftoneType() != 1 || !TPDF_ParseScreenDescription(TPDF_HalftoneNameOf(def), f)) return false;
        // Versions 1, 2 and 3 need 11, 12 and 18 fields; the indexing below relies on this.
        const std::size_t needed = f[1] == "1" ? 11 : (f[1] == "2" ? 12 : 18);
        if (f.size() < needed) return false;
        std::int32_t index = -1, calibration = -1;
        if (!TPDF_MatchScreenDescription(s, h.GetScreenName(), f, index, calibration)) return false;
        // The reference points into the registry, not into the temporary definition. It survives
        // the call to TPDF_ColorantScreenIndices below, because adding a map entry does not move
        // the others.
        const std::vector<TPDF_SystemColorant>& system =
            TPDF_GetSystemColorants(TPDF_GetScreenDefinitionAt(index).screenSystem);
        const auto positionOf = [&system](const std::string& name) -> std::int32_t {
            for (std::size_t i = 0; i < system.size(); ++i)
                if (system[i].colorant == name) return static_cast<std::int32_t>(i);
            return -1;
        };
        // The default must name its screen-system colorant outright, which is how
        // TPDF_BuildScreenHalftone writes it.
        if (positionOf(f[3]) < 0) return false;
        std::vector<std::int32_t> entries(colorants.size(), -1);
        std::vector<bool> set_(colorants.size(), false);
        for (const std::string& k : set.GetColorantNames()) {
            const CPDF_Halftone ch = set.GetColorantHalftone(k);
            std::vector<std::string> g;
            if (ch.GetHalftoneType() != 1 || !TPDF_ParseScreenDescription(TPDF_HalftoneNameOf(ch), g) ||
                g.size() != f.size())
                return false;
            // Only field 3, the colorant, may differ from the default's description. The version
            // is not compared here, but the number of fields is.
            for (std::size_t i = 2; i < f.size(); ++i)
                if (i != 3 && g[i] != f[i]) return false;
            // An empty field 3 means that the colorant is screened as itself.
            const std::string m = g[3].empty() ? k : g[3];
            const std::int32_t q = positionOf(m);
            if (q < 0) return false;
            // A halftone colorant that is not in the caller's list has been checked all the same,
            // but takes no slot.
            for (std::size_t i = 0; i < colorants.size(); ++i) {
                if (colorants[i] != k) continue;
                entries[i] = q;
                set_[i] = true;
                break;
            }
        }
        // Colorants without a halftone of their own get the position the definition maps them to.
        const std::vector<std::int32_t> defaults = TPDF_ColorantScreenIndices(index, colorants);
        for (std::size_t i = 0; i < colorants.size(); ++i)
            if (!set_[i]) entries[i] = defaults[i];
        registryIndex = index;
        calibrationIndex = calibration;
        colorantScreens = entries;
        return true;
    } catch (const GLIB_Exception&) {
        // A halftone the document model cannot read is not recognised.
        registryIndex = -1;
        calibrationIndex = -1;
        colorantScreens.clear();
        return false;
    }
}

// Only a recognised screen carries one entry per colorant; in the other cases the list stays
// empty.
TPDF_ScreenIdentity TPDF_IdentifyHalftoneScreen(const TPDF_Halftone& halftone,
                                                const std::vector<std::string>& colorants) {
    if (halftone.GetHalftoneType() == 0) return TPDF_ScreenIdentity();
    TPDF_ScreenIdentity identity(-1, -1, {});
    if (halftone.GetHalftoneType() == 5) {
        std::int32_t index = -1, calibration = -1;
        std::vector<std::int32_t> entries;
        if (TPDF_RecogniseScreenHalftone(halftone, colorants, index, calibration, entries))
            identity.Set(index, calibration, entries);
    }
    return identity;
}

// The counterpart of TPDF_RecogniseScreenHalftone. The identity's positions refer to the current
// registry, so both calls need the same registry content.
TPDF_Halftone TPDF_BuildScreenHalftone(const TPDF_ScreenIdentity& identity, const std::vector<std::string>& colorants,
                                       GLOB_Doc& doc) {
    if (identity.screen < 0 || identity.screen >= TPDF_ScreenDefinitionCount()) return TPDF_Halftone();
    TPDF_ScreenDefinition d = TPDF_GetScreenDefinitionAt(identity.screen);
    if (!d.isValid) return TPDF_Halftone();
    const std::vector<TPDF_SystemColorant> y = TPDF_GetSystemColorants(d.screenSystem);
    // Every position read from the screen-system list must lie inside it,
    // and the identity must name one entry per colorant.
    if (identity.colorantScreens.size() < colorants.size()) return TPDF_Halftone();
    const auto valid = [&y](std::int32_t q) { return q >= 0 && static_cast<std::size_t>(q) < y.size(); };
    // Changes only the local copy, so the descriptions name the identity's calibration while the
    // registry keeps its own. Without allowOtherCalibration the identity's calibration is ignored.
    if (d.allowOtherCalibration) d.calibration = TPDF_ScreenCalibrationAt(identity.calibration);

    std::int32_t dpos = -1;
    const std::string defaultColorant = d.MappedColorant("Default");
    for (std::size_t i = 0; i < y.size(); ++i)
        if (y[i].colorant == defaultColorant) dpos = static_cast<std::int32_t>(i);
    if (!valid(dpos)) return TPDF_Halftone();
    const TPDF_SystemColorant& yd = y[static_cast<std::size_t>(dpos)];
    const CPDF_Halftone def(CPDF_Type1Halftone(doc, d.frequency, yd.angle, d.spotFunctionName,
                                               TPDF_BuildScreenDescription(d, yd.colorant)));
    std::map<std::string, CPDF_Halftone> collected;
    for (std::size_t i = 0; i < colorants.size(); ++i) {
        const std::int32_t q = identity.colorantScreens[i];
        if (!valid(q)) return TPDF_Halftone();
        // For a repeated colorant the first entry wins, but the position of the repeat must still
        // be valid.
        if (collected.count(colorants[i])) continue;
        const TPDF_SystemColorant& yq = y[static_cast<std::size_t>(q)];
        // Cyan screened as Cyan gets an empty field, while a spot colorant screened as Black gets
        // "Black".
        const std::string m = yq.colorant == colorants[i] ? std::string() : yq.colorant;
        collected.emplace(colorants[i], CPDF_Halftone(CPDF_Type1Halftone(doc, d.frequency, yq.angle,
                                                                          d.spotFunctionName,
                                                                          TPDF_BuildScreenDescription(d, m))));
    }
    // A type 5 halftone needs a colorant entry: without colorants the
    // Default's screen-system colorant carries the default screen.
    if (collected.empty()) collected.emplace(yd.colorant, def);
    const CPDF_Halftone set(
        CPDF_Type5Halftone(doc, def, collected, TPDF_BuildScreenSetName(d.screenSystem, d.variant)));
    return TPDF_Halftone(set, d.name);
}
