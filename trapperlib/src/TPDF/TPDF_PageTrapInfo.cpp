/*
 * Reads and writes the trapping state kept in a page's tools dictionary, and sums it up for the
 * document. The readers take a missing or wrongly typed entry as false, empty or newly built
 * information, while most setters create the dictionary when they need it. SetTraps is the central
 * step: it stores the flag, drops the Heidelberg data, brings the stamp annotation in line and
 * then notifies the callback. SetToolsDict ends in SetTraps, so a replaced dictionary goes through
 * the same steps, whereas ClearTrapInfo does its own clean-up. The free functions at the end use
 * this view to deliver trapping parameters and to set the document's Trapped entry.
 */
#include "TPDF/TPDF_PageTrapInfo.h"

#include <ctime>

#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_NameConstants.h"
#include "CPDF/CPDF_StampAnnotUtils.h"
#include "GLIB/GLIB_Exception.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_ObjectType.h"
#include "GRPH/GRPH_Rect.h"
#include "PDFU/PDFU_PageScan.h"
#include "TPDF/TPDF_HdagTools.h"
#include "TPDF/TPDF_Keys.h"

namespace {

namespace K = TPDF_Keys;
namespace NCP = CPDF_NameConstants::PrivateKey;

// One callback serves all pages, and null means that nobody is notified. It receives no page, so
// the receiver has to find out for itself what changed.
TPDF_PageTrapInfo::ChangedCallback g_changed = nullptr;

// An object belongs to its document, so a value from another one is copied before it is stored. A
// value already in this document is returned as it is and stays shared with the caller.
GLOB_Object InDoc(GLOB_Doc doc, const GLOB_Object& value) {
    return value.GetImpl() != doc.GetImpl() ? doc.Copy(value, 1) : value;
}

// A missing key, a wrong type and a container that is no dictionary all read as false. Where
// absence must be told apart from false, look the key up directly, as HasScreeningInfo does.
bool BooleanOf(const GLOB_Object& dict, const std::string& key) {
    if (dict.GetType() != GLOB_TypeDict) return false;
    GLOB_Object value;
    return dict.Lookup(key, value) && value.GetType() == GLOB_TypeBoolean && value.GetBoolean();
}

// Accepts a non-dictionary and returns an empty object for it, so that calls can be nested without
// checking each level.
GLOB_Object DictOf(const GLOB_Object& dict, const std::string& key) {
    if (dict.GetType() != GLOB_TypeDict) return GLOB_Object();
    GLOB_Object value;
    if (dict.Lookup(key, value) && value.GetType() == GLOB_TypeDict) return value;
    return GLOB_Object();
}

GRPH_Rect RectOf(const double r[4]) { return GRPH_Rect(r[0], r[1], r[2], r[3]); }

}  // namespace

// A white background, then (after the shift) a rounded frame in 25 % black,
// a lower panel in 40 % cyan, two small triangles in "0.4 0 0 1 k" (40 %
// cyan with full black), a horizontal bar in 100 % cyan and a rounded
// outline in black.
// Two corners of the outline are drawn with v (the first control point is
// the current point) and y (the second is the end point), both with the
// corner as the other control point.
const char* const TPDF_TrapIcon =
    "0 0 0 0 k\n0 0 20.5 20 re\nf\n1 0 0 1 -26.6596 -26.5938 cm\n0 0 0 0.25 K\n0 i 1 w 4 M 0 j 0 J []0 d\n"
    "29.6596 27.5938 m\n44.1596 27.5938 l\n45.2641 27.5938 46.1596 28.4892 46.1596 29.5938 c\n"
    "46.1596 43.5938 l\n46.1596 44.6983 45.2641 45.5938 44.1596 45.5938 c\n29.6596 45.5938 l\n"
    "28.555 45.5938 27.6596 44.6983 27.6596 43.5938 c\n27.6596 29.5938 l\n27.6596 28.4892 28.555 27.5938 "
    "29.6596 27.5938 c\nh\nS\n"
    "0.4 0 0 0 k\n29.1596 29.0938 m\n45.1596 29.0938 l\n45.1596 35.0938 l\n29.1596 35.0938 l\nh\nf\n"
    "0.4 0 0 1 k\n30.6596 36.5938 m\n35.6596 36.5938 l\n33.1596 40.5938 l\nh\nf\n"
    "38.6596 36.5938 m\n43.6596 36.5938 l\n41.1596 40.5938 l\nh\nf\n"
    "1 0 0 0 k\n29.1596 41.5938 m\n45.1596 41.5938 l\n45.1596 43.0938 l\n29.1596 43.0938 l\nh\nf\n"
    "0 0 0 1 K\n30.1596 28.5938 m\n43.6596 28.5938 l\n45.1596 28.5938 45.1596 30.0938 v\n"
    "45.1596 43.0938 l\n45.1596 44.5938 43.6596 44.5938 y\n30.1596 44.5938 l\n"
    "29.3192 44.5938 28.6596 43.9342 28.6596 43.0938 c\n28.6596 30.0938 l\n28.6596 29.2534 29.3192 28.5938 "
    "30.1596 28.5938 c\nh\nS\n";

GLOB_Object TPDF_PageTrapInfo::GetToolsDict() const { return DictOf(GetObject(), NCP::VORN_Tools); }

// A tools entry that is not a dictionary counts as missing and is replaced.
GLOB_Object TPDF_PageTrapInfo::GetOrCreateToolsDict() {
    GLOB_Object tools = GetToolsDict();
    if (tools.GetType() == GLOB_TypeDict) return tools;
    GLOB_Object page = GetObject();
    tools = page.GetDoc().NewDict(1, true);
    page.PutKey(NCP::VORN_Tools, tools);
    return tools;
}

void TPDF_PageTrapInfo::SetToolsDict(const GLOB_Object& tools) {
    // Only the known trap keys are removed in this case; the existing tools dictionary and its
    // other entries stay on the page.
    if (tools.GetType() != GLOB_TypeDict) {
        ClearTrapInfo();
        return;
    }
    GLOB_Object page = GetObject();
    const GLOB_Object stored = InDoc(page.GetDoc(), tools);
    page.PutKey(NCP::VORN_Tools, stored);
    TPDF_HdagTools(*this).RemoveTrapInfo();
    // The flag is read from the new dictionary, and SetTraps writes it back to the page. A
    // dictionary without HasTraps therefore ends up with an explicit false and no marker.
    SetTraps(BooleanOf(stored, K::HasTraps));
}

// Tests only that the key is present. If its value is not a dictionary this is still true,
// although GetTrapInfo then builds new information.
bool TPDF_PageTrapInfo::HasTrapInfo() const {
    const GLOB_Object tools = GetToolsDict();
    return tools.GetType() == GLOB_TypeDict && tools.Known(K::TrapInfo);
}

TPDF_TrappingInfo TPDF_PageTrapInfo::GetTrapInfo() const {
    const GLOB_Object info = DictOf(GetToolsDict(), K::TrapInfo);
    if (info.GetType() == GLOB_TypeDict) return TPDF_TrappingInfo(info);
    // Changes to information built here do not reach the page until it is passed to SetTrapInfo.
    GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
    return TPDF_TrappingInfo(static_cast<const CPDF_Page&>(*this), &scratch);
}

// Stores the parameters only; the trap flag, the marker and the Heidelberg data stay as they are,
// and no notification is sent.
void TPDF_PageTrapInfo::SetTrapInfo(const TPDF_TrappingInfo& info) {
    GLOB_Object page = GetObject();
    GLOB_Doc doc = page.GetDoc();
    const GLOB_Object value = InDoc(doc, info.GetObject());
    GLOB_Object tools = GetToolsDict();
    if (tools.GetType() == GLOB_TypeDict) {
        tools.PutKey(K::TrapInfo, value);
        return;
    }
    tools = doc.NewDict(1, true);
    tools.PutKey(K::TrapInfo, value);
    page.PutKey(NCP::VORN_Tools, tools);
}

void TPDF_PageTrapInfo::RemoveTrapInfo() {
    GLOB_Object tools = GetToolsDict();
    if (tools.GetType() == GLOB_TypeDict && tools.Known(K::TrapInfo)) tools.Remove(K::TrapInfo);
}

bool TPDF_PageTrapInfo::HasTraps() const { return BooleanOf(GetToolsDict(), K::HasTraps); }

// The TRAPPARAMS set takes precedence and JTPPARAMS is asked only in its absence. Without either
// set the marker is allowed.
bool TPDF_PageTrapInfo::MarkerAllowed() const {
    if (!HasTrapInfo()) return true;
    const TPDF_TrappingInfo info = GetTrapInfo();
    if (info.HasTrappingParameters(K::TRAPPARAMS))
        return info.GetTrappingParameters(K::TRAPPARAMS).GetTrapAnnotAllowed();
    if (info.HasTrappingParameters(K::JTPPARAMS))
        return info.GetTrappingParameters(K::JTPPARAMS).GetTrapAnnotAllowed();
    return true;
}

void TPDF_PageTrapInfo::RemoveMarker() { CPDF_RemoveStampAnnot(K::TrapMarkerName, GetObject()); }

// Even a false flag creates the tools dictionary and is written out. The marker is decided after
// the flag is stored, and the callback comes last so that the receiver finds the page in its final
// state.
void TPDF_PageTrapInfo::SetTraps(bool hasTraps) {
    GetOrCreateToolsDict().PutBoolean(K::HasTraps, hasTraps);
    TPDF_HdagTools(*this).RemoveTrapInfo();
    if (hasTraps && MarkerAllowed()) {
        const GLOB_Object info = GetObject().GetDoc().GetInfoDict();
        // PDF/X restricts annotations on the printed area, so a document that declares a PDF/X
        // version gets no marker, and one left from earlier is removed.
        if (info.GetType() == GLOB_TypeDict && info.Known(CPDF_NameConstants::PDFX::GTS_PDFXVersion)) {
            RemoveMarker();
        } else {
            GLOB_Object marker;
            // An existing marker is kept, which prevents duplicates when SetTraps(true) runs
            // again; only its date is renewed below.
            if (!FindAnnotByName(K::TrapMarkerName, marker))
                CPDF_AddStampAnnot(GetObject(), std::string(), false, K::TrapMarkerName, K::TrapMarkerTitle,
                                   TPDF_TrapIcon, CPDF_StampFlags, nullptr, RectOf(K::TrapMarkerRect),
                                   RectOf(K::TrapMarkerPopupRect));
            CPDF_SetStampAnnotDate(K::TrapMarkerName, GetObject(), CPDF_FormatPdfDate(std::time(nullptr)));
        }
    } else {
        RemoveMarker();
    }
    NotifyChanged();
}

bool TPDF_PageTrapInfo::HasComplexBitmaps() const { return BooleanOf(GetToolsDict(), K::HasComplexBitmaps); }

void TPDF_PageTrapInfo::SetHasComplexBitmaps(bool value) {
    GetOrCreateToolsDict().PutBoolean(K::HasComplexBitmaps, value);
}

// Does not go through SetTraps(false), because that would write HasTraps again and create a tools
// dictionary on a page that had none. Keys other than these four survive.
void TPDF_PageTrapInfo::ClearTrapInfo() {
    GLOB_Object tools = GetToolsDict();
    if (tools.GetType() == GLOB_TypeDict) {
        for (const std::string* key : {&K::TrapInfo, &K::HasTraps, &K::HasComplexBitmaps, &K::GrainExInfo})
            if (tools.Known(*key)) tools.Remove(*key);
    }
    TPDF_HdagTools(*this).RemoveTrapInfo();
    RemoveMarker();
    NotifyChanged();
}

// Tells whether the screening result was recorded, not what it was: a stored false gives true
// here. A dictionary holding nothing but the change mark of SetScreensHaveChanged gives false.
bool TPDF_PageTrapInfo::HasScreeningInfo() const {
    const GLOB_Object screening = DictOf(GetToolsDict(), K::GrainExInfo);
    GLOB_Object value;
    return screening.GetType() == GLOB_TypeDict && screening.Lookup(K::HasObjectScreens, value) &&
           value.GetType() == GLOB_TypeBoolean;
}

bool TPDF_PageTrapInfo::HasObjectScreens() const {
    return BooleanOf(DictOf(GetToolsDict(), K::GrainExInfo), K::HasObjectScreens);
}

GLOB_Object TPDF_PageTrapInfo::GetOrCreateScreeningInfo() {
    GLOB_Object tools = GetOrCreateToolsDict();
    GLOB_Object screening = DictOf(tools, K::GrainExInfo);
    if (screening.GetType() == GLOB_TypeDict) return screening;
    screening = tools.GetDoc().NewDict(1, true);
    tools.PutKey(K::GrainExInfo, screening);
    return screening;
}

// Rewrites the screening record as a whole. A null page screen removes the old halftone and its
// name together, so that no stale screen is left behind.
void TPDF_PageTrapInfo::SetScreeningInfo(const TPDF_Halftone& pageScreen, bool objectScreens) {
    const bool present = !pageScreen.IsNull();
    GLOB_Object screening = GetOrCreateScreeningInfo();
    if (present) {
        // Always a copy, even within the same document, so the page does not share the halftone
        // with the caller.
        screening.PutKey(K::HT, screening.GetDoc().Copy(pageScreen.GetObject(), 1));
        screening.PutString(K::VORN_GrainExScreenName, pageScreen.GetScreenName());
    } else {
        if (screening.Known(K::HT)) screening.Remove(K::HT);
        if (screening.Known(K::VORN_GrainExScreenName)) screening.Remove(K::VORN_GrainExScreenName);
    }
    screening.PutBoolean(K::HasObjectScreens, objectScreens);
    // The record is now up to date, so the mark left by SetScreensHaveChanged no longer applies.
    if (screening.Known(K::ScreensHaveChange)) screening.Remove(K::ScreensHaveChange);
    // Either kind of screen is enough: no page screen but object screens gives true, and only the
    // absence of both gives false.
    screening.PutBoolean(K::HasCustomScreens, present || objectScreens);
}

void TPDF_PageTrapInfo::SetScreensHaveChanged() { GetOrCreateScreeningInfo().PutBoolean(K::ScreensHaveChange, true); }

// Returns a null halftone when the entry is missing, is neither a dictionary nor a stream, or
// cannot be read. A missing name alone does no harm and leaves the name empty.
TPDF_Halftone TPDF_PageTrapInfo::GetPageScreens() const {
    const GLOB_Object screening = DictOf(GetToolsDict(), K::GrainExInfo);
    if (screening.GetType() != GLOB_TypeDict) return TPDF_Halftone();
    std::string name;
    GLOB_Object value;
    if (screening.Lookup(K::VORN_GrainExScreenName, value) && value.GetType() == GLOB_TypeString)
        name = value.GetString();
    GLOB_Object ht;
    if (!screening.Lookup(K::HT, ht) || (ht.GetType() != GLOB_TypeDict && ht.GetType() != GLOB_TypeStream))
        return TPDF_Halftone();
    try {
        return TPDF_Halftone(CPDF_Halftone(ht), name);
    } catch (const CPDF_Exception&) {
        return TPDF_Halftone();
    }
}

std::ostream& TPDF_PageTrapInfo::Dump(std::ostream& os) const {
    os << "Trapping Info       : \n";
    // For a page without stored information this prints values built from the page content, not
    // something found in the file.
    GetTrapInfo().Dump(os);
    os << "Has Traps           : " << (HasTraps() ? "true" : "false") << "\n";
    os << "Has Complex Bitmaps : " << (HasComplexBitmaps() ? "true" : "false") << "\n";
    os << "Has Object Screens  : " << (HasObjectScreens() ? "true" : "false") << "\n";
    os << "Has Page Screen     : " << (GetPageScreens().IsNull() ? "false" : "true") << "\n";
    return os;
}

std::ostream& operator<<(std::ostream& os, const TPDF_PageTrapInfo& info) { return info.Dump(os); }

// Absent keys are valid, and only these two entries are checked.
bool TPDF_PageTrapInfo::IsValidToolsDict(const GLOB_Object& tools) {
    GLOB_Object value;
    if (tools.Lookup(K::TrapInfo, value) && !TPDF_TrappingInfo::Validate(value, nullptr)) return false;
    if (tools.Lookup(K::HasTraps, value) && value.GetType() != GLOB_TypeBoolean) return false;
    return true;
}

void TPDF_PageTrapInfo::SetChangedCallback(ChangedCallback callback) { g_changed = callback; }

void TPDF_PageTrapInfo::NotifyChanged() const {
    if (g_changed) g_changed();
}

TPDF_TrappingInfo TPDF_GetTrapParams(const CPDF_Page& page, const TPDF_TrappingParameters& defaults) {
    const TPDF_PageTrapInfo view(page);
    if (view.HasTrapInfo()) {
        // Copied before the parameters are completed, since GetTrapInfo returns a live view and
        // SetTrapParams would otherwise write into the page.
        TPDF_TrappingInfo copy(view.GetTrapInfo().GetObject().CopyToScratchDoc());
        if (!copy.HasTrappingParameters(K::TRAPPARAMS)) {
            if (copy.HasTrappingParameters(K::JTPPARAMS)) copy.SetTrapParams(copy.GetTrappingParameters(K::JTPPARAMS));
            else copy.SetTrapParams(defaults);
        }
        return copy;
    }
    TPDF_TrappingInfo info;
    TPDF_HdagTools(page).GetTrappingInfo(info, &defaults);
    return info;
}

// Asks each page until one is trapped, while TPDF_SetDocTrapped looks only at the first page of a
// group.
bool TPDF_HasTrappedPages(const CPDF_Doc& doc) {
    for (unsigned i = 0, n = doc.GetPageCount(); i < n; ++i)
        if (TPDF_PageTrapInfo(doc.GetPage(i)).HasTraps()) return true;
    return false;
}

void TPDF_SetDocTrapped(const CPDF_Doc& doc, bool useMakerKeys) {
    const PDFU_PageScan scan(doc);
    std::size_t trapped = 0;
    const std::size_t groups = scan.groups.size();
    // Every printed page is judged by its first page, a separation set as
    // well as a single page: the separations of one set are trapped together.
    for (const std::vector<std::int32_t>& group : scan.groups) {
        if (group.empty()) continue;
        const CPDF_Page page = doc.GetPage(static_cast<unsigned>(group.front()));
        const bool has = useMakerKeys ? TPDF_PageTrapInfo(page).HasTraps() : TPDF_HdagTools(page).HasTraps();
        if (has) ++trapped;
    }
    GLOB_Doc target = doc;
    // With 3 groups, 3 trapped give True, 0 give False, and 1 or 2 give Unknown. The test for
    // groups > 0 is needed because a document without pages has 0 trapped of 0 and would otherwise
    // become True.
    if (groups > 0 && trapped == groups) target.SetTrapped("True");
    else if (trapped == 0) target.SetTrapped("False");
    else target.SetTrapped("Unknown");
}

void TPDF_SetDocTrappedFromTrapInfo(const CPDF_Doc& doc) { TPDF_SetDocTrapped(doc, true); }
void TPDF_SetDocTrappedFromHdagTools(const CPDF_Doc& doc) { TPDF_SetDocTrapped(doc, false); }
