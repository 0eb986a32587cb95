/*
 * Builds, checks and prints the dictionary that names a CID font's character collection. The
 * object holds just a handle to the dictionary, and the getters used by Write read it anew at each
 * call. Validate is static and works on a plain object, so the font's validation can run it
 * without building a view; it gathers its messages through a stream whose emptiness is the
 * verdict.
 */
#include "CPDF/CPDF_CIDSystemInfo.h"

#include "CPDF/CPDF_ValidationStream.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_ObjectType.h"

namespace {

std::string Dumped(const GLOB_Object& o) {
    GLIB_OStringStream os;
    o.Dump(os);
    return os.str();
}

}  // namespace

CPDF_CIDSystemInfo::CPDF_CIDSystemInfo(const std::string& registry, const std::string& ordering,
                                       std::int32_t supplement, const GLOB_Doc* doc) {
    GLOB_Doc target = doc ? *doc : GLOB_ObjectFactory::GetScratchDoc();
    m_object = target.NewDict(3, false);
    m_object.PutString("Registry", registry);
    m_object.PutString("Ordering", ordering);
    m_object.PutInteger("Supplement", supplement);
}

bool CPDF_CIDSystemInfo::Validate(const GLOB_Object& object, std::string* message) {
    std::string collected;
    // message may be null: the text then goes to a local string and only the result is returned.
    CPDF_ValidationStream vs(message ? message : &collected);
    if (object.GetType() != GLOB_TypeDict) {
        vs << "The CIDSystemInfo key value must specify a dictionary, found " << Dumped(object) << " of type "
           << GLOB_Object::TypeName(object.GetType());
        // The key checks below need a dictionary, so this is the one problem that ends the run
        // early; the others add up.
        return false;
    }
    for (const char* key : {"Registry", "Ordering"}) {
        GLOB_Object v;
        if (!object.Lookup(key, v)) {
            vs << "The CIDSystemInfo dictionary is missing the required " << key << " key";
        } else if (v.GetType() != GLOB_TypeString) {
            vs << "The CIDSystemInfo dictionary's " << key << " key value must specify a string, found " << Dumped(v)
               << " of type " << GLOB_Object::TypeName(v.GetType());
        }
    }
    GLOB_Object supplement;
    if (!object.Lookup("Supplement", supplement)) {
        vs << "The CIDSystemInfo dictionary is missing the required Supplement key";
    } else if (supplement.GetType() != GLOB_TypeInteger) {
        vs << "The CIDSystemInfo dictionary's Supplement key value must specify an integer, found "
           << Dumped(supplement) << " of type " << GLOB_Object::TypeName(supplement.GetType());
    }
    return vs.IsEmpty();
}

std::ostream& CPDF_CIDSystemInfo::Write(std::ostream& os) const {
    os << "***CIDSystemInfo***\n"
       << "Registry\t: " << GetRegistry() << "\n"
       << "Ordering\t: " << GetOrdering() << "\n"
       << "Supplement\t: " << GetSupplement() << "\n";
    return os;
}

void CPDF_CIDSystemInfo::Trace() const {
    GLIB_OStringStream os;
    // Puts the title line below whatever the trace prints before the message.
    os << "\n";
    Write(os);
    GLIB_Trace(GLIB_TRACE_INFO, os.str().c_str(), __FILE__, __LINE__);
}
