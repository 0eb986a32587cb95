/*
 * Builds, reads and checks the optional-content properties and ties them to a document's catalog.
 * A newly built object is not part of the catalog until Store puts it there; Get wraps what the
 * catalog holds or makes an unattached stand-alone one. The setters replace whole entries, and new
 * arrays are made in the document that owns m_obj. Validate collects messages for /OCGs, /D and
 * /Configs.
 */
#include "CPDF/CPDF_OptContentProperties.h"

#include "CPDF/CPDF_ValidationStream.h"
#include "CPDF/iCPDF_OCUtil.h"

namespace {
const char* const kPropertiesLabel = "Properties Dictionary";
}

CPDF_OptContentProperties::CPDF_OptContentProperties(const CPDF_OptContentGroupList& groups,
                                                     const CPDF_OptContentConfig& defaultConfig,
                                                     const GLOB_Doc& doc) {
    // The dictionary must exist before the two setters run: they write into it, and SetOCGs also
    // asks it for its document.
    m_obj = iCPDF_DocOrScratch(doc).NewDict(2, true);
    SetOCGs(groups);
    SetDefaultConfig(defaultConfig);
}

bool CPDF_OptContentProperties::IsPresent(const GLOB_Doc& doc) { return doc.GetRoot().Known("OCProperties"); }

CPDF_OptContentProperties CPDF_OptContentProperties::Get(const GLOB_Doc& doc) {
    GLOB_Object v;
    if (doc.GetRoot().Lookup("OCProperties", v)) return CPDF_OptContentProperties(v);
    // The fallback has no groups and a new configuration. Changes to it reach a document only
    // through Store.
    return CPDF_OptContentProperties(CPDF_OptContentGroupList(), CPDF_OptContentConfig(GLOB_Doc()), GLOB_Doc());
}

void CPDF_OptContentProperties::Store(const CPDF_OptContentProperties& props, const GLOB_Doc& doc) {
    GLOB_Object root = doc.GetRoot();
    GLOB_Object value = props.GetObject();
    // A dictionary from another back end cannot be linked into this catalog directly, so it is
    // copied into the document first. The caller's object then stays separate from the stored one,
    // and later edits to it do not show in the catalog.
    if (value.GetImpl() != root.GetImpl()) value = GLOB_Doc(doc).Copy(value, 1);
    root.PutKey("OCProperties", value);
}

void CPDF_OptContentProperties::Remove(const GLOB_Doc& doc) { doc.GetRoot().Remove("OCProperties"); }

CPDF_OptContentGroupList CPDF_OptContentProperties::GetOCGs() const {
    return CPDF_ReadGroupArray(m_obj, "OCGs", kPropertiesLabel);
}

CPDF_OptContentGroup CPDF_OptContentProperties::GetOCG(int index) const {
    GLOB_Object v;
    // Without a group list the result is a new group with an empty name, not an error.
    if (!m_obj.Lookup("OCGs", v)) return CPDF_OptContentGroup("", GLOB_Doc());
    if (!iCPDF_IsArray(v)) iCPDF_READ_ERROR(kPropertiesLabel, "OCGs", ": Value must be an Array, got: " << iCPDF_TypeName(v));
    GLOB_Object e = v.GetAt(index);
    std::string text;
    // The entry is checked before it is wrapped, so a bad one raises a read error that names its
    // index, for instance OCGs(3).
    if (!CPDF_OptContentGroup::Validate(e, text))
        iCPDF_READ_ERROR(kPropertiesLabel, "OCGs", "(" << index << ") is invalid: " << text);
    return CPDF_OptContentGroup(e);
}

void CPDF_OptContentProperties::SetOCGs(const CPDF_OptContentGroupList& groups) {
    // The key is written for an empty list too, since /OCGs is a required entry.
    m_obj.PutKey("OCGs", CPDF_MakeGroupArray(groups, m_obj.GetDoc()));
}

CPDF_OptContentConfig CPDF_OptContentProperties::GetDefaultConfig() const {
    return CPDF_OptContentConfig(iCPDF_Get(m_obj, "D"));
}

void CPDF_OptContentProperties::SetDefaultConfig(const CPDF_OptContentConfig& config) {
    m_obj.PutKey("D", config.GetObject());
}

// Returns the alternate configurations in array order, or an empty list without the key. Entries
// are wrapped without a call to Validate.
CPDF_OptContentConfigList CPDF_OptContentProperties::GetConfigs() const {
    GLOB_Object v;
    if (!m_obj.Lookup("Configs", v)) return {};
    CPDF_OptContentConfigList out;
    for (int i = 0, n = v.Length(); i < n; ++i) out.emplace_back(v.GetAt(i));
    return out;
}

void CPDF_OptContentProperties::SetConfigs(const CPDF_OptContentConfigList& configs) {
    // Unlike /OCGs this key is optional, so an empty list removes it.
    if (configs.empty()) {
        m_obj.Remove("Configs");
        return;
    }
    GLOB_Object a = m_obj.GetDoc().NewArray(static_cast<int>(configs.size()), true);
    for (size_t i = 0; i < configs.size(); ++i) iCPDF_PutAt(a, static_cast<int>(i), configs[i].GetObject());
    m_obj.PutKey("Configs", a);
}

// /OCGs and /D are required, /Configs is checked only when present. After the dictionary test all
// three are examined whatever the earlier ones gave, so one call can report problems in each.
bool CPDF_OptContentProperties::Validate(const GLOB_Object& obj, std::string& message) {
    CPDF_ValidationStream vs(&message);
    if (!iCPDF_IsDict(obj)) {
        vs << kPropertiesLabel << "is not a dict";
        return false;
    }
    GLOB_Object v;
    if (!obj.Lookup("OCGs", v)) {
        vs << kPropertiesLabel << "->" << " is missing required key: " << "OCGs";
    } else if (!iCPDF_IsArray(v)) {
        vs << kPropertiesLabel << "->" << "OCGs" << " value must be an array";
    } else {
        for (int i = 0, n = v.Length(); i < n; ++i) {
            // Declared inside the loop so that each entry starts with an empty text.
            std::string text;
            if (!CPDF_OptContentGroup::Validate(v.GetAt(i), text))
                vs << kPropertiesLabel << "->" << "OCGs" << " value has an invalid array entry: " << text;
        }
    }
    if (!obj.Lookup("D", v)) {
        vs << kPropertiesLabel << "->" << " is missing required key: " << "D";
    } else if (iCPDF_IsDict(v)) {
        std::string text;
        // The default configuration has a check of its own; the alternates below go through the
        // general one.
        if (!CPDF_OptContentConfig::ValidateDefault(v, text))
            vs << kPropertiesLabel << "->" << "D" << " key is not a valid default: " << text;
    } else {
        vs << kPropertiesLabel << "->" << "D" << " value must be a dictionary";
    }
    if (obj.Lookup("Configs", v)) {
        if (!iCPDF_IsArray(v)) {
            vs << kPropertiesLabel << "->" << "Configs" << " value must be an array";
        } else {
            for (int i = 0, n = v.Length(); i < n; ++i) {
                std::string text;
                if (!CPDF_OptContentConfig::Validate(v.GetAt(i), text))
                    vs << kPropertiesLabel << "->" << "Configs" << " key has an invalid array entry: " << text;
            }
        }
    }
    return vs.IsEmpty();
}

std::ostream& operator<<(std::ostream& os, const CPDF_OptContentProperties& p) {
    // All parts are fetched before the first output, so a read error leaves the stream untouched.
    CPDF_OptContentGroupList groups = p.GetOCGs();
    CPDF_OptContentConfigList configs = p.GetConfigs();
    CPDF_OptContentConfig def = p.GetDefaultConfig();
    os << "\n******* CPDF_OptContentProperties *********\n";
    os << "Default... " << def << "\n";
    os << "Configs... ";
    DumpConfigs(os, configs);
    os << "\n";
    os << "OCGs... " << groups << "\n";
    return os;
}
