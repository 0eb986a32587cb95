#pragma once
// One marked-content mark: its tag (without the slash), its property list
// and whether that list stood in the content itself (or there was none) or
// was named there and looked up in the /Properties resources. A handle on a
// shared copy-on-write record.
#include <ostream>
#include <string>

#include "GLOB/GLOB_Object.h"
#include "TMPL/TMPL_RefCountPrivateBase.h"

class CPDF_ResourcesDict;
class GLOB_ObjectWriterBase;

struct iCPDF_MarkCore {
    std::string m_tag;
    GLOB_Object m_properties;
    bool m_propsInline = true;
};

class CPDF_Mark : public TMPL_RefCountPrivateBase<iCPDF_MarkCore> {
public:
    CPDF_Mark() = default;
    CPDF_Mark(const std::string& tag, const GLOB_Object& properties, bool propsInline);

    std::string GetTag() const { return Read().m_tag; }
    const std::string& Tag() const { return Read().m_tag; }
    GLOB_Object GetProperties() const { return Read().m_properties; }
    bool GetPropsInline() const { return Read().m_propsInline; }
    bool HasProperties() const { return Read().m_properties.GetType() != 0; }

    void SetTag(const std::string& tag);
    void SetProperties(const GLOB_Object& properties);
    void SetPropsInline(bool propsInline);

    // Same tag and flag; inline lists structurally equal, named lists the
    // same object.
    bool IsEqual(const CPDF_Mark& other) const;
    bool operator==(const CPDF_Mark& other) const { return IsEqual(other); }
    bool operator!=(const CPDF_Mark& other) const { return !IsEqual(other); }

    // The operands of BMC/BDC and MP/DP: the tag as a name, then the property
    // list (itself when inline, else a name filed in the /Properties
    // resources with the prefix "Prop"). Returns whether a list was written.
    bool WriteOperands(GLOB_ObjectWriterBase& writer, CPDF_ResourcesDict& resources) const;

    std::ostream& Dump(std::ostream& os) const;
    // The text form, after a line feed, to the trace at level INFO.
    void Trace() const;
};

std::ostream& operator<<(std::ostream& os, const CPDF_Mark& mark);
