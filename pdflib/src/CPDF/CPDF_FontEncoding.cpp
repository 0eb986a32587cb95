/*
 * Interprets and builds the encoding of a simple font, which may be a bare name or a dictionary.
 * The queries accept both forms, and an object of any other type simply has no base encoding and
 * no differences. Two functions translate between encoding names and codes, and code 0 stands for
 * both no encoding and an unknown one. DifferencesIterator turns the differences array into code
 * and name pairs and tolerates damaged arrays, while the static Validate reports such damage as
 * text. Dump shows the loop that callers of the iterator need.
 */
#include "CPDF/CPDF_FontEncoding.h"

#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_ObjectType.h"

namespace {

std::string DumpedEncoding(const GLOB_Object& o) {
    GLIB_OStringStream os;
    o.Dump(os);
    return os.str();
}

}  // namespace

std::string CPDF_BaseEncodingName(int code) {
    switch (code) {
        case CPDF_BaseEncodingNone: return std::string();
        case CPDF_BaseEncodingMacRoman: return "MacRomanEncoding";
        case CPDF_BaseEncodingMacExpert: return "MacExpertEncoding";
        case CPDF_BaseEncodingWinAnsi: return "WinAnsiEncoding";
        default: return std::string();
    }
}

// The match is exact and case matters. Any other name gives CPDF_BaseEncodingNone, which is how
// Validate recognises a name it must report.
int CPDF_BaseEncodingFromName(const std::string& name) {
    if (name == "MacRomanEncoding") return CPDF_BaseEncodingMacRoman;
    if (name == "MacExpertEncoding") return CPDF_BaseEncodingMacExpert;
    if (name == "WinAnsiEncoding") return CPDF_BaseEncodingWinAnsi;
    return CPDF_BaseEncodingNone;
}

CPDF_FontEncoding::CPDF_FontEncoding(int baseEncoding, const GLOB_Doc* doc) {
    GLOB_Doc target = doc ? *doc : GLOB_ObjectFactory::GetScratchDoc();
    m_object = target.NewName(CPDF_BaseEncodingName(baseEncoding), false);
}

CPDF_FontEncoding::CPDF_FontEncoding(int baseEncoding, const GLOB_Object& differences, const GLOB_Doc* doc) {
    GLOB_Doc target = doc ? *doc : GLOB_ObjectFactory::GetScratchDoc();
    // The size counts the keys put below: three with a base encoding, two without. The differences
    // object is stored as given and is not checked here.
    m_object = target.NewDict(baseEncoding != 0 ? 3 : 2, false);
    m_object.PutName("Type", "Encoding");
    // Left out for 0, so that GetBaseEncoding finds no key and returns CPDF_BaseEncodingNone.
    if (baseEncoding != 0) m_object.PutName("BaseEncoding", CPDF_BaseEncodingName(baseEncoding));
    m_object.PutKey("Differences", differences);
}

int CPDF_FontEncoding::GetBaseEncoding() const {
    if (m_object.GetType() == GLOB_TypeName) return CPDF_BaseEncodingFromName(m_object.GetName());
    // The type test comes first so that only a dictionary is asked for a key.
    if (m_object.GetType() == GLOB_TypeDict && m_object.Known("BaseEncoding"))
        return CPDF_BaseEncodingFromName(m_object.GetName(std::string("BaseEncoding")));
    return CPDF_BaseEncodingNone;
}

bool CPDF_FontEncoding::HasDifferences() const {
    // Tells only that the key is there; its value may still be something other than an array,
    // which the iterator's constructor handles.
    return m_object.GetType() == GLOB_TypeDict && m_object.Known("Differences");
}

GLOB_Object CPDF_FontEncoding::GetDifferences() const {
    if (HasDifferences()) return m_object.Get("Differences");
    // An empty array lets callers walk the result without a check. It belongs to the scratch
    // document and is not linked to this encoding, so adding to it does not change the encoding.
    return GLOB_ObjectFactory::GetScratchDoc().NewArray(0, false);
}

CPDF_FontEncoding::DifferencesIterator::DifferencesIterator(const CPDF_FontEncoding& encoding)
    : m_differences(encoding.GetDifferences()) {
    // Anything but an array counts as empty, so HasNext is false from the start. The length is
    // read once and not refreshed.
    m_length = m_differences.GetType() == GLOB_TypeArray ? m_differences.Length() : 0;
}

// Each call takes one element, or two when the first is a code. For [10 /a /b 20 /c] the first
// call reads 10 and /a and leaves m_code at 11, the second pairs /b with 11, and the third reads
// 20 and /c. False does not mean the end: it can come in the middle of a damaged array, with both
// outputs untouched, so callers loop on HasNext.
bool CPDF_FontEncoding::DifferencesIterator::Next(std::uint16_t& code, std::string& glyphName) {
    if (m_index >= m_length) return false;
    GLOB_Object element = m_differences.GetAt(m_index++);
    if (element.GetType() == GLOB_TypeInteger) {
        m_code = element.GetInteger();
        if (m_index >= m_length) return false;
        element = m_differences.GetAt(m_index++);
    }
    // A damaged array (two codes in a row, other objects): the element is
    // passed over instead of read as a name.
    if (element.GetType() != GLOB_TypeName) return false;
    // Only the low 16 bits are handed out, so 65537 becomes 1; m_code itself keeps counting in 32
    // bits.
    code = static_cast<std::uint16_t>(m_code);
    ++m_code;
    glyphName = element.GetName();
    return true;
}

// The collected text is also the verdict: an empty text means valid. The message is therefore
// written on success too, as an empty string. All dictionary keys are optional, and the problems
// of several keys follow one another in the same text.
bool CPDF_FontEncoding::Validate(const GLOB_Object& object, std::string* message) {
    GLIB_OStringStream os;
    if (object.GetType() == GLOB_TypeName) {
        if (CPDF_BaseEncodingFromName(object.GetName()) == 0)
            os << "The base encoding '" << DumpedEncoding(object) << "' is not a standard encoding";
    } else if (object.GetType() == GLOB_TypeDict) {
        GLOB_Object v;
        if (object.Lookup("Type", v)) {
            if (v.GetType() == GLOB_TypeName) {
                if (v.GetName() != "Encoding")
                    os << "The Type encoding dictionary key value must be Encoding, found " << v.GetName();
            } else {
                os << "The Type encoding dictionary key must contain a name, found a "
                   << GLOB_Object::TypeName(v.GetType());
            }
        }
        if (object.Lookup("BaseEncoding", v)) {
            if (v.GetType() == GLOB_TypeName) {
                if (CPDF_BaseEncodingFromName(v.GetName()) == 0)
                    os << "The BaseEncoding encoding dictionary key value '" << DumpedEncoding(v)
                       << "' is not a standard encoding";
            } else {
                os << "The BaseEncoding encoding dictionary key must contain a name, found a "
                   << GLOB_Object::TypeName(v.GetType());
            }
        }
        if (object.Lookup("Differences", v)) {
            if (v.GetType() == GLOB_TypeArray) {
                const int n = v.Length();
                for (int i = 0; i < n; ++i) {
                    int t = v.GetAt(i).GetType();
                    // The first element must be a code and the last a name. [/a 1 /b] fails at
                    // index 0 and [1 /a 2] at index 2; a single element breaks one of the two
                    // rules whatever it is, while an empty array passes.
                    bool ok = (t == GLOB_TypeInteger || t == GLOB_TypeName) && !(i == 0 && t != GLOB_TypeInteger) &&
                              !(i == n - 1 && t != GLOB_TypeName);
                    if (!ok) {
                        os << "The Differences encoding dictionary key must contain an array of"
                           << " integer codes followed by 1 or more glyph names, found a " << GLOB_Object::TypeName(t)
                           << " at array index " << i;
                        // One report is enough; later elements are not looked at.
                        break;
                    }
                }
            } else {
                os << "The Differences encoding dictionary key must contain an array, found a "
                   << GLOB_Object::TypeName(v.GetType());
            }
        }
    } else {
        os << "The encoding object is not a name or dictionary";
    }
    if (message) *message = os.str();
    return os.str().empty();
}

std::ostream& CPDF_FontEncoding::Dump(std::ostream& os) const {
    os << "***Font Descriptor***\n" << "BaseEncoding" << "\t\t: " << CPDF_BaseEncodingName(GetBaseEncoding()) << "\n";
    DifferencesIterator it(*this);
    std::uint16_t code = 0;
    std::string name;
    while (it.HasNext()) {
        // A failed call skips a damaged element instead of ending the dump. The loop still ends,
        // because each call moves the index forward by at least one.
        if (!it.Next(code, name)) continue;
        os << "Difference[" << code << "]\t\t: " << '"' << name << '"' << "\n";
    }
    return os;
}

void CPDF_FontEncoding::DumpToTrace() const {
    GLIB_OStringStream os;
    Dump(os);
    GLIB_Trace(GLIB_TRACE_INFO, os.str().c_str(), __FILE__, __LINE__);
}
