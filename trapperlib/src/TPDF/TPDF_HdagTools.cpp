/*
 * Reads and clears the private trapping dictionary of a page. Saved contents in it mark the page
 * as trapped; restoring puts them back and then deletes the trapping entries. For analysis,
 * ReadColorants turns a description into colorants in trapping order, and ReadTrapParams maps one
 * parameter set onto the trapping parameters, matching its arrays to that order by position.
 * GetTrappingInfo joins the two, so colorants must be read first. Entries of the wrong type are
 * generally treated as absent, and results are built in scratch documents, so the reading methods
 * do not write to the page.
 */
#include "TPDF/TPDF_HdagTools.h"

#include <algorithm>
#include <cmath>

#include "CPDF/CPDF_Color.h"
#include "CPDF/CPDF_ColorSpace.h"
#include "CPDF/CPDF_NameConstants.h"
#include "CPDF/iCPDF_ColorSpaceUtil.h"
#include "GLIB/GLIB_Exception.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_ObjectType.h"
#include "TPDF/TPDF_ColorantZoneDetail.h"
#include "TPDF/TPDF_DeviceColorant.h"
#include "TPDF/TPDF_Keys.h"
#include "TPDF/TPDF_TrapEnums.h"

namespace {

namespace K2 = CPDF_NameConstants::PrivateKey2;

const char* const kTrapMagicNumber = "TrapMagicNumber";
const char* const kColorMatch = "ColorMatch";
const char* const kUsedCMYK = "UsedCMYK";
const char* const kCMYK = "CMYK";
const char* const kTreatAsBlack = "TreatAsBlack";
// Tolerance for telling a value from its default or from a limit, about 0.000015.
const double kHdagEpsilon = 1.0 / 65535.0;

bool IsListed(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// Returns a null object when dict is not a dictionary, the key is absent or the value has another
// type. Calls can thus be chained, with one type test at the end.
GLOB_Object DictValue(const GLOB_Object& dict, const std::string& key, int type) {
    if (dict.GetType() != GLOB_TypeDict) return GLOB_Object();
    GLOB_Object value;
    if (!dict.Lookup(key, value) || value.GetType() != type) return GLOB_Object();
    return value;
}

// A number of the dictionary, clamped; false when absent or not a number.
bool ClampedNumber(const GLOB_Object& dict, const std::string& key, double lo, double hi, double& out) {
    GLOB_Object value;
    if (!dict.Lookup(key, value) || !iCPDF_IsNumber(value)) return false;
    const double v = value.GetReal();
    // The output is written only on success, so a caller may load it with a default first. With
    // limits 0.03 and 15, a value of 0.01 becomes 0.03.
    out = v <= lo ? lo : (v >= hi ? hi : v);
    return true;
}

bool Boolean(const GLOB_Object& dict, const std::string& key, bool& out) {
    GLOB_Object value;
    if (!dict.Lookup(key, value) || value.GetType() != GLOB_TypeBoolean) return false;
    out = value.GetBoolean();
    return true;
}

double Clamp(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

// One per-colorant value of "SL" or "TCS": the number itself, else entry i
// of an array when that is a number, else the default.
double PerColorant(const GLOB_Object& value, int index, double def) {
    if (iCPDF_IsNumber(value)) return value.GetReal();
    // An array shorter than the colorant list is allowed; the colorants beyond its end get the
    // default.
    if (value.GetType() == GLOB_TypeArray && index < value.Length()) {
        const GLOB_Object e = value.GetAt(index);
        if (iCPDF_IsNumber(e)) return e.GetReal();
    }
    return def;
}

const char* const kProcessNames[4] = {"Cyan", "Magenta", "Yellow", "Black"};

bool IsProcessName(const std::string& name) {
    for (const char* p : kProcessNames)
        if (name == p) return true;
    return false;
}

}  // namespace

GLOB_Object TPDF_HdagTools::GetHdagTools() const {
    GLOB_Object value;
    // Callers test the type of the result, since a missing entry and one that is not a dictionary
    // both come back as a null object.
    if (GetObject().Lookup(K2::HDAG_Tools, value) && value.GetType() == GLOB_TypeDict) return value;
    return GLOB_Object();
}

bool TPDF_HdagTools::HasTraps() const {
    const GLOB_Object tools = GetHdagTools();
    // The saved contents are the sign of a trapped page; leftover trap information alone does not
    // count.
    return tools.GetType() == GLOB_TypeDict && tools.Known(K2::SaveContents);
}

bool TPDF_HdagTools::RestoreContents() {
    GLOB_Object tools = GetHdagTools();
    if (tools.GetType() != GLOB_TypeDict) return false;
    bool restored = false;
    if (HasTraps()) {
        // Without the saved resources the old contents could not be shown properly. The check
        // comes before the first change, so the page is untouched when this throws.
        if (!tools.Known(K2::SaveResource))
            GLIB_THROW(TPDF_Exception, 1200017,
                       "This file contains an older version of the Heidelberg traps that cannot be removed by the "
                       "Vorn Trevisk. Please use the Heidelberg Trapper to remove the traps from this file before "
                       "processing with the Vorn Trevisk");
        GLOB_Doc doc = GetObject().GetDoc();
        // Both saved objects are copied before RemoveTraps deletes the entries that hold them.
        const GLOB_Object contents = doc.Copy(tools.Get(K2::SaveContents), 1);
        const GLOB_Object resources = doc.Copy(tools.Get(K2::SaveResource), 1);
        SetContents(contents);
        SetResources(resources);
        restored = true;
    }
    // The clean-up also runs on a page without saved contents, where the result is still false:
    // the return value tells whether contents were put back, not whether entries were removed.
    RemoveTraps();
    RemoveTrapInfo();
    return restored;
}

void TPDF_HdagTools::RemoveTraps() {
    GLOB_Object tools = GetHdagTools();
    if (tools.GetType() != GLOB_TypeDict) return;
    // Remembered before the removal, because the entry is gone by the time the trapped state is
    // decided.
    const bool hadSavedContents = tools.Known(K2::SaveContents);
    if (hadSavedContents) tools.Remove(K2::SaveContents);
    if (tools.Known(K2::SaveResource)) tools.Remove(K2::SaveResource);
    if (tools.Known(kTrapMagicNumber)) tools.Remove(kTrapMagicNumber);
    // Only a page that carried Heidelberg traps changes the document's
    // trapped state; a page without them says nothing about the document.
    if (hadSavedContents) GetObject().GetDoc().SetTrapped("False");
}

void TPDF_HdagTools::RemoveTrapInfo() {
    GLOB_Object tools = GetHdagTools();
    if (tools.GetType() == GLOB_TypeDict && tools.Known(TPDF_Keys::TrapInfo)) tools.Remove(TPDF_Keys::TrapInfo);
}

int TPDF_HdagTools::ColorantTypeFromName(const std::string& name) {
    if (name == "Normal") return TPDF_ColorantType::Normal;
    if (name == "Transparent") return TPDF_ColorantType::Transparent;
    if (name == "Opaque") return TPDF_ColorantType::Opaque;
    if (name == "OpaqueIgnore") return TPDF_ColorantType::OpaqueIgnore;
    // An unknown name counts as Normal, so a description with an unfamiliar type can still be
    // read.
    return TPDF_ColorantType::Normal;
}

// Collects the colorant names in trapping order, then builds each colorant from existing, else
// from the page, else from its process name, with the dictionary's entries laid over it. existing
// may be null but must not be the same object as out, which is reset before existing is read.
// After false, out may be partly filled, and the callers rebuild it.
bool TPDF_HdagTools::ReadColorants(const GLOB_Object& description, const CPDF_Page& page, TPDF_ColorantDetails& out,
                                   std::vector<std::string>& blackColorants, const TPDF_ColorantDetails* existing) {
    GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
    out = TPDF_ColorantDetails(&scratch);
    blackColorants.clear();
    const TPDF_ColorantDetails pageDetails(page, &scratch);

    // The densities of the four process inks are the basis for computing the density of any mixed
    // recipe below. Standard SWOP values stand in for inks that existing does not have.
    double densities[4];
    for (int i = 0; i < 4; ++i)
        densities[i] = existing && existing->HasColorant(kProcessNames[i])
                           ? existing->GetColorant(kProcessNames[i]).GetNeutralDensity()
                           : TPDF_ProcessNeutralDensity(TPDF_InkStandard::Swop, i);
    const CPDF_Color processDensities(std::vector<double>(densities, densities + 4));

    const GLOB_Object order = DictValue(description, TPDF_Keys::TO, GLOB_TypeArray);
    const GLOB_Object colorantDicts = DictValue(description, TPDF_Keys::CD, GLOB_TypeDict);
    const bool hasOrder = order.GetType() == GLOB_TypeArray;
    // Presence is tested apart from type: a TO entry that is not an array gives no order but still
    // counts as present when deciding whether to add the page's spot colours.
    const bool hasTO = description.GetType() == GLOB_TypeDict && description.Known(TPDF_Keys::TO);
    const bool hasCD = description.GetType() == GLOB_TypeDict && description.Known(TPDF_Keys::CD);

    std::vector<std::string> names;
    if (hasOrder) {
        for (int i = 0, n = order.Length(); i < n; ++i) {
            const GLOB_Object e = order.GetAt(i);
            if (e.GetType() != GLOB_TypeName) continue;
            const std::string name = e.GetName();
            // A listed name is taken only once and only if the page has that colorant, so a stale
            // description cannot bring in inks that are not there.
            if (!IsListed(names, name) && pageDetails.HasColorant(name)) names.push_back(name);
        }
    }
    // When either entry is missing the description is incomplete, so the page's spot colours are
    // added behind the listed names. Process names are skipped, as they are arranged below.
    if (!hasTO || !hasCD) {
        for (const std::string& name : pageDetails.GetColorantNames())
            if (!IsProcessName(name) && !IsListed(names, name)) names.push_back(name);
    }

    bool used[4] = {true, true, true, true};
    bool arrange = !hasOrder;
    const GLOB_Object colorMatch = DictValue(description, kColorMatch, GLOB_TypeDict);
    if (colorMatch.GetType() == GLOB_TypeDict) {
        const GLOB_Object usedCMYK = DictValue(colorMatch, kUsedCMYK, GLOB_TypeArray);
        // A list of another length is ignored. In a valid one, an entry that is not a boolean
        // leaves its ink in use.
        if (usedCMYK.GetType() == GLOB_TypeArray && usedCMYK.Length() == 4) {
            arrange = true;
            for (int i = 0; i < 4; ++i) {
                const GLOB_Object e = usedCMYK.GetAt(i);
                if (e.GetType() == GLOB_TypeBoolean) used[i] = e.GetBoolean();
            }
        }
    }
    if (arrange) {
        // Going from Black back to Cyan and inserting at the front leaves them as Cyan, Magenta,
        // Yellow, Black. With one spot colour and Yellow marked unused, the result is Cyan,
        // Magenta, Black and then the spot colour. Inks already listed keep their place.
        for (int i = 3; i >= 0; --i) {
            const std::string name = kProcessNames[i];
            const auto at = std::find(names.begin(), names.end(), name);
            if (used[i] && at == names.end()) names.insert(names.begin(), name);
            else if (!used[i] && at != names.end()) names.erase(at);
            if (used[i] && existing && existing->HasColorant(name)) out.AddColorant(existing->GetColorant(name));
        }
    }

    for (const std::string& name : names) {
        // A process colorant taken over from existing in the arranging step stands as it is, and
        // its CD entry is not read.
        if (out.HasColorant(name)) continue;
        bool described = false;
        CPDF_Color cmyk(4);
        double density = 0.0;
        int type = TPDF_ColorantType::Normal;
        TPDF_DeviceColorant colorant;
        bool haveBase = false;
        if (existing && existing->HasColorant(name)) {
            colorant = existing->GetColorant(name);
            haveBase = true;
        } else if (pageDetails.HasColorant(name)) {
            colorant = pageDetails.GetColorant(name);
            haveBase = true;
        }
        described = haveBase;
        GLOB_Object entry;
        if (colorantDicts.GetType() == GLOB_TypeDict && colorantDicts.Lookup(name, entry) &&
            entry.GetType() == GLOB_TypeDict) {
            // The base values are loaded first so that an entry may override just some of them. An
            // entry with only a density of 1.7 keeps the recipe and type of the base.
            if (haveBase) {
                cmyk = colorant.GetCMYK();
                density = colorant.GetNeutralDensity();
                type = colorant.GetType();
            }
            const GLOB_Object values = DictValue(entry, kCMYK, GLOB_TypeArray);
            bool numbers = values.GetType() == GLOB_TypeArray && values.Length() == 4;
            // The recipe is used only if all four values are numbers; a partly readable one is
            // ignored as a whole.
            for (int i = 0; numbers && i < 4; ++i) numbers = iCPDF_IsNumber(values.GetAt(i));
            if (numbers) {
                cmyk = CPDF_Color(4);
                for (int i = 0; i < 4; ++i) cmyk.SetComponent(i, Clamp(values.GetAt(i).GetReal(), 0.0, 1.0));
                // A new recipe makes the old density invalid, so it is computed anew from the
                // process densities. An explicit ND value, read further down, takes precedence.
                density = TPDF_NeutralDensityOf(processDensities, cmyk);
                described = true;
            }
            const GLOB_Object typeName = DictValue(entry, TPDF_Keys::CT, GLOB_TypeName);
            if (typeName.GetType() == GLOB_TypeName) type = ColorantTypeFromName(typeName.GetName());
            GLOB_Object nd;
            if (entry.Lookup(TPDF_Keys::ND, nd) && iCPDF_IsNumber(nd)) density = Clamp(nd.GetReal(), 0.0, 10.0);
            bool black = false;
            if (Boolean(entry, kTreatAsBlack, black) && black) blackColorants.push_back(name);
            if (described)
                colorant = TPDF_DeviceColorant(name, density, type, CPDF_ColorSpace::DeviceCMYK(), cmyk, &scratch);
        }
        if (!described) {
            int process = -1;
            for (int i = 0; i < 4; ++i)
                if (name == kProcessNames[i]) process = i;
            // Only a process ink can be built from its name alone, as full coverage of its own
            // component: Magenta becomes 0 1 0 0. For another name there is nothing to go by and
            // the read fails.
            if (process < 0) return false;
            CPDF_Color recipe(4);
            recipe.SetComponent(process, 1.0);
            colorant = TPDF_DeviceColorant(name, densities[process], TPDF_ColorantType::Normal,
                                           CPDF_ColorSpace::DeviceCMYK(), recipe, &scratch);
        }
        out.AddColorant(colorant);
    }

    // The list must not be empty, which can happen when the inks are all marked unused and no spot
    // colour is left. Black alone then stands in.
    if (names.empty()) {
        names.push_back("Black");
        CPDF_Color recipe(4);
        recipe.SetComponent(3, 1.0);
        out.AddColorant(TPDF_DeviceColorant("Black", densities[3], TPDF_ColorantType::Normal,
                                            CPDF_ColorSpace::DeviceCMYK(), recipe, &scratch));
    }
    // Records the order of the names, which ReadTrapParams later uses to match array entries to
    // colorants.
    out.WriteColorants(names);
    return true;
}

void TPDF_HdagTools::Analyze(const TPDF_ColorantDetails& existing, TPDF_ColorantDetails& out,
                             std::vector<std::string>& blackColorants) const {
    const GLOB_Object tools = GetHdagTools();
    if (tools.GetType() == GLOB_TypeDict && ReadColorants(tools, *this, out, blackColorants, &existing)) return;
    // A failed read may have left names and colorants behind, so both results are started again
    // from the page's own colorants.
    blackColorants.clear();
    GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
    out = TPDF_ColorantDetails(*this, &scratch);
    std::vector<std::string> replaced;
    for (const std::string& name : out.GetColorantNames()) {
        if (!existing.HasColorant(name)) continue;
        // What the caller already knows about a colorant replaces what the page says. Only the
        // replaced names are written to the list, in alphabetical order and not in a trapping
        // order.
        out.AddColorant(existing.GetColorant(name));
        replaced.push_back(name);
    }
    std::sort(replaced.begin(), replaced.end());
    out.WriteColorants(replaced);
}

bool TPDF_HdagTools::ReadTrapParams(const GLOB_Object& trapInfo, const TPDF_ColorantDetails& details,
                                    TPDF_TrappingParameters& out) {
    const GLOB_Object tr = DictValue(trapInfo, TPDF_Keys::TR, GLOB_TypeArray);
    // Only the first entry of TR is used. It names a parameter set, which is then looked up in the
    // TP dictionary of the trap information.
    if (tr.GetType() != GLOB_TypeArray || tr.Length() == 0) return false;
    const GLOB_Object first = tr.GetAt(0);
    if (first.GetType() != GLOB_TypeDict) return false;
    const GLOB_Object setName = DictValue(first, TPDF_Keys::TP, GLOB_TypeName);
    if (setName.GetType() != GLOB_TypeName) return false;
    const GLOB_Object sets = DictValue(trapInfo, TPDF_Keys::TP, GLOB_TypeDict);
    const GLOB_Object k = DictValue(sets, setName.GetName(), GLOB_TypeDict);
    if (k.GetType() != GLOB_TypeDict) return false;

    GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
    // Values are collected in a fresh set, so a key that is absent or unusable leaves that set's
    // default, and out stays untouched when the method returns false.
    TPDF_TrappingParameters s(&scratch);
    double v = 0.0;
    bool b = false;
    if (ClampedNumber(k, "BCL", 0.01, 1.0, v)) s.SetBlackColorLimit(v);
    if (ClampedNumber(k, "BDL", 0.0, 10.0, v)) s.SetBlackDensityLimit(v);
    if (ClampedNumber(k, "BFSOL", 0.0, 1000.0, v)) s.SetBlackFontSizeOverprint(v);
    if (ClampedNumber(k, "BW", 0.01, 10.0, v)) s.SetBlackWidthScaling(v);
    if (Boolean(k, "CCH", b)) s.SetClippedChoke(b);
    if (ClampedNumber(k, "CDL", 0.0, 10.0, v)) s.SetCommonDensityLimit(v);
    if (Boolean(k, "KAW", b)) s.SetKeepAway(b);
    GLOB_Object n;
    // The value 15 switches on both what 7 and what 8 switch on. Any other number leaves both
    // settings at their defaults.
    if (k.Lookup("ITO", n) && iCPDF_IsNumber(n)) {
        const double ito = n.GetReal();
        if (ito == 7.0) {
            s.SetImageToObjectTrapping(true);
            s.SetImageToImageTrapping(false);
        } else if (ito == 8.0) {
            s.SetImageToObjectTrapping(false);
            s.SetImageToImageTrapping(true);
        } else if (ito == 15.0) {
            s.SetImageToObjectTrapping(true);
            s.SetImageToImageTrapping(true);
        }
    }
    if (k.Lookup("ITP", n) && iCPDF_IsNumber(n)) {
        const double itp = n.GetReal();
        // Compared as a real before the cast, so 1.5 is ignored and not cut down to 1.
        if (itp == 0.0 || itp == 1.0 || itp == 2.0 || itp == 3.0) s.SetImageTrapPlacement(static_cast<int>(itp));
    }
    if (ClampedNumber(k, "LSP", 0.0, 100.0, v)) s.SetLineSplitFactor(v);
    if (Boolean(k, "MCO", b)) s.SetMiterCorners(b);
    if (ClampedNumber(k, "TW", 0.03, 15.0, v)) s.SetTrapWidth(v);
    if (ClampedNumber(k, "TWY", 0.03, 15.0, v)) s.SetTrapHeight(v);
    // The flag has to become a width: on allows overprint for strokes up to 100, off sets the
    // limit to 0.
    if (Boolean(k, "OPBS", b)) s.SetBlackStrokeWidthOverprint(b ? 100.0 : 0.0);
    if (Boolean(k, "OPBG", b)) s.SetBlackFillOverprint(b);
    if (ClampedNumber(k, "OCL", 0.01, 1.0, v)) s.SetOpacityColorLimit(v);
    if (ClampedNumber(k, "SFSSL", 0.0, 1000.0, v)) s.SetSmallFontSizeLimit(v);
    if (ClampedNumber(k, "SFTWS", 0.0, 10.0, v)) s.SetSmallFontTrapScaling(v);
    if (ClampedNumber(k, "SLA", 0.0, 1.01, v)) s.SetStepLimitAbsolute(v);
    if (ClampedNumber(k, "STL", 0.0, 1.0, v)) s.SetSlidingTrapLimit(v);
    if (Boolean(k, "FM", b)) {
        double limit = 1.0;
        // The limit stays 1 when MIT is absent. MIT is read only if FM is present.
        ClampedNumber(k, "MIT", 1.0, 100.0, limit);
        s.SetMiterLimit(limit);
        if (!b) s.SetLineJoin(TPDF_LineJoin::Round);
        else if (std::fabs(limit - 1.0) <= kHdagEpsilon) s.SetLineJoin(TPDF_LineJoin::Bevel);
        else s.SetLineJoin(TPDF_LineJoin::Miter);
    }

    const GLOB_Object sl = k.Get(TPDF_Keys::SL);
    const GLOB_Object tcs = k.Get(TPDF_Keys::TCS);
    const auto perColorant = [](const GLOB_Object& o) { return iCPDF_IsNumber(o) || o.GetType() == GLOB_TypeArray; };
    if (perColorant(sl) || perColorant(tcs)) {
        // The colorants in their trapping order.
        std::vector<std::string> names = details.ReadColorants();
        // Without a recorded order the colorants are taken as the details list them, so that the
        // arrays still have something to match.
        if (names.empty()) names = details.GetColorantNames();
        for (std::size_t i = 0; i < names.size(); ++i) {
            const int index = static_cast<int>(i);
            const double step = Clamp(PerColorant(sl, index, 0.25), 0.0, 1.01);
            const double scaling = Clamp(PerColorant(tcs, index, 1.0), 0.0, 1.0);
            // A detail is stored only where it differs from the defaults. With SL as 0.25 0.4, no
            // TCS and the order Cyan, Magenta, only Magenta gets one, with step 0.4 and scaling 1.
            if (std::fabs(step - 0.25) > kHdagEpsilon || std::fabs(scaling - 1.0) > kHdagEpsilon)
                s.SetColorantZoneDetail(names[i], TPDF_ColorantZoneDetail(step, scaling, &scratch));
        }
    }
    out = s;
    return true;
}

// Fills out and returns it. The colorants come from the trap information, else from the private
// dictionary, else from the page itself; the parameters come from the trap information, else from
// defaults, which may be null.
TPDF_TrappingInfo& TPDF_HdagTools::GetTrappingInfo(TPDF_TrappingInfo& out,
                                                   const TPDF_TrappingParameters* defaults) const {
    const GLOB_Object tools = GetHdagTools();
    GLOB_Object trapInfo;
    if (tools.GetType() == GLOB_TypeDict) tools.Lookup(TPDF_Keys::TrapInfo, trapInfo);

    GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
    TPDF_ColorantDetails details(&scratch);
    std::vector<std::string> black;
    bool read = false;
    if (trapInfo.GetType() == GLOB_TypeDict) read = ReadColorants(trapInfo, *this, details, black, nullptr);
    if (!read && tools.GetType() == GLOB_TypeDict) read = ReadColorants(tools, *this, details, black, nullptr);
    if (!read) details = TPDF_ColorantDetails(*this, &scratch);

    out = TPDF_TrappingInfo(details, &scratch);
    if (trapInfo.GetType() == GLOB_TypeDict) {
        TPDF_TrappingParameters converted(&scratch);
        // The parameters are read against the colorants now held by out, since the per-colorant
        // arrays depend on their order.
        if (ReadTrapParams(trapInfo, out.GetColorantDetails(), converted)) out.SetTrapParams(converted);
    }
    // The defaults go in as a copy in a scratch document, so the caller's object stays separate
    // from the result.
    if (defaults && !out.HasTrapParams())
        out.SetTrapParams(TPDF_TrappingParameters(defaults->GetObject().CopyToScratchDoc()));
    if (!black.empty() && out.HasTrapParams()) {
        TPDF_TrappingParameters set = out.GetTrapParams();
        for (const std::string& name : black) {
            // The present detail is fetched and extended, so a step limit or scaling read for this
            // colorant is kept. Without any parameters the black names have nowhere to go and are
            // not used.
            TPDF_ColorantZoneDetail zone = set.GetColorantZoneDetail(name);
            zone.SetTreatAsBlack(true);
            set.SetColorantZoneDetail(name, zone);
        }
    }
    return out;
}

std::ostream& TPDF_HdagTools::Dump(std::ostream& os) const {
    os << "IsValid : " << (GetHdagTools().GetType() == GLOB_TypeDict ? "true" : "false") << "\n";
    os << "IsTrapped : " << (HasTraps() ? "true" : "false") << "\n";
    os << "Trapping Info      : \n";
    TPDF_TrappingInfo info;
    // No defaults are given, so the dump shows parameters only if the page itself carries them.
    GetTrappingInfo(info, nullptr);
    info.Dump(os);
    os << "\n";
    return os;
}

std::ostream& operator<<(std::ostream& os, const TPDF_HdagTools& tools) { return tools.Dump(os); }
