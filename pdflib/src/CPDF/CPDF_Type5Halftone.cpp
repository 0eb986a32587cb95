/*
 * Keeps a type 5 halftone dictionary and a list of its colorant names in step. Reparse builds the
 * list from the dictionary, while setting or removing a colorant changes both. The setters pass
 * what they store through Prepared, which brings it into this document and gives it a transfer
 * function. The list holds names only, so the getters and Dump fetch the halftones from the
 * dictionary again. A change made to the dictionary by other means reaches the list only when
 * Reparse runs.
 */
#include "CPDF/CPDF_Type5Halftone.h"

#include <algorithm>

#include "CPDF/CPDF_NameConstants.h"
#include "CPDF/CPDF_Type1Halftone.h"
#include "CPDF/CPDF_ValidationStream.h"
#include "CPDF/iCPDF_ColorSpaceUtil.h"
#include "CPDF/iCPDF_Util.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"

namespace NC = CPDF_NameConstants;

namespace {

// Type 5 halftones whose entries lead back to themselves would describe
// themselves without end; the description stops at this depth.
constexpr int kMaxDumpDepth = 8;
// Counts the type 5 descriptions now running inside each other, across all objects, because each
// nested level is dumped through a different CPDF_Type5Halftone.
int s_dumpDepth = 0;

// Ties the count to a scope, so it goes down again on an early return or an exception as well.
struct DumpDepth {
    DumpDepth() { ++s_dumpDepth; }
    ~DumpDepth() { --s_dumpDepth; }
};

// The sub-halftone as a type 1 halftone, validated; a sub-halftone of
// another type fails without a message.
bool ValidateSubHalftone(const GLOB_Object& obj, CPDF_ValidationStream& vs) {
    // The type is tested before a CPDF_Type1Halftone is made from the object, so the type 1 checks
    // run only on type 1 data.
    if (CPDF_Halftone::HalftoneTypeOf(obj) != 1) return false;
    // The nested validator gets a string of its own; its text is then added to vs as one more
    // message, which keeps what vs already holds.
    std::string message;
    if (CPDF_Type1Halftone(obj).Validate(obj, message)) return true;
    if (!message.empty()) vs << message;
    return false;
}

}  // namespace

CPDF_Type5Halftone::CPDF_Type5Halftone(const GLOB_Object& obj) : CPDF_HalftoneCore(obj) { Reparse(); }

CPDF_Type5Halftone::CPDF_Type5Halftone(GLOB_Doc& doc, const CPDF_Halftone& defaultHalftone,
                                       const std::map<std::string, CPDF_Halftone>& colorants,
                                       const std::string& halftoneName)
    : CPDF_HalftoneCore(doc.NewDict(10, true)) {
    // Checked before any entry is written. The order of the calls below fixes the order in which
    // the entries are put.
    if (colorants.empty()) GLIB_FATAL("A type 5 halftone needs at least one colorant halftone");
    m_object.PutName(NC::Common::Type, NC::Halftone::Halftone);
    m_object.PutInteger(NC::Halftone::HalftoneType, 5);
    SetDefault(defaultHalftone);
    SetHalftoneName(halftoneName);
    // The map is walked in ascending name order, and that becomes the order of m_colorants.
    for (const auto& entry : colorants) SetColorantHalftone(entry.first, entry.second);
}

void CPDF_Type5Halftone::Reparse() {
    m_colorants.clear();
    GLOB_Object entries = Entries();
    // A halftone whose entries are no dictionary ends up with an empty colorant list, not with an
    // error.
    if (iCPDF_TypeOf(entries) != GLOB_TypeDict) return;
    GLOB_KeyValueList list;
    entries.GetKeyValues(list, true);
    for (const auto& kv : list) {
        // Entries such as HalftoneType or HalftoneName hold no dictionary or stream and drop out
        // here without being named. Default would pass that test, so it is excluded by its key.
        if (kv.first == NC::Halftone::Default || !iCPDF_IsDictOrStream(kv.second)) continue;
        m_colorants.push_back(kv.first);
        // This writes into the sub-halftone, so merely constructing the object can change the
        // document. Default is left as it was read.
        EnsureTransferFunction(kv.second);
    }
}

GLOB_Object CPDF_Type5Halftone::TransferFunctionOf(const GLOB_Object& halftone) {
    GLOB_Object value;
    if (!EntriesOf(halftone).Lookup(NC::Halftone::TransferFunction, value)) return GLOB_Object();
    return value;
}

void CPDF_Type5Halftone::EnsureTransferFunction(const GLOB_Object& halftone) {
    // The entries object refers to the halftone's own dictionary, which is why a const halftone
    // can still receive the new entry. A transfer function that is already there is kept.
    GLOB_Object entries = EntriesOf(halftone);
    if (!entries.Known(NC::Halftone::TransferFunction))
        entries.PutName(NC::Halftone::TransferFunction, NC::SoftMask::Identity);
}

std::string CPDF_Type5Halftone::GetHalftoneName() const {
    return Entries().GetString(NC::Halftone::HalftoneName, std::string());
}

CPDF_Halftone CPDF_Type5Halftone::GetDefault() const { return CPDF_Halftone(Entries().Get(NC::Halftone::Default)); }

CPDF_Halftone CPDF_Type5Halftone::GetColorantHalftone(const std::string& name) const {
    GLOB_Object value;
    // Lookup tells an absent name from a present one, so a missing colorant gives the null
    // halftone and not one wrapped around a null object.
    if (!Entries().Lookup(name, value)) return CPDF_Halftone();
    return CPDF_Halftone(value);
}

void CPDF_Type5Halftone::SetHalftoneName(const std::string& name) {
    Entries().PutString(NC::Halftone::HalftoneName, name);
}

GLOB_Object CPDF_Type5Halftone::Prepared(const GLOB_Object& halftone) const {
    // Tested first, because the steps below add an entry and need a dictionary or stream to add it
    // to.
    if (!iCPDF_IsDictOrStream(halftone)) GLIB_FATAL("A halftone of a type 5 halftone must be a dictionary or a stream");
    // A halftone of another document is copied first, so that the transfer
    // function goes into the copy rather than into the other document.
    GLOB_Object own = iCPDF_OwnedBy(iCPDF_DocOf(m_object), halftone);
    EnsureTransferFunction(own);
    return own;
}

void CPDF_Type5Halftone::SetDefault(const CPDF_Halftone& halftone) {
    // The wrapper is tested before its object is taken out; the overload for plain objects makes
    // its own check in Prepared.
    if (halftone.IsNull()) GLIB_FATAL("The default of a type 5 halftone must not be the null halftone");
    SetDefault(halftone.GetObject());
}

void CPDF_Type5Halftone::SetDefault(const GLOB_Object& halftone) {
    Entries().PutKey(NC::Halftone::Default, Prepared(halftone));
}

void CPDF_Type5Halftone::SetColorantHalftone(const std::string& name, const CPDF_Halftone& halftone) {
    if (halftone.IsNull()) GLIB_FATAL("The halftone of colorant " << name << " must not be the null halftone");
    SetColorantHalftone(name, halftone.GetObject());
}

void CPDF_Type5Halftone::SetColorantHalftone(const std::string& name, const GLOB_Object& halftone) {
    // The halftone is prepared and stored before the list is touched, so an exception on the way
    // leaves no name without an entry.
    Entries().PutKey(name, Prepared(halftone));
    // Setting a name again replaces its halftone but keeps its place in the list. With Cyan and
    // Magenta listed, setting Cyan leaves the order alone, while setting Black appends it.
    if (std::find(m_colorants.begin(), m_colorants.end(), name) == m_colorants.end()) m_colorants.push_back(name);
}

void CPDF_Type5Halftone::RemoveColorantHalftone(const std::string& name) {
    Entries().Remove(name);
    // A name that is not listed leaves the list unchanged, since remove then returns the end and
    // the erased range is empty.
    m_colorants.erase(std::remove(m_colorants.begin(), m_colorants.end(), name), m_colorants.end());
}

void CPDF_Type5Halftone::RemoveAllColorantHalftones() {
    GLOB_Object entries = Entries();
    // Only listed names are removed, so Type, HalftoneType, HalftoneName and Default stay. The
    // list is cleared after the loop because the loop reads it.
    for (const std::string& name : m_colorants) entries.Remove(name);
    m_colorants.clear();
}

std::ostream& CPDF_Type5Halftone::Dump(std::ostream& os) const {
    // The count is raised before the test, so the outermost description is level 1. Levels 1 to 8
    // are written in full and a ninth gives only the dots.
    DumpDepth depth;
    if (s_dumpDepth > kMaxDumpDepth) return os << "...";
    os << "Type 5 Halftone: [ Colorants ( ";
    for (const std::string& name : m_colorants) {
        os << " " << name << " ( ";
        GetColorantHalftone(name).Dump(os);
        os << " ) ";
    }
    os << " Default ( ";
    GetDefault().Dump(os);
    os << " ) ) Name " << GetHalftoneName() << " ] ";
    return os;
}

bool CPDF_Type5Halftone::Validate(const GLOB_Object& obj, std::string& message) const {
    // The text reaches message when vs is destroyed, so each return below hands over what was
    // written up to that point.
    CPDF_ValidationStream vs(&message);
    if (iCPDF_TypeOf(obj) != GLOB_TypeDict) {
        vs << "Type 5 Halftone must be type Dict, found " << iCPDF_TypeNameOf(obj);
        return false;
    }
    GLOB_Object value;
    if (!obj.Lookup(NC::Halftone::HalftoneType, value)) {
        vs << "Type 5 Halftone HalftoneType must be int, not found";
        return false;
    }
    if (iCPDF_TypeOf(value) != GLOB_TypeInteger) {
        vs << "Type 5 Halftone HalftoneType must be int, found " << iCPDF_TypeNameOf(value);
        return false;
    }
    if (value.GetInteger() != 5) {
        vs << "Type 5 Halftone has invalid HalftoneType: " << value.GetInteger();
        return false;
    }
    // Type may be absent; only a wrong one is refused. The same holds for HalftoneName below.
    if (obj.Lookup(NC::Common::Type, value)) {
        // A Type that is no name is reported with its printed form.
        bool isName = iCPDF_TypeOf(value) == GLOB_TypeName;
        // The name test comes first, so GetName is called only on a name.
        if (!isName || value.GetName() != NC::Halftone::Halftone) {
            vs << "Type 5 Halftone has invalid Type: " << (isName ? value.GetName() : iCPDF_DumpText(value));
            return false;
        }
    }
    if (obj.Lookup(NC::Halftone::HalftoneName, value) && iCPDF_TypeOf(value) != GLOB_TypeString) {
        vs << "Type 5 Halftone has invalid HalftoneName: " << iCPDF_TypeNameOf(value);
        return false;
    }
    GLOB_Object defaultHalftone;
    if (!obj.Lookup(NC::Halftone::Default, defaultHalftone)) {
        vs << "Type 5 Halftone must have Default value, not found";
        return false;
    }
    if (!iCPDF_IsDictOrStream(defaultHalftone)) {
        vs << "Type 5 Halftone Default must be Dict or Stream, found " << iCPDF_TypeNameOf(defaultHalftone);
        return false;
    }
    // Default may lack a transfer function, unlike the colorant halftones further down. If it has
    // one, it must be the name Identity or a function object.
    if (EntriesOf(defaultHalftone).Lookup(NC::Halftone::TransferFunction, value)) {
        if (iCPDF_TypeOf(value) == GLOB_TypeName) {
            if (value.GetName() != NC::SoftMask::Identity) {
                vs << "Type 5 Halftone sub halftone transfer function as name must be "
                   << "\"Identity\", found " << value.GetName();
                return false;
            }
        } else if (!CPDF_Function::IsFunctionObject(value)) {
            vs << "Type 5 Halftone Transfer Function must be name or function, found " << iCPDF_TypeNameOf(value);
            return false;
        }
    }
    // Default must itself be a type 1 halftone; a nested type 5 is refused here.
    if (!ValidateSubHalftone(defaultHalftone, vs)) return false;
    GLOB_KeyValueList list;
    obj.GetKeyValues(list, true);
    for (const auto& kv : list) {
        // The same filter as in Reparse, so the entries checked here are the ones that count as
        // colorants.
        if (kv.first == NC::Halftone::Default || !iCPDF_IsDictOrStream(kv.second)) continue;
        GLOB_Object transfer = TransferFunctionOf(kv.second);
        // Reading or storing a colorant through this class adds a missing transfer function, so
        // this catches an obj that did not come that way.
        if (iCPDF_TypeOf(transfer) == GLOB_TypeNull) {
            vs << "Type 5 Halftone sub halftone must have a transfer function";
            return false;
        }
        if (!ValidateSubHalftone(kv.second, vs)) return false;
    }
    if (m_colorants.empty()) {
        vs << "Type 5 Halftone must have Colorant Halftones, none found";
        return false;
    }
    return vs.IsEmpty();
}
