/*
 * Pairs the pages of two documents and carries the separation and ink data of the pairs over to a
 * result document. MNTF_MatchPages builds the list from the page groups that PDFU_PageScan finds,
 * and MNTF_RebuildSeparationInfo later relies on its order, since pair k stands for page k of the
 * result. Other functions report pairs of unequal size, collect the inks of a page, and read or
 * write name lists. The last part writes colorant data into a page, using a structural comparison
 * to leave unchanged entries alone.
 */
#include "MNTF/MNTF_PagePair.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "CPDF/CPDF_ColorSpace.h"
#include "CPDF/CPDF_SeparationInfo.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_String.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_ObjectType.h"
#include "MNTF/MNTF_SameScalar.h"
#include "MNTF/MNTF_Utils.h"
#include "PDFU/PDFU_PageScan.h"
#include "TPDF/TPDF_ColorantDetails.h"
#include "TPDF/TPDF_DeviceColorant.h"
#include "TPDF/TPDF_PageTrapInfo.h"
#include "TPDF/TPDF_TrappingInfo.h"
#include "TPDF/TPDF_TrappingParameters.h"

namespace {

std::string PageText(std::int32_t p) { return p == MNTF_InvalidPage ? "Invalid" : std::to_string(p); }

bool HasSeparationInfo(const CPDF_Page& page) {
    GLOB_Object info = page.GetObject().Get("SeparationInfo");
    return !info.IsNullHandle() && info.GetType() == GLOB_TypeDict;
}

// The ink name that MNTF_MatchPages matches separations by. The index must be a real page, not
// MNTF_InvalidPage, as it is converted to unsigned unchecked.
std::string InkOf(const CPDF_Doc& doc, std::int32_t index) {
    CPDF_SeparationInfo info(doc.GetPage(static_cast<unsigned>(index)).GetObject().Get("SeparationInfo"));
    return info.GetDeviceColorant();
}

}  // namespace

std::string MNTF_PagePair::Text() const { return "(" + PageText(pageA) + "," + PageText(pageB) + ")"; }

// Two pairs come out as "(0,0),(1,Invalid)"; an empty list gives an empty string.
std::string MNTF_PagePairsText(const std::vector<MNTF_PagePair>& pairs) {
    std::string out;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (i) out += ",";
        out += pairs[i].Text();
    }
    return out;
}

// Compares edge by edge, with 0.015 allowed on each. Right edges of 612 and 612.01 count as the
// same, 612 and 612.02 do not.
bool MNTF_SameMediaBox(const GRPH_Rect& a, const GRPH_Rect& b) {
    const double t = 0.015;
    return std::fabs(a.x0 - b.x0) <= t && std::fabs(a.y0 - b.y0) <= t && std::fabs(a.x1 - b.x1) <= t &&
           std::fabs(a.y1 - b.y1) <= t;
}

// Collects the pairs whose media boxes or rotations differ, at most limit of them and in list
// order. Pairs with a page on one side only have nothing to compare and are passed over; a limit
// of 0 gives an empty list.
std::vector<MNTF_UnequalPair> MNTF_UnequalPairs(const CPDF_Doc& a, const CPDF_Doc& b,
                                                const std::vector<MNTF_PagePair>& pairs, std::size_t limit) {
    std::vector<MNTF_UnequalPair> out;
    for (const MNTF_PagePair& pair : pairs) {
        if (out.size() >= limit) break;
        if (pair.pageA == MNTF_InvalidPage || pair.pageB == MNTF_InvalidPage) continue;
        const CPDF_Page pageA = a.GetPage(static_cast<unsigned>(pair.pageA));
        const CPDF_Page pageB = b.GetPage(static_cast<unsigned>(pair.pageB));
        MNTF_UnequalPair unequal;
        unequal.pair = pair;
        unequal.boxA = pageA.GetMediaBox();
        unequal.boxB = pageB.GetMediaBox();
        unequal.rotateA = pageA.GetRotate();
        unequal.rotateB = pageB.GetRotate();
        if (!MNTF_SameMediaBox(unequal.boxA, unequal.boxB) || unequal.rotateA != unequal.rotateB)
            out.push_back(unequal);
    }
    return out;
}

// Matches the page groups by position, so both documents need the same number of groups and the
// same kind at each place. The list is emptied first; if a later group differs in kind, the pairs
// of the groups before it are still in the list when the exception leaves.
void MNTF_MatchPages(const CPDF_Doc& a, const CPDF_Doc& b, std::vector<MNTF_PagePair>& pairs) {
    pairs.clear();
    PDFU_PageScan scanA(a), scanB(b);
    if (scanA.groups.size() != scanB.groups.size()) {
        MNTF_Exception e(1566501, "Documents have a different number of printed pages.", __FILE__, __LINE__);
        e.SetParameter(0, std::to_wstring(scanA.groups.size()));
        e.SetParameter(1, std::to_wstring(scanB.groups.size()));
        throw e;
    }
    for (std::size_t i = 0; i < scanA.groups.size(); ++i) {
        bool sepA = scanA.kinds[i] == PDFU_PageScan::kSeparationSet;
        bool sepB = scanB.kinds[i] == PDFU_PageScan::kSeparationSet;
        if (sepA != sepB) {
            // Groups count from 0 but the message counts from 1, so group 0 is reported as page 1.
            std::string n = std::to_string(i + 1);
            std::string message = "Page " + n + " is contone in 1 document and separated in the other.";
            MNTF_Exception e(1566502, message.c_str(), __FILE__, __LINE__);
            e.SetParameter(0, n);
            throw e;
        }
        const std::vector<std::int32_t>& ga = scanA.groups[i];
        const std::vector<std::int32_t>& gb = scanB.groups[i];
        // A contone group gives one pair made of the first page on each side; an empty group
        // counts as an invalid page.
        if (!sepA) {
            pairs.emplace_back(ga.empty() ? MNTF_InvalidPage : ga[0], gb.empty() ? MNTF_InvalidPage : gb[0]);
            continue;
        }
        // Separations are matched by ink. If A has Cyan on page 0 and Magenta on 1, and B has
        // Magenta on 0 and Black on 1, the pairs are (0,Invalid), (1,0), (Invalid,1).
        std::vector<MNTF_PagePair> these;
        std::vector<std::string> inksA;
        for (std::int32_t p : ga) {
            these.emplace_back(p, MNTF_InvalidPage);
            inksA.push_back(InkOf(a, p));
        }
        for (std::int32_t p : gb) {
            std::string ink = InkOf(b, p);
            auto it = std::find(inksA.begin(), inksA.end(), ink);
            if (it != inksA.end()) {
                // The ink list runs parallel to the first entries of the pair list. Pairs for B
                // alone are added behind them, so an index found in one stays valid in the other.
                MNTF_PagePair& pair = these[static_cast<std::size_t>(it - inksA.begin())];
                // A second separation of B with an ink already paired is not
                // dropped: it gets a pair of its own, so no page is lost.
                if (pair.pageB == MNTF_InvalidPage) {
                    pair.pageB = p;
                    continue;
                }
            }
            these.emplace_back(MNTF_InvalidPage, p);
        }
        pairs.insert(pairs.end(), these.begin(), these.end());
    }
}

namespace {
// Running total of the work done by MNTF_RebuildSeparationInfo on this thread. It is only added
// to, so a caller measures one run by the difference of two readings.
thread_local std::size_t t_separationInfoSteps = 0;
}  // namespace

std::size_t MNTF_CountSeparationInfoSteps() { return t_separationInfoSteps; }

// Gives the result pages separation information that names result pages instead of input pages.
// The sets of A decide the grouping: each member page gets a new dictionary, while the page paired
// with the start of a contone group loses its entry. Page k of the result must have been made from
// pair k.
void MNTF_RebuildSeparationInfo(const CPDF_Doc& a, const CPDF_Doc& b, const std::vector<MNTF_PagePair>& pairs,
                                CPDF_Doc& result) {
    PDFU_PageScan scanA(a), scanB(b);
    std::size_t steps = 0;
    // Only pairs that have a page of the result take part; the page count
    // does not change below (only the pages' separation information does).
    const std::size_t paired = std::min<std::size_t>(pairs.size(), result.GetPageCount());

    // The groups a page belongs to (a damaged file can list one page in
    // several separation sets), and the first pair that holds a page of A:
    // looked up once, so that the work grows with the pages, not with their
    // square.
    auto groupsOf = [&steps](const PDFU_PageScan& scan) {
        std::unordered_map<std::int32_t, std::vector<std::size_t>> of;
        for (std::size_t j = 0; j < scan.groups.size(); ++j)
            for (std::int32_t page : scan.groups[j]) {
                ++steps;
                std::vector<std::size_t>& list = of[page];
                // Groups are visited in rising order, so looking at the last entry is enough to
                // keep a group from being listed twice for a page that it repeats.
                if (list.empty() || list.back() != j) list.push_back(j);
            }
        return of;
    };
    const auto groupsOfA = groupsOf(scanA), groupsOfB = groupsOf(scanB);
    std::unordered_map<std::int32_t, std::size_t> firstPairOfA;
    // The first insertion wins, so a page of A used in several pairs leads to the earliest one.
    for (std::size_t k = 0; k < paired; ++k) firstPairOfA.emplace(pairs[k].pageA, k);
    steps += paired;

    // The members of each separation set of A, in the order of the pairs: a
    // pair belongs to set j when its page of A is in A's group j or its page
    // of B is in B's group j.
    std::vector<std::vector<std::size_t>> membersOf(scanA.groups.size());
    std::vector<std::size_t> joined;
    for (std::size_t k = 0; k < paired; ++k) {
        ++steps;
        joined.clear();
        auto join = [&](const std::unordered_map<std::int32_t, std::vector<std::size_t>>& of, std::int32_t page) {
            auto found = of.find(page);
            if (found == of.end()) return;
            // The bound is needed because j may come from B, which can have more groups than A.
            // The search keeps a pair whose two pages lie in the same set from joining it twice:
            // with both pages in group 0, pair k is added to set 0 once.
            for (std::size_t j : found->second)
                if (j < scanA.groups.size() && scanA.kinds[j] == PDFU_PageScan::kSeparationSet &&
                    std::find(joined.begin(), joined.end(), j) == joined.end())
                    joined.push_back(j);
        };
        join(groupsOfA, pairs[k].pageA);
        join(groupsOfB, pairs[k].pageB);
        for (std::size_t j : joined) membersOf[j].push_back(k);
    }

    for (std::size_t j = 0; j < scanA.groups.size(); ++j) {
        const std::vector<std::int32_t>& pa = scanA.groups[j];
        if (scanA.kinds[j] == PDFU_PageScan::kSeparationSet) {
            const std::vector<std::size_t>& members = membersOf[j];
            steps += members.size();
            GLOB_Object array = result.NewArray(0, true);
            // The Pages array is filled completely before it goes into the dictionaries of the
            // members. Pairs 0, 1 and 2 in one set give three dictionaries that each list result
            // pages 0, 1 and 2.
            for (std::size_t k : members) array.Insert(array.Length(), result.GetPage(static_cast<unsigned>(k)).GetObject());
            for (std::size_t k : members) {
                const MNTF_PagePair& pair = pairs[k];
                // The page of A supplies the ink data; B is asked only when the pair has no page
                // of A.
                CPDF_Page source = pair.pageA != MNTF_InvalidPage ? a.GetPage(static_cast<unsigned>(pair.pageA))
                                                                   : b.GetPage(static_cast<unsigned>(pair.pageB));
                CPDF_SeparationInfo old(source.GetObject().Get("SeparationInfo"));
                GLOB_Object info = result.NewDict(3, false);
                info.PutKey("Pages", array);
                GLOB_Object colorant = old.GetObject().Get("DeviceColorant");
                // The value belongs to an input document, so it must be copied into the result
                // before a dictionary there can hold it.
                if (!colorant.IsNullHandle()) info.PutKey("DeviceColorant", result.Copy(colorant, 1));
                GLOB_Object space = old.GetObject().Get("ColorSpace");
                if (!space.IsNullHandle() && space.GetType() != GLOB_TypeNull)
                    info.PutKey("ColorSpace", result.Copy(space, 1));
                result.GetPage(static_cast<unsigned>(k)).GetObject().PutKey("SeparationInfo", info);
            }
        } else if (!pa.empty()) {
            // Only the first page of a contone group is looked up. If it is in none of the pairs
            // that have a result page, nothing is removed.
            auto first = firstPairOfA.find(pa[0]);
            if (first == firstPairOfA.end()) continue;
            GLOB_Object page = result.GetPage(static_cast<unsigned>(first->second)).GetObject();
            if (page.Known("SeparationInfo")) page.Remove("SeparationInfo");
        }
    }
    t_separationInfoSteps += steps + scanA.groups.size();
}

// Names the inks a page prints. A page without separation information gives the colorants of its
// trapping information, or the four process inks if reading that throws. A separated page gives
// exactly one ink, taken from its color space resources.
void MNTF_PageInks(const CPDF_Page& page, std::vector<std::string>& names) {
    names.clear();
    if (!HasSeparationInfo(page)) {
        try {
            // The page's own trapping information, else one made from its content.
            names = TPDF_PageTrapInfo(page).GetTrapInfo().GetColorantDetails().GetColorantNames();
        } catch (const GLIB_Exception&) {
            names = {"Cyan", "Magenta", "Yellow", "Black"};
        }
        return;
    }
    GLOB_Object spaces = page.GetResourcesOrEmpty().GetObject().Get("ColorSpace");
    if (!spaces.IsNullHandle() && spaces.GetType() == GLOB_TypeDict) {
        GLOB_KeyValueList entries;
        spaces.GetKeyValues(entries, true);
        for (const auto& entry : entries) {
            const GLOB_Object& cs = entry.second;
            // Element 1 is read below, so shorter arrays must be skipped here.
            if (cs.GetType() != GLOB_TypeArray || cs.Length() < 2) continue;
            GLOB_Object family = cs.GetAt(0);
            if (family.GetType() != GLOB_TypeName) continue;
            if (family.GetName() == "Separation" && cs.GetAt(1).GetType() == GLOB_TypeName) {
                names.push_back(cs.GetAt(1).GetName());
                return;
            }
            // A DeviceN space counts only if it names a single colorant; one listing Cyan and
            // Magenta does not tell which plate this is.
            if (family.GetName() == "DeviceN" && cs.GetAt(1).GetType() == GLOB_TypeArray &&
                cs.GetAt(1).Length() == 1 && cs.GetAt(1).GetAt(0).GetType() == GLOB_TypeName) {
                names.push_back(cs.GetAt(1).GetAt(0).GetName());
                return;
            }
        }
    }
    // Reached when no color space of the page names a single ink.
    names.push_back("Black");
}

// Returns whether the ink sets differ and leaves their sorted union in names. Cyan, Black against
// Black, Cyan gives false with Black, Cyan.
bool MNTF_PagesPrintDifferentInks(const CPDF_Page& a, const CPDF_Page& b, std::vector<std::string>& names) {
    std::vector<std::string> other;
    MNTF_PageInks(a, names);
    MNTF_PageInks(b, other);
    // Taken before the loop adds to names. It catches inks that only the first page has, which the
    // loop does not look for: Cyan, Magenta against Cyan is true by size alone.
    bool result = names.size() != other.size();
    for (const std::string& ink : other) {
        if (std::find(names.begin(), names.end(), ink) != names.end()) continue;
        names.push_back(ink);
        result = true;
    }
    std::sort(names.begin(), names.end());
    return result;
}

// True only if the entry is an array made up entirely of names; an empty array qualifies. Other
// items are skipped, so [Cyan 5 Black] returns false yet leaves Cyan and Black in the list.
bool MNTF_ReadNameList(const std::string& key, const GLOB_Object& dictionary, std::vector<std::string>& names) {
    names.clear();
    if (!dictionary.Known(key)) return false;
    GLOB_Object array = dictionary.Get(key);
    if (array.GetType() != GLOB_TypeArray) return false;
    names.reserve(static_cast<std::size_t>(array.Length()));
    bool all = true;
    for (int i = 0; i < array.Length(); ++i) {
        GLOB_Object item = array.GetAt(i);
        if (item.GetType() == GLOB_TypeName)
            names.push_back(item.GetName());
        else
            all = false;
    }
    return all;
}

// The array and names are made in the dictionary's own document. An empty list still writes an
// array, which MNTF_ReadNameList then reads as true.
void MNTF_WriteNameList(const std::vector<std::string>& names, const std::string& key, GLOB_Object& dictionary) {
    GLOB_Doc doc = dictionary.GetDoc();
    GLOB_Object array = doc.NewArray(static_cast<int>(names.size()), true);
    for (std::size_t i = 0; i < names.size(); ++i) array.Insert(static_cast<int>(i), doc.NewName(names[i]));
    dictionary.PutKey(key, array);
}

namespace {

// Containers nested deeper than this are not compared (taken as different).
constexpr int kMaxSameFormDepth = 64;

// Compares two objects by content, going down into arrays and dictionaries. A doubtful case is
// answered with false, which costs PutUnlessSame no more than writing an entry again.
bool SameForm(const GLOB_Object& a, const GLOB_Object& b, int depth) {
    if (a.IsNullHandle() || b.IsNullHandle()) return a.IsNullHandle() && b.IsNullHandle();
    if (a.IsSameHandle(b)) return true;
    const int type = a.GetType();
    if (a.IsIndirect() != b.IsIndirect()) return false;
    // For example, the integer 0 on a page matches a freshly built 0.0.
    if (type != b.GetType()) {
        // A real of an integral value is written as that integer, and a
        // file read back gives an integer for it.
        if (type == GLOB_TypeInteger && b.GetType() == GLOB_TypeReal)
            return static_cast<double>(a.GetInteger()) == b.GetReal();
        if (type == GLOB_TypeReal && b.GetType() == GLOB_TypeInteger)
            return a.GetReal() == static_cast<double>(b.GetInteger());
        return false;
    }
    // An empty answer means that the type was not settled there and is left to the cases below.
    if (const std::optional<bool> same = MNTF_SameScalar(a, b, type)) return *same;
    switch (type) {
        case GLOB_TypeArray: {
            // The limit also ends the descent into containers that lead back to themselves. Depths
            // 0 to 63 are compared.
            if (depth >= kMaxSameFormDepth) return false;
            const int n = a.Length();
            if (n != b.Length()) return false;
            for (int i = 0; i < n; ++i)
                if (!SameForm(a.GetAt(i), b.GetAt(i), depth + 1)) return false;
            return true;
        }
        case GLOB_TypeDict: {
            if (depth >= kMaxSameFormDepth) return false;
            GLOB_KeyValueList ea, eb;
            a.GetKeyValues(ea, false);
            b.GetKeyValues(eb, false);
            if (ea.size() != eb.size()) return false;
            // Entries are compared place by place, so the same keys listed in a different order
            // count as different.
            for (std::size_t i = 0; i < ea.size(); ++i)
                if (ea[i].first != eb[i].first || !SameForm(ea[i].second, eb[i].second, depth + 1)) return false;
            return true;
        }
        default:
            return false;
    }
}

// Puts the value built in the scratch document under the key of the
// dictionary, copied into the dictionary's document, unless the entry
// already holds the same.
void PutUnlessSame(GLOB_Object& dict, const std::string& key, const GLOB_Object& built) {
    GLOB_Object now;
    if (dict.Lookup(key, now) && MNTF_IsSameForm(now, built)) return;
    dict.PutKey(key, dict.GetDoc().Copy(built, 0));
}

}  // namespace

bool MNTF_IsSameForm(const GLOB_Object& a, const GLOB_Object& b) { return SameForm(a, b, 0); }

// Brings the colorant entries under HDAG_Tools up to date: CD with the properties of each ink, TO
// with their order, and UsedCMYK inside ColorMatch. Other keys of an existing HDAG_Tools or
// ColorMatch dictionary are left as they are.
void MNTF_WriteHdagColorants(const TPDF_TrappingInfo& trapping, CPDF_Page& page) {
    GLOB_Object pageObject = page.GetObject();
    GLOB_Doc doc = pageObject.GetDoc();
    GLOB_Object tools = pageObject.Get("HDAG_Tools");
    if (tools.IsNullHandle() || tools.GetType() != GLOB_TypeDict) {
        // This container is made in the page's own document, not the scratch one, because it stays
        // attached to the page while its entries are compared one by one.
        tools = doc.NewDict(3, true);
        pageObject.PutKey("HDAG_Tools", tools);
    }
    const TPDF_ColorantDetails details = trapping.GetColorantDetails();
    // Without trapping parameters a default set answers the TreatAsBlack question for each ink.
    const TPDF_TrappingParameters parameters =
        trapping.HasTrapParams() ? trapping.GetTrapParams() : TPDF_TrappingParameters();
    const std::vector<std::string> names = details.GetColorantNames();
    // The entries are built in the scratch document and copied in only when
    // they differ from what the page holds: a document keeps every object
    // made in it until it closes, and an output rewrites every page's.
    GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
    GLOB_Object cd = scratch.NewDict(static_cast<int>(names.size()), false);
    for (const std::string& name : names) {
        const TPDF_DeviceColorant colorant = details.GetColorant(name);
        GLOB_Object entry = scratch.NewDict(4, false);
        const CPDF_Color cmyk = colorant.GetCMYK();
        GLOB_Object values = scratch.NewArray(4, false);
        // CMYK always gets four numbers: components the color lacks are filled with 0.0, so a
        // single component 0.5 gives [0.5 0 0 0].
        for (int i = 0; i < 4; ++i)
            values.Insert(i, scratch.NewReal(i < cmyk.NumComponents() ? cmyk.GetComponent(i) : 0.0));
        entry.PutKey("CMYK", values);
        entry.PutBoolean("TreatAsBlack", parameters.IsTreatedAsBlack(name, details));
        entry.PutKey("ND", scratch.NewReal(colorant.GetNeutralDensity()));
        const int type = colorant.GetType();
        // Type 1 and any value not listed here become Normal.
        entry.PutName("CT", type == 0 ? "Transparent" : type == 2 ? "Opaque" : type == 3 ? "OpaqueIgnore" : "Normal");
        cd.PutKey(name, entry);
    }
    PutUnlessSame(tools, "CD", cd);
    // The order comes from its own call rather than from the names used for CD, and the array
    // keeps it as returned.
    const std::vector<std::string> order = details.ReadColorants();
    GLOB_Object to = scratch.NewArray(static_cast<int>(order.size()), false);
    for (std::size_t i = 0; i < order.size(); ++i) to.Insert(static_cast<int>(i), scratch.NewName(order[i]));
    PutUnlessSame(tools, "TO", to);
    GLOB_Object match = tools.Get("ColorMatch");
    if (match.IsNullHandle() || match.GetType() != GLOB_TypeDict) {
        match = doc.NewDict(1, true);
        tools.PutKey("ColorMatch", match);
    }
    GLOB_Object used = scratch.NewArray(4, false);
    const char* const process[4] = {"Cyan", "Magenta", "Yellow", "Black"};
    // One flag per process ink in the fixed order above: a page with Cyan, Black and a spot ink
    // gives [true false false true].
    for (int i = 0; i < 4; ++i)
        used.Insert(i, scratch.NewBoolean(std::find(names.begin(), names.end(), process[i]) != names.end()));
    PutUnlessSame(match, "UsedCMYK", used);
}
