/*
 * Builds, edits, compares, checks and prints a trapping info dictionary. The named sets live in
 * two places that must agree: "TP" maps names to parameter dictionaries, and "TR" lists entries
 * whose own "TP" names a set. The creating constructors go through Create, which lays out the
 * structure the accessors later read without checking it. A dictionary that comes from elsewhere
 * is taken as it is, so Validate has to run before the accessors can rely on it. Counting,
 * comparing and dumping walk "TR" and look the names up in "TP", so a set that is stored but not
 * listed doesn't show up there.
 */
#include "TPDF/TPDF_TrappingInfo.h"

#include "CPDF/CPDF_ValidationStream.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_ObjectType.h"
#include "GLOB/GLOB_VisitedSet.h"
#include "TPDF/TPDF_KeyValidators.h"
#include "TPDF/TPDF_Keys.h"
#include "TPDF/iTPDF_Scratch.h"

namespace K = TPDF_Keys;

namespace {

// A function-local static is constructed on the first call, so the text can be set or read even
// during the static initialization of other source files.
std::string& VersionText() {
    static std::string text;
    return text;
}

// The key "TP" has two meanings: on the info itself it holds the dictionary of sets, while inside
// an entry of "TR" it holds the name of one set.
GLOB_Object SetsDict(const GLOB_Object& info) { return info.Get(K::TP); }
GLOB_Object ApplyingList(const GLOB_Object& info) { return info.Get(K::TR); }

}  // namespace

// Affects later stamps only; a dictionary that already carries "Version" keeps its text until
// StampVersion runs on it again.
void TPDF_TrappingInfo::SetVersionText(const std::string& text) { VersionText() = text; }
std::string TPDF_TrappingInfo::GetVersionText() { return VersionText(); }

TPDF_TrappingInfo::TPDF_TrappingInfo(GLOB_Doc* doc) { Create(TPDF_ColorantDetails(doc), doc); }

TPDF_TrappingInfo::TPDF_TrappingInfo(const CPDF_Page& page, GLOB_Doc* doc) { Create(TPDF_ColorantDetails(page, doc), doc); }

TPDF_TrappingInfo::TPDF_TrappingInfo(const TPDF_ColorantDetails& details, GLOB_Doc* doc) { Create(details, doc); }

TPDF_TrappingInfo::TPDF_TrappingInfo(const std::string& setName, const TPDF_TrappingParameters& parameters,
                                     const TPDF_ColorantDetails& details, GLOB_Doc* doc) {
    // Create has to come first, because AddTrappingParameters writes into the "TP" and "TR"
    // containers made there.
    Create(details, doc);
    AddTrappingParameters(setName, parameters);
}

void TPDF_TrappingInfo::Create(const TPDF_ColorantDetails& details, GLOB_Doc* doc) {
    GLOB_Doc target = doc ? *doc : GLOB_ObjectFactory::GetScratchDoc();
    m_dict = target.NewDict(3, true);
    GLOB_Object trapping = target.NewDict(1);
    GLOB_Object d = details.GetObject();
    // Details that belong to another document are copied into the target; details that already
    // belong to it are put in without that copy. SetColorantDetails differs here, as it copies in
    // both cases.
    if (d.GetImpl() != target.GetImpl()) d = target.Copy(d, 1);
    trapping.PutKey(K::D, d);
    m_dict.PutKey(K::T, trapping);
    m_dict.PutKey(K::TP, target.NewDict(0));
    m_dict.PutKey(K::TR, target.NewArray(0));
    StampVersion();
}

void TPDF_TrappingInfo::StampVersion() {
    m_dict.PutKey(K::Version, m_dict.GetDoc().NewString(VersionText()));
}

TPDF_ColorantDetails TPDF_TrappingInfo::GetColorantDetails() const {
    return TPDF_ColorantDetails(m_dict.Get(K::T).Get(K::D));
}

void TPDF_TrappingInfo::SetColorantDetails(const TPDF_ColorantDetails& details) {
    GLOB_Doc doc = m_dict.GetDoc();
    GLOB_Object trapping = m_dict.Get(K::T);
    trapping.PutKey(K::D, doc.Copy(details.GetObject(), 1));
}

bool TPDF_TrappingInfo::HasTrappingParameters(const std::string& setName) const {
    return SetsDict(m_dict).Known(setName);
}

TPDF_TrappingParameters TPDF_TrappingInfo::GetTrappingParameters(const std::string& setName) const {
    return TPDF_TrappingParameters(SetsDict(m_dict).Get(setName));
}

void TPDF_TrappingInfo::AddTrappingParameters(const std::string& setName, const TPDF_TrappingParameters& parameters) {
    GLOB_Doc doc = m_dict.GetDoc();
    GLOB_Object sets = SetsDict(m_dict);
    // Replaces a set already stored under this name. Its entry in "TR" is then still valid, which
    // is why the loop below searches for the name before an entry is added.
    sets.PutKey(setName, doc.Copy(parameters.GetObject(), 1));
    GLOB_Object list = ApplyingList(m_dict);
    const int n = list.Length();
    for (int i = 0; i < n; ++i) {
        const GLOB_Object entry = list.GetAt(i);
        GLOB_Object name;
        // The type tests come before GetName, so an entry that is not a dictionary, or whose "TP"
        // is not a name, is passed over and not read as one.
        if (entry.GetType() == GLOB_TypeDict && entry.Lookup(K::TP, name) && name.GetType() == GLOB_TypeName &&
            name.GetName() == setName)
            return;
    }
    GLOB_Object entry = doc.NewDict(1);
    entry.PutName(K::TP, setName);
    // Inserting at the old length appends: with two entries n is 2 and the new one gets index 2,
    // which keeps the order of addition.
    list.Insert(n, entry);
    StampVersion();
}

// Takes the set out of both "TP" and "TR"; an unknown name leaves both as they are.
void TPDF_TrappingInfo::RemoveTrappingParameters(const std::string& setName) {
    GLOB_Object sets = SetsDict(m_dict);
    if (sets.Known(setName)) {
        sets.Remove(setName);
        GLOB_Object list = ApplyingList(m_dict);
        const int n = list.Length();
        for (int i = 0; i < n; ++i) {
            const GLOB_Object entry = list.GetAt(i);
            GLOB_Object name;
            if (entry.GetType() == GLOB_TypeDict && entry.Lookup(K::TP, name) &&
                name.GetType() == GLOB_TypeName && name.GetName() == setName) {
                // One removal is enough, since AddTrappingParameters lists a name once. The loop
                // must also end here because n no longer fits the shortened list.
                list.RemoveAt(i);
                return;
            }
        }
    }
    StampVersion();
}

// Counts the entries of "TR", not the sets in "TP". It is the upper bound for the index of
// GetTrappingParametersName.
unsigned TPDF_TrappingInfo::GetTrappingParametersCount() const {
    return static_cast<unsigned>(ApplyingList(m_dict).Length());
}

// The index is not checked here; callers keep it below the count, as IsEqual and Dump do.
std::string TPDF_TrappingInfo::GetTrappingParametersName(unsigned index) const {
    return ApplyingList(m_dict).GetAt(static_cast<int>(index)).GetName(K::TP);
}

// These three work on the "TRAPPARAMS" set alone; no other set name is tried here.
bool TPDF_TrappingInfo::HasTrapParams() const { return HasTrappingParameters(K::TRAPPARAMS); }
TPDF_TrappingParameters TPDF_TrappingInfo::GetTrapParams() const { return GetTrappingParameters(K::TRAPPARAMS); }
void TPDF_TrappingInfo::SetTrapParams(const TPDF_TrappingParameters& p) { AddTrappingParameters(K::TRAPPARAMS, p); }

bool TPDF_TrappingInfo::IsEqual(const TPDF_TrappingInfo& other) const {
    GLOB_Object mine, theirs;
    const GLOB_Object t1 = m_dict.Get(K::T), t2 = other.m_dict.Get(K::T);
    // A "T" that is no dictionary, a missing "D" and a null "D" all count as having no details,
    // and two infos without details agree on this point.
    const bool has1 = t1.GetType() == GLOB_TypeDict && t1.Lookup(K::D, mine) && mine.GetType() != GLOB_TypeNull;
    const bool has2 = t2.GetType() == GLOB_TypeDict && t2.Lookup(K::D, theirs) && theirs.GetType() != GLOB_TypeNull;
    if (has1 != has2) return false;
    if (has1) {
        GLOB_VisitedSet visited;
        if (!GLOB_Object::IsDeepEqual(mine, theirs, visited)) return false;
    }
    const unsigned n = GetTrappingParametersCount();
    if (n != other.GetTrappingParametersCount()) return false;
    // Sets are matched by name, so the order in "TR" doesn't matter: lists [A, B] and [B, A] are
    // equal when the sets themselves agree. "Version" takes no part in the comparison.
    for (unsigned i = 0; i < n; ++i) {
        const std::string name = GetTrappingParametersName(i);
        if (!other.HasTrappingParameters(name)) return false;
        if (!GetTrappingParameters(name).IsEqual(other.GetTrappingParameters(name))) return false;
    }
    return true;
}

bool TPDF_TrappingInfo::Validate(const GLOB_Object& object, std::string* message) {
    CPDF_ValidationStream vs(message);
    if (object.GetType() != GLOB_TypeDict) {
        vs << "Trapping Info object is not a dictionary, found: " + TPDF_DumpWithType(object);
        return false;
    }
    GLOB_Object trapping;
    // A fault in "T" or "D" is reported but doesn't end the check, since the sets below can be
    // judged without them.
    if (!object.Lookup(K::T, trapping)) {
        vs << "The required " + K::T + " key is missing";
    } else if (trapping.GetType() != GLOB_TypeDict) {
        vs << "The " + K::T + " key must be a dictionary, found: " + TPDF_DumpWithType(trapping);
    } else {
        GLOB_Object details;
        if (!trapping.Lookup(K::D, details)) {
            vs << "The required " + K::D + " key is missing from the trapping object.";
        } else {
            std::string detailsMessage;
            if (!TPDF_ColorantDetails::Validate(details, detailsMessage)) vs << detailsMessage;
        }
    }

    GLOB_Object sets;
    // The names in "TR" can be resolved only with a usable "TP", so a fault in either of the two
    // ends the check. The stream then holds a message and the result is false.
    if (!object.Lookup(K::TP, sets)) {
        vs << "The required " + K::TP + " key is missing from the trapping info object.";
        return vs.IsEmpty();
    }
    if (sets.GetType() != GLOB_TypeDict) {
        vs << "The " + K::TP + " key must specify a dictionary, found: " + TPDF_DumpWithType(sets);
        return vs.IsEmpty();
    }
    GLOB_Object list;
    if (!object.Lookup(K::TR, list)) {
        vs << "The required " + K::TR + " key is missing from the trapping info object.";
        return vs.IsEmpty();
    }
    if (list.GetType() != GLOB_TypeArray) {
        vs << "The " + K::TR + " key must specify a valid array, found: " + TPDF_DumpWithType(list);
        return vs.IsEmpty();
    }
    const int n = list.Length();
    // A faulty entry is reported with its index and skipped, so one call can report faults in
    // several entries. Sets that no entry names are not looked at.
    for (int i = 0; i < n; ++i) {
        const GLOB_Object entry = list.GetAt(i);
        if (entry.GetType() != GLOB_TypeDict) {
            vs << "Value " + K::TR + "[" << i << "] must be a dictionary, found " << TPDF_DumpWithType(entry);
            continue;
        }
        GLOB_Object name;
        if (!entry.Lookup(K::TP, name)) {
            vs << "Value " + K::TR + "[" << i << "] is missing the required " << K::TP << " key";
            continue;
        }
        if (name.GetType() != GLOB_TypeName) {
            vs << "Value " + K::TR + "[" << i << "] spcifies an invalid " << K::TP << " key, found "
               << TPDF_DumpWithType(name);
            continue;
        }
        const std::string setName = name.GetName();
        GLOB_Object set;
        if (!sets.Lookup(setName, set)) {
            vs << "Trapping parameters '" + setName + "' is missing from the trapping parameters dictionary";
            continue;
        }
        std::string setMessage;
        if (!TPDF_TrappingParameters::Validate(set, setMessage))
            vs << "The trapping parameters '" + setName + "' are invalid: " + setMessage;
    }
    return vs.IsEmpty();
}

std::ostream& TPDF_TrappingInfo::Dump(std::ostream& os) const {
    os << "Trapping Details:";
    GetColorantDetails().Dump(os);
    os << "\n";
    const unsigned n = GetTrappingParametersCount();
    // Prints the sets in the order of "TR", which is the order of addition.
    for (unsigned i = 0; i < n; ++i) {
        const std::string name = GetTrappingParametersName(i);
        os << "Trapping Parameters[" << name << "]\n";
        GetTrappingParameters(name).Dump(os);
    }
    return os;
}

std::ostream& operator<<(std::ostream& os, const TPDF_TrappingInfo& info) { return info.Dump(os); }
