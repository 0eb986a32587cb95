/*
 * Writes, recognises, checks and removes the optional-content structure of a merge, and turns draw
 * types into the OC marks that tie page elements to it. Begin puts twelve groups, or ten without
 * traps, in a fixed order under /OCProperties and parks the document's own default configuration
 * in /Configs, where Finish finds it again. Between those calls groups are found by their position
 * in /OCGs, so that order must not change. MembershipGroups maps a draw type to two lists of
 * groups, and marks are made from them or looked up in a page's properties. The compare functions
 * at the end extend existing optional content instead of replacing it.
 */
#include "MNTF/MNTF_MergeLayers.h"

#include <algorithm>

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_String.h"
#include "GLOB/GLOB_FileSpecification.h"
#include "GLOB/GLOB_ObjectType.h"
#include "MNTF/MNTF_Utils.h"

const std::string MNTF_kMergeCreator = "Vorn Lumeran";
const std::string MNTF_kCompanyName = "Vorn Prepress Systems";
const std::string MNTF_kMergeConfigName = "Merging";
const std::string MNTF_kCompareCreator = "Vorn Ostrevo";
const std::string MNTF_kCompareConfigName = "Differences";
const std::string MNTF_kCompareSubtype = "Artwork";
const std::string MNTF_kInkDiffCreator = "Vorn Ink Differences";
const std::string MNTF_kSavedOCGsKey = "VORN_SavedOCGs";
const std::string MNTF_kDocFileSpecKey = "VORN_DocFileSpec";
const std::string MNTF_kPageAColorantsKey = "VORN_PageAColorants";
const std::string MNTF_kPageBColorantsKey = "VORN_PageBColorants";
const std::string MNTF_kTrapTagA = "VORN_A";
const std::string MNTF_kTrapTagB = "VORN_B";

namespace {

// Indexed by layer kind. Kinds 2 and 7 have the same key because the two folder groups share one
// usage dictionary, so a key alone does not identify a kind.
const char* const kLayerKeys[MNTF_kLayerKinds] = {
    "VORN_Input1", "VORN_Input2",  "VORN_Folder",   "VORN_Output1",   "VORN_Output2",       "VORN_OutputCommon",
    "VORN_OutputTraps", "VORN_Folder", "VORN_Discard1", "VORN_Discard2", "VORN_DiscardCommon", "VORN_DiscardTraps"};

bool IsArray(const GLOB_Object& o) { return !o.IsNullHandle() && o.GetType() == GLOB_TypeArray; }

// The text of a name or string entry; empty for anything else.
std::string TextOf(const GLOB_Object& o) {
    if (o.IsNullHandle()) return std::string();
    if (o.GetType() == GLOB_TypeName) return o.GetName();
    if (o.GetType() == GLOB_TypeString) return o.GetString();
    return std::string();
}

// Follows /Usage to /CreatorInfo and gives a null object as soon as either is not a dictionary, so
// callers test the result once instead of testing each step.
GLOB_Object CreatorInfo(const GLOB_Object& group) {
    GLOB_Object usage = group.Get("Usage");
    if (!MNTF_IsDict(usage)) return GLOB_Object();
    GLOB_Object info = usage.Get("CreatorInfo");
    return MNTF_IsDict(info) ? info : GLOB_Object();
}

// A group without creator info gives an empty text, which never equals one of the creator names,
// so foreign groups simply fail the comparison.
std::string CreatorOf(const GLOB_Object& group) {
    GLOB_Object info = CreatorInfo(group);
    return MNTF_IsDict(info) ? TextOf(info.Get("Creator")) : std::string();
}

// The position in /OCGs of a layer kind: kinds from 7 on move down by one
// without the two trap groups; the trap kinds have none then.
int PositionOfKind(int kind, int count) {
    // Any count other than 12 is read as the layout without traps. With 10 groups kind 5 stays at
    // 5, kind 7 moves to 6 and kind 10 to 9, while kinds 6 and 11 give -1.
    if (count == 12) return kind;
    if (kind == 6 || kind == 11) return -1;
    return kind > 6 ? kind - 1 : kind;
}

bool IsGroup(const GLOB_Object& o) { return MNTF_IsDict(o) && o.GetName("Type", "") == "OCG"; }
bool IsMembership(const GLOB_Object& o) { return MNTF_IsDict(o) && o.GetName("Type", "") == "OCMD"; }

}  // namespace

std::string MNTF_LayerKey(int kind) {
    return kind >= 0 && kind < MNTF_kLayerKinds ? kLayerKeys[kind] : std::string();
}

// The draw types form two runs of five, output 0 to 4 and discard 5 to 9, in the same order, so
// adding 5 to an output type gives its discard counterpart. DrawNone is 11 and therefore fails all
// of these tests.
bool MNTF_IsValidDrawType(int t) { return t >= 0 && t <= 9; }
bool MNTF_IsOutputDrawType(int t) { return t >= 0 && t <= 4; }
bool MNTF_IsDiscardDrawType(int t) { return t >= 5 && t <= 9; }
// Common covers the elements drawn for both inputs as well as the A and B variants of a common
// element: 2 to 4 in the output, 7 to 9 in the discard.
bool MNTF_IsCommonDrawType(int t) { return (t >= 2 && t <= 4) || (t >= 7 && t <= 9); }
bool MNTF_IsUniqueADrawType(int t) { return t == 0 || t == 5; }
bool MNTF_IsUniqueBDrawType(int t) { return t == 1 || t == 6; }

// Decides by the creator name in the group's usage, so a group made by a compare, which has
// another creator, does not count.
bool MNTF_IsMergeMembership(const CPDF_Mark& mark) {
    GLOB_Object property = mark.GetProperties();
    if (property.IsNullHandle() || property.GetType() == GLOB_TypeNull) return false;
    if (IsMembership(property)) {
        GLOB_Object groups = property.Get("OCGs");
        // /OCGs of a membership may be a single group instead of an array, so both forms are
        // handled.
        if (MNTF_IsDict(groups)) return CreatorOf(groups) == MNTF_kMergeCreator;
        if (!IsArray(groups)) return false;
        // One merge group among the members is enough, whatever the others are.
        for (int i = 0; i < groups.Length(); ++i)
            if (CreatorOf(groups.GetAt(i)) == MNTF_kMergeCreator) return true;
        return false;
    }
    if (IsGroup(property)) return CreatorOf(property) == MNTF_kMergeCreator;
    return false;
}

// Gives a null object unless /OCProperties is a dictionary with an array in /OCGs. Callers have to
// test for that before asking for the length, unless IsMergeDocument has already succeeded.
GLOB_Object MNTF_MergeLayers::OCGs() const {
    GLOB_Object root = m_doc.GetRoot();
    GLOB_Object props = root.Get("OCProperties");
    if (!MNTF_IsDict(props)) return GLOB_Object();
    GLOB_Object ocgs = props.Get("OCGs");
    return IsArray(ocgs) ? ocgs : GLOB_Object();
}

// Looks only at the default configuration and the first group. Whether the other groups are as
// expected is left to ValidateOCProperties.
bool MNTF_MergeLayers::IsMergeDocument() const {
    GLOB_Object root = m_doc.GetRoot();
    if (!root.Known("OCProperties")) return false;
    GLOB_Object props = root.Get("OCProperties");
    if (!MNTF_IsDict(props)) return false;
    GLOB_Object d = props.Get("D");
    GLOB_Object ocgs = props.Get("OCGs");
    if (!MNTF_IsDict(d) || TextOf(d.Get("Creator")) != MNTF_kCompanyName) return false;
    if (!IsArray(ocgs) || ocgs.Length() < 1) return false;
    GLOB_Object first = ocgs.GetAt(0);
    if (!MNTF_IsDict(first) || !first.Known("Intent") || !first.Known("Usage")) return false;
    // A compare result has the same company name in its default configuration, so the creator of
    // the first group is what tells the two apart.
    return CreatorOf(first) == MNTF_kMergeCreator;
}

// Builds the groups, then the configuration, then /OCProperties, and hooks the result into the
// catalog at the end. The layer names and the input files come from the name set.
void MNTF_MergeLayers::Begin(const MNTF_LayerNameSet& names, bool withTraps) {
    // A second structure on top of the first would park the merge's own configuration as if it
    // were the document's, and Finish would then restore the wrong one.
    if (IsMergeDocument())
        throw MNTF_Exception(1566506, "Document is already being merged.", __FILE__, __LINE__);
    GLOB_Object intent = m_doc.NewName("View");
    std::vector<GLOB_Object> groups(MNTF_kLayerKinds);
    GLOB_Object folderUsage;
    for (int kind = 0; kind < MNTF_kLayerKinds; ++kind) {
        // The skipped trap kinds leave null handles in the vector. The array helper below drops
        // them, which is how the twelve kinds become ten groups.
        if (!withTraps && (kind == 6 || kind == 11)) continue;
        GLOB_Object group = m_doc.NewDict(4, true);
        group.PutName("Type", "OCG");
        group.PutString("Name", names.GetName(kind));
        group.PutKey("Intent", intent);
        GLOB_Object usage;
        // The discard folder reuses the usage dictionary of the output folder. This works because
        // kind 2 comes before kind 7 in the loop and has set folderUsage by then.
        if (kind == 7) {
            usage = folderUsage;
        } else {
            usage = m_doc.NewDict(1, false);
            GLOB_Object info = m_doc.NewDict(3, false);
            info.PutString("Creator", MNTF_kMergeCreator);
            info.PutName("Subtype", MNTF_LayerKey(kind));
            // Only the two input groups name a file. The name set counts inputs from 1, so kind 0
            // asks for input 1 and kind 1 for input 2; an input without a file gets no entry, and
            // readers check for the key.
            if (kind == 0 || kind == 1) {
                GFIL_FileSpec spec = names.GetInputFileSpec(kind + 1);
                if (!spec.IsNull()) {
                    GLOB_FileSpecification file(spec, true, &m_doc);
                    info.PutKey(MNTF_kDocFileSpecKey, file);
                }
            }
            usage.PutKey("CreatorInfo", info);
            if (kind == 2) folderUsage = usage;
        }
        group.PutKey("Usage", usage);
        groups[static_cast<std::size_t>(kind)] = group;
    }
    auto g = [&](int kind) { return groups[static_cast<std::size_t>(kind)]; };
    // Makes an array of the groups of the given kinds, leaving out the missing ones. The index
    // advances only on an insert, so there are no gaps: without traps {3, 4, 5, 6} gives three
    // entries.
    auto array = [&](std::initializer_list<int> kinds) {
        GLOB_Object a = m_doc.NewArray(0, false);
        int i = 0;
        for (int kind : kinds) {
            if (g(kind).IsNullHandle()) continue;
            a.Insert(i++, g(kind));
        }
        return a;
    };

    GLOB_Object config = m_doc.NewDict(8, false);
    config.PutString("Name", MNTF_kMergeConfigName);
    config.PutName("BaseState", "ON");
    config.PutString("Creator", MNTF_kCompanyName);
    config.PutName("Intent", "View");
    // The merged document opens showing the output: both inputs and the discard folder start
    // hidden, everything else follows the base state ON.
    config.PutKey("OFF", array({0, 1, 7}));
    GLOB_Object order = m_doc.NewArray(6, false);
    order.Insert(0, g(0));
    order.Insert(1, g(1));
    order.Insert(2, g(2));
    // In /Order an array right after a group holds its children, so these groups appear nested
    // under the output folder, and the discard groups under the discard folder below.
    order.Insert(3, array({3, 4, 5, 6}));
    order.Insert(4, g(7));
    order.Insert(5, array({8, 9, 10, 11}));
    config.PutKey("Order", order);
    GLOB_Object rb = m_doc.NewArray(1, false);
    // The two inputs and the two folders act as radio buttons: switching one on switches the other
    // three off, so a viewer shows one of the four states at a time.
    rb.Insert(0, array({0, 1, 2, 7}));
    config.PutKey("RBGroups", rb);

    GLOB_Object props = m_doc.NewDict(3, true);
    // This order is the contract with PositionOfKind and ValidateOCProperties. A group added or
    // moved here would make them read the wrong kind.
    props.PutKey("OCGs", array({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    props.PutKey("D", config);

    GLOB_Object root = m_doc.GetRoot();
    GLOB_Object old = root.Get("OCProperties");
    if (MNTF_IsDict(old)) {
        GLOB_Object oldD = old.Get("D");
        if (MNTF_IsDict(oldD)) {
            // The old group list has no place of its own in the new dictionary, so it travels
            // inside the old default configuration under a private key until Finish moves it back.
            if (old.Known("OCGs")) oldD.PutKey(MNTF_kSavedOCGsKey, old.Get("OCGs"));
            GLOB_Object configs = m_doc.NewArray(1, false);
            int n = 0;
            // The old default configuration must be the first entry, since Finish takes entry 0 as
            // the one to restore. The document's other configurations follow in their order.
            configs.Insert(n++, oldD);
            GLOB_Object oldConfigs = old.Get("Configs");
            if (IsArray(oldConfigs))
                for (int i = 0; i < oldConfigs.Length(); ++i) configs.Insert(n++, oldConfigs.GetAt(i));
            props.PutKey("Configs", configs);
        }
    }
    root.PutKey("OCProperties", props);
}

// Undoes Begin. A document that is not being merged is left as it is, so a second call after the
// structure is gone does nothing.
void MNTF_MergeLayers::Finish() {
    if (!IsMergeDocument()) return;
    GLOB_Object root = m_doc.GetRoot();
    GLOB_Object props = root.Get("OCProperties");
    GLOB_Object configs = props.Get("Configs");
    if (IsArray(configs) && configs.Length() >= 1) {
        GLOB_Object d = configs.GetAt(0);
        GLOB_Object saved = MNTF_IsDict(d) ? d.Get(MNTF_kSavedOCGsKey) : GLOB_Object();
        // The private key is removed after its value has been read, so that the restored
        // configuration does not carry it.
        if (MNTF_IsDict(d)) d.Remove(MNTF_kSavedOCGsKey);
        GLOB_Object restored = m_doc.NewDict(3, false);
        if (!saved.IsNullHandle() && saved.GetType() != GLOB_TypeNull) restored.PutKey("OCGs", saved);
        restored.PutKey("D", d);
        // The entries after the first were the document's own alternatives. From {D, X, Y}, D
        // becomes the default again and /Configs holds X and Y; with D alone no /Configs is
        // written.
        if (configs.Length() >= 2) {
            GLOB_Object rest = m_doc.NewArray(configs.Length() - 1, false);
            for (int i = 1; i < configs.Length(); ++i) rest.Insert(i - 1, configs.GetAt(i));
            restored.PutKey("Configs", rest);
        }
        root.PutKey("OCProperties", restored);
    } else {
        // Without a parked configuration there is nothing to put back, so the merge's dictionary
        // goes away altogether.
        root.Remove("OCProperties");
    }
}

// The checks run in stages and stop at the first failure, because the later ones read entries that
// the earlier ones have established. The reason is appended to text, not assigned, and nothing is
// added when the group passes.
bool MNTF_MergeLayers::ValidateGroupUsage(const GLOB_Object& group, const std::string& key, std::string& text) {
    std::string reason;
    if (!group.Known("Intent"))
        reason = "OCG has no intent";
    else if (!group.Known("Usage"))
        reason = "OCG has no usage";
    if (reason.empty()) {
        GLOB_Object intent = group.Get("Intent");
        std::vector<std::string> intents;
        // /Intent may be a name or an array of names. Both become a list, so that {View} passes
        // like plain View, while an empty array or one with two names fails on the count.
        if (IsArray(intent)) {
            for (int i = 0; i < intent.Length(); ++i) intents.push_back(TextOf(intent.GetAt(i)));
        } else {
            intents.push_back(TextOf(intent));
        }
        if (intents.size() != 1)
            reason = "OCG should have 1 intent, has " + std::to_string(intents.size());
        else if (intents[0] != "View")
            reason = "OCG should have intent == View; has " + intents[0];
    }
    if (reason.empty()) {
        GLOB_Object info = CreatorInfo(group);
        if (!MNTF_IsDict(info)) {
            reason = "OCG usage has no creator info";
        } else {
            std::string creator = TextOf(info.Get("Creator"));
            std::string subtype = TextOf(info.Get("Subtype"));
            if (creator != MNTF_kMergeCreator)
                reason = "OCG usage creator name should be " + MNTF_kMergeCreator + "; has " + creator;
            else if (subtype != key)
                reason = "OCG usage creator content sub-type should be " + key + "; has " + subtype;
        }
    }
    text += reason;
    return reason.empty();
}

// A document without the merge structure counts as valid and leaves text untouched. For a merged
// one text is overwritten, with one line per problem, and becomes empty when there is none.
bool MNTF_MergeLayers::ValidateOCProperties(std::string* text) const {
    if (!IsMergeDocument()) return true;
    std::string reasons;
    GLOB_Object ocgs = OCGs();
    int count = ocgs.Length();
    if (count != 12 && count != 10)
        reasons = "OCProperties:OCGs should be 12 members long. It has " + std::to_string(count) + " members.";
    for (int i = 0; i < 12 && i < count; ++i) {
        // The reverse of PositionOfKind: with ten groups the trap kind 6 is absent, so position 6
        // holds kind 7 and position 9 holds kind 10. Kind 11 is never reached then.
        int kind = (count == 10 && i >= 6) ? i + 1 : i;
        std::string reason;
        if (!ValidateGroupUsage(ocgs.GetAt(i), MNTF_LayerKey(kind), reason)) {
            if (!reasons.empty()) reasons += "\n";
            reasons += "OCProperties:OCGS(" + std::to_string(i) + ") is invalid: " + reason;
        }
    }
    if (text) *text = reasons;
    return reasons.empty();
}

// The number of groups alone tells whether Begin ran with traps; no key is read.
bool MNTF_MergeLayers::HasTrapGroups() const {
    GLOB_Object ocgs = OCGs();
    return !ocgs.IsNullHandle() && ocgs.Length() == 12;
}

GFIL_FileSpec MNTF_MergeLayers::GetInputFileSpec(int input) const {
    if (!IsMergeDocument()) return GFIL_FileSpec();
    try {
        // Input 2 reads the second group and any other number the first. These positions are the
        // same with and without traps.
        GLOB_Object info = CreatorInfo(OCGs().GetAt(input == 2 ? 1 : 0));
        if (!MNTF_IsDict(info) || !info.Known(MNTF_kDocFileSpecKey)) return GFIL_FileSpec();
        // Only a file beside the merged document is handed out.
        return GLOB_FileSpecification(info.Get(MNTF_kDocFileSpecKey)).ToFileSpec(false);
    } catch (const GLIB_Exception&) {
        // A file entry that cannot be read is treated like a missing one, so callers need to test
        // only for the empty handle.
        return GFIL_FileSpec();
    }
}

std::string MNTF_MergeLayers::GetInputName(int input) const {
    if (!IsMergeDocument()) return std::string();
    try {
        GLOB_Object info = CreatorInfo(OCGs().GetAt(input == 2 ? 1 : 0));
        if (!MNTF_IsDict(info) || !info.Known(MNTF_kDocFileSpecKey)) return std::string();
        GLOB_FileSpecification file(info.Get(MNTF_kDocFileSpecKey));
        // Takes just the file name from the entry, without resolving it to a file, so a name can
        // be had even where GetInputFileSpec gives the empty handle.
        return GLIB_ToNarrow(file.GetFileName());
    } catch (const GLIB_Exception&) {
        return std::string();
    }
}

GLOB_Object MNTF_MergeLayers::GroupOfKind(int kind) const {
    GLOB_Object ocgs = OCGs();
    if (ocgs.IsNullHandle()) return GLOB_Object();
    int position = PositionOfKind(kind, ocgs.Length());
    // Covers the trap kinds of a document without traps, which have position -1, as well as kinds
    // beyond the end of the list.
    if (position < 0 || position >= ocgs.Length()) return GLOB_Object();
    return ocgs.GetAt(position);
}

std::pair<std::vector<GLOB_Object>, std::vector<GLOB_Object>> MNTF_MergeLayers::MembershipGroups(int drawType,
                                                                                                bool isTrap) const {
    // Kinds: I1 0, I2 1, OutF 2, O1 3, O2 4, OC 5, OT 6, DiscF 7, D1 8, D2 9, DC 10, DT 11.
    std::vector<int> one, two;
    // The lists become two nested marks, and content shows only if both do, each needing one
    // visible group. For DrawOutputA without traps these are {I1, O1} and {I1, OutF}: the element
    // shows when input 1 is on, or when the output folder and its layer for input 1 are both on.
    // For a trap, kind 6 or 11 replaces the side's own layer.
    switch (drawType) {
        case DrawOutputA: one = {0, isTrap ? 6 : 3}; two = {0, 2}; break;
        case DrawOutputB: one = {1, isTrap ? 6 : 4}; two = {1, 2}; break;
        case DrawOutputCommon: one = {0, 1, isTrap ? 6 : 5}; two = {0, 1, 2}; break;
        case DrawOutputCommonA: one = {0, isTrap ? 6 : 5}; two = {0, 2}; break;
        case DrawOutputCommonB: one = {1}; break;
        case DrawDiscardA: one = {0, isTrap ? 11 : 8}; two = {0, 7}; break;
        case DrawDiscardB: one = {1, isTrap ? 11 : 9}; two = {1, 7}; break;
        case DrawDiscardCommon: one = {0, 1, isTrap ? 11 : 10}; two = {0, 1, 7}; break;
        case DrawDiscardCommonA: one = {0, isTrap ? 11 : 10}; two = {0, 7}; break;
        case DrawDiscardCommonB: one = {1, isTrap ? 11 : 10}; two = {1, 7}; break;
        // DrawNone and unknown values leave both lists empty, which callers take to mean that
        // there is no mark.
        default: break;
    }
    auto groups = [this](const std::vector<int>& kinds) {
        std::vector<GLOB_Object> out;
        for (int kind : kinds) {
            // Kinds for which the document has no group are left out, so a list can be shorter
            // than the table above suggests.
            GLOB_Object g = GroupOfKind(kind);
            if (!g.IsNullHandle()) out.push_back(g);
        }
        return out;
    };
    return {groups(one), groups(two)};
}

CPDF_Mark MNTF_MergeLayers::MakeMembershipMark(const std::vector<GLOB_Object>& groups) const {
    // A single group is named directly by the mark. FindMembershipMarks counts on this when it
    // looks for a group instead of a membership dictionary.
    if (groups.size() == 1) return CPDF_Mark("OC", groups[0], false);
    // The dictionary must be indirect, with nothing but the type and a direct array of groups,
    // because IsMembershipOf recognises it by exactly this form. A change here needs the same
    // change there.
    GLOB_Object md = m_doc.NewDict(2, true);
    md.PutName("Type", "OCMD");
    GLOB_Object list = m_doc.NewArray(static_cast<int>(groups.size()), false);
    for (std::size_t i = 0; i < groups.size(); ++i) list.Insert(static_cast<int>(i), groups[i]);
    md.PutKey("OCGs", list);
    return CPDF_Mark("OC", md, false);
}

CPDF_MarksList MNTF_MergeLayers::MembershipMarks(int drawType, bool isTrap) const {
    CPDF_MarksList marks;
    // Without this test the missing trap group would just be dropped from the list, and the trap
    // would be tied to its remaining groups.
    if (isTrap && !HasTrapGroups()) return marks;
    auto lists = MembershipGroups(drawType, isTrap);
    if (lists.first.empty()) return marks;
    marks.Append(MakeMembershipMark(lists.first));
    if (!lists.second.empty()) marks.Append(MakeMembershipMark(lists.second));
    return marks;
}

namespace {

// Declared ahead of its definition further down, since the page variant of MembershipMarks needs
// it first.
GLOB_KeyValueList PropertyEntries(const CPDF_Page& page);

// Whether the value is a membership dictionary as MakeMembershipMark makes
// it for the groups: indirect, of the type and the groups only, the groups
// in a direct array in the same order.
bool IsMembershipOf(const GLOB_Object& value, const std::vector<GLOB_Object>& groups) {
    // The exact key count matters: a further entry, such as a visibility policy, could make the
    // dictionary behave differently from the one that would be made.
    if (!MNTF_IsDict(value) || !value.IsIndirect() || value.CountKeys() != 2 ||
        value.GetName("Type", "") != "OCMD")
        return false;
    GLOB_Object list;
    if (!value.Lookup("OCGs", list) || list.GetType() != GLOB_TypeArray || list.IsIndirect() ||
        list.Length() != static_cast<int>(groups.size()))
        return false;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        // Groups are compared by object identifier, which only an indirect object has, so that is
        // tested first. Unlike in FindMembershipMarks, a different order does not match.
        const GLOB_Object g = list.GetAt(static_cast<int>(i));
        if (!g.IsIndirect() || !(g.GetObjectID() == groups[i].GetObjectID())) return false;
    }
    return true;
}

}  // namespace

CPDF_MarksList MNTF_MergeLayers::MembershipMarks(int drawType, bool isTrap, const CPDF_Page& page) const {
    CPDF_MarksList marks;
    if (isTrap && !HasTrapGroups()) return marks;
    auto lists = MembershipGroups(drawType, isTrap);
    if (lists.first.empty()) return marks;
    const GLOB_KeyValueList entries = PropertyEntries(page);
    auto mark = [this, &entries](const std::vector<GLOB_Object>& groups) {
        // Only lists of several groups need a dictionary, so the search is skipped for a single
        // group. The first matching entry wins, and a new dictionary is made only if none matches.
        if (groups.size() > 1)
            for (const auto& entry : entries)
                if (IsMembershipOf(entry.second, groups)) return CPDF_Mark("OC", entry.second, false);
        return MakeMembershipMark(groups);
    };
    marks.Append(mark(lists.first));
    if (!lists.second.empty()) marks.Append(mark(lists.second));
    return marks;
}

// Sorting makes two lists of the same groups compare equal whatever their order.
std::vector<GLOB_ObjectID> MNTF_MergeLayers::SortedGroupIds(const std::vector<GLOB_Object>& groups) {
    std::vector<GLOB_ObjectID> ids;
    for (const GLOB_Object& g : groups) ids.push_back(g.GetObjectID());
    std::sort(ids.begin(), ids.end());
    return ids;
}

namespace {

GLOB_KeyValueList PropertyEntries(const CPDF_Page& page) {
    GLOB_KeyValueList entries;
    GLOB_Object props = page.GetResourcesOrEmpty().GetPropertiesDict();
    if (MNTF_IsDict(props)) props.GetKeyValues(entries, true);
    return entries;
}

std::vector<GLOB_Object> GroupsOfMembership(const GLOB_Object& md) {
    std::vector<GLOB_Object> out;
    GLOB_Object groups = md.Get("OCGs");
    if (MNTF_IsDict(groups)) out.push_back(groups);
    if (IsArray(groups))
        for (int i = 0; i < groups.Length(); ++i) out.push_back(groups.GetAt(i));
    return out;
}

}  // namespace

CPDF_Mark MNTF_MergeLayers::FindMembershipMark(const CPDF_Page& page, int drawType, bool isTrap) const {
    // The first element exists even when nothing is found, because the result has one mark per
    // draw type.
    return FindMembershipMarks(page, {drawType}, isTrap)[0];
}

std::vector<CPDF_Mark> MNTF_MergeLayers::FindMembershipMarks(const CPDF_Page& page, const std::vector<int>& drawTypes,
                                                             bool isTrap) const {
    // The page's properties are read once, and what each entry is (a
    // membership dictionary with its sorted groups, a group with its id)
    // once when a draw type first asks.
    const GLOB_KeyValueList entries = PropertyEntries(page);
    struct Read {
        bool membershipRead = false, membership = false, groupRead = false, group = false;
        std::vector<GLOB_ObjectID> ids;  // the membership's groups, sorted
    };
    std::vector<Read> read(entries.size());
    std::vector<CPDF_Mark> marks;
    marks.reserve(drawTypes.size());
    for (int drawType : drawTypes) {
        // A mark with an empty name and a null property stands for not found. It is still added to
        // the result, so that result i belongs to draw type i.
        CPDF_Mark found("", GLOB_Object(), false);
        // Only the first list is searched for; the mark for the folder list is not reported.
        const std::vector<GLOB_Object> list = MembershipGroups(drawType, isTrap).first;
        if (!list.empty()) {
            const std::vector<GLOB_ObjectID> ids = SortedGroupIds(list);
            for (std::size_t i = 0; i < entries.size(); ++i) {
                const GLOB_Object& value = entries[i].second;
                Read& r = read[i];
                // Follows MakeMembershipMark: several groups are looked for as a membership
                // dictionary, one group as the group itself. The two kinds of reading have
                // separate flags, since one call can need both for the same entry.
                if (list.size() > 1) {
                    if (!r.membershipRead) {
                        r.membershipRead = true;
                        r.membership = IsMembership(value);
                        if (r.membership) r.ids = SortedGroupIds(GroupsOfMembership(value));
                    }
                    if (r.membership && r.ids == ids) {
                        found = CPDF_Mark("OC", value, false);
                        break;
                    }
                } else {
                    if (!r.groupRead) {
                        r.groupRead = true;
                        r.group = IsGroup(value);
                    }
                    if (r.group && value.GetObjectID() == ids[0]) {
                        found = CPDF_Mark("OC", value, false);
                        break;
                    }
                }
            }
        }
        marks.push_back(found);
    }
    return marks;
}

// Matches a membership through the groups it lists and a plain group through its own identifier.
// The marks are built from the page's property values, so no new dictionaries are made.
CPDF_MarksList MNTF_MergeLayers::MarksReferringTo(const CPDF_Page& page, const std::vector<GLOB_ObjectID>& ids) const {
    CPDF_MarksList marks;
    auto listed = [&ids](const GLOB_Object& g) {
        return std::find(ids.begin(), ids.end(), g.GetObjectID()) != ids.end();
    };
    for (const auto& entry : PropertyEntries(page)) {
        const GLOB_Object& value = entry.second;
        if (IsMembership(value)) {
            for (const GLOB_Object& g : GroupsOfMembership(value))
                if (listed(g)) marks.Append(CPDF_Mark("OC", value, false));
        } else if (IsGroup(value) && listed(value)) {
            marks.Append(CPDF_Mark("OC", value, false));
        }
    }
    return marks;
}

CPDF_MarksList MNTF_MergeLayers::MarksOfOutputFolder(const CPDF_Page& page) const {
    GLOB_Object ocgs = OCGs();
    // The output folder is at position 2 with and without traps; a shorter list cannot contain it.
    if (ocgs.IsNullHandle() || ocgs.Length() < 3) return CPDF_MarksList();
    return MarksReferringTo(page, {ocgs.GetAt(2).GetObjectID()});
}

CPDF_MarksList MNTF_MergeLayers::MarksOfMergeGroups(const CPDF_Page& page) const {
    GLOB_Object ocgs = OCGs();
    std::vector<GLOB_ObjectID> ids;
    // Without a group list no identifiers are collected, so nothing on the page matches and the
    // result is empty.
    for (int i = 0; !ocgs.IsNullHandle() && i < ocgs.Length(); ++i) ids.push_back(ocgs.GetAt(i).GetObjectID());
    return MarksReferringTo(page, ids);
}

GLOB_Object MNTF_CompareLayerConfig(CPDF_Doc& document, GLOB_Object& props) {
    GLOB_Object root = document.GetRoot();
    props = root.Get("OCProperties");
    if (!MNTF_IsDict(props)) {
        GLOB_Object d = document.NewDict(2, false);
        d.PutString("Name", MNTF_kCompareConfigName);
        d.PutName("BaseState", "ON");
        props = document.NewDict(2, true);
        props.PutKey("OCGs", document.NewArray(0, false));
        props.PutKey("D", d);
        root.PutKey("OCProperties", props);
    }
    GLOB_Object d = props.Get("D");
    if (!MNTF_IsDict(d)) {
        d = document.NewDict(2, false);
        props.PutKey("D", d);
    }
    d.PutString("Creator", MNTF_kCompanyName);
    GLOB_Object intent = d.Get("Intent");
    // An existing array is extended in place and keeps its other intents. A single other name is
    // kept too: Design becomes the array {Design, View}. A value of another type is replaced by
    // {View}.
    if (IsArray(intent)) {
        bool hasView = false;
        for (int i = 0; i < intent.Length(); ++i) hasView = hasView || TextOf(intent.GetAt(i)) == "View";
        if (!hasView) intent.Insert(intent.Length(), document.NewName("View"));
    } else if (TextOf(intent) != "View") {
        GLOB_Object list = document.NewArray(2, false);
        if (!intent.IsNullHandle() && intent.GetType() == GLOB_TypeName) list.Insert(0, intent);
        list.Insert(list.Length(), document.NewName("View"));
        d.PutKey("Intent", list);
    }
    return d;
}

void MNTF_AddCompareLayers(const MNTF_CompareSettings& settings, CPDF_Doc& document, CPDF_MarksList& marks1,
                           CPDF_MarksList& marks2, CPDF_MarksList& marks3, CPDF_MarksList& marks4) {
    GLOB_Object groups[4];
    CPDF_MarksList* lists[4] = {&marks1, &marks2, &marks3, &marks4};
    for (int k = 0; k < 4; ++k) {
        GLOB_Object group = document.NewDict(4, true);
        group.PutName("Type", "OCG");
        group.PutString("Name", settings.GetLayerName(k));
        group.PutName("Intent", "View");
        GLOB_Object usage = document.NewDict(1, false);
        GLOB_Object info = document.NewDict(2, false);
        info.PutString("Creator", MNTF_kCompareCreator);
        info.PutName("Subtype", MNTF_kCompareSubtype);
        usage.PutKey("CreatorInfo", info);
        group.PutKey("Usage", usage);
        groups[k] = group;
        // The group index and the marks list go together: group 0 marks the first list, group 3
        // the fourth.
        lists[k]->Append(CPDF_Mark("OC", group, false));
    }
    // Group 3, the outlines, enters the document's lists only when the settings ask for objects
    // only.
    const int listed = settings.GetObjectsOnly() ? 4 : 3;
    GLOB_Object props;
    GLOB_Object d = MNTF_CompareLayerConfig(document, props);
    // Adds the chosen groups to an array of the configuration, creating it if needed and keeping
    // what it already holds. Indexes at or above the listed count are skipped, so callers can
    // always name group 3.
    auto appendTo = [&](const char* key, std::initializer_list<int> which) {
        GLOB_Object array = d.Get(key);
        if (!IsArray(array)) {
            array = document.NewArray(0, false);
            d.PutKey(key, array);
        }
        for (int k : which)
            if (k < listed) array.Insert(array.Length(), groups[k]);
    };
    // The aim is the same either way: common content starts hidden and the rest visible. With base
    // state OFF the visible groups must be named in /ON; otherwise, also when the entry is
    // missing, the hidden one is named in /OFF.
    if (TextOf(d.Get("BaseState")) == "OFF")
        appendTo("ON", {0, 1, 3});
    else
        appendTo("OFF", {2});
    appendTo("Order", {0, 1, 2, 3});
    GLOB_Object ocgs = props.Get("OCGs");
    if (!IsArray(ocgs)) {
        ocgs = document.NewArray(0, false);
        props.PutKey("OCGs", ocgs);
    }
    for (int k = 0; k < listed; ++k) ocgs.Insert(ocgs.Length(), groups[k]);
}
