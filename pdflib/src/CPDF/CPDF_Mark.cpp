/*
 * Holds a marked-content tag with its properties and writes them as operands of a content stream.
 * Changes go through Write(), while comparing, output and dumping use Read() on a record that
 * marks can share.
 */
#include "CPDF/CPDF_Mark.h"

#include "CPDF/CPDF_ResourcesDict.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_ObjectWriterBase.h"

CPDF_Mark::CPDF_Mark(const std::string& tag, const GLOB_Object& properties, bool propsInline) {
    iCPDF_MarkCore& c = Write();
    c.m_tag = tag;
    c.m_properties = properties;
    c.m_propsInline = propsInline;
}

void CPDF_Mark::SetTag(const std::string& tag) { Write().m_tag = tag; }
void CPDF_Mark::SetProperties(const GLOB_Object& properties) { Write().m_properties = properties; }
void CPDF_Mark::SetPropsInline(bool propsInline) { Write().m_propsInline = propsInline; }

bool CPDF_Mark::IsEqual(const CPDF_Mark& other) const {
    if (SharesRecordWith(other)) return true;
    const iCPDF_MarkCore& a = Read();
    const iCPDF_MarkCore& b = other.Read();
    // Marks with the same tag and properties still differ when only one has them inline.
    if (a.m_tag != b.m_tag || a.m_propsInline != b.m_propsInline) return false;
    if (a.m_propsInline) return GLOB_Object::IsEqual(a.m_properties, b.m_properties);
    return a.m_properties == b.m_properties;
}

// The result tells whether a properties operand followed the tag, which in PDF separates BDC from
// BMC and DP from MP.
bool CPDF_Mark::WriteOperands(GLOB_ObjectWriterBase& writer, CPDF_ResourcesDict& resources) const {
    const iCPDF_MarkCore& c = Read();
    writer.WriteName(c.m_tag);
    if (!HasProperties()) return false;
    if (c.m_propsInline) {
        writer.WriteObject(c.m_properties);
    } else {
        // Properties that are not inline are written as a resource name, so writing may add an
        // entry to the resources; these must belong to the stream being written.
        writer.WriteName(resources.AddPropertiesObject(c.m_properties, "Prop"));
    }
    return true;
}

std::ostream& CPDF_Mark::Dump(std::ostream& os) const {
    const iCPDF_MarkCore& c = Read();
    os << "***** Mark *****\n";
    os << "Tag         : " << c.m_tag << "\n";
    os << "Properties  : ";
    c.m_properties.Dump(os) << "\n";
    return os << "PropsInline : " << (c.m_propsInline ? "true" : "false");
}

void CPDF_Mark::Trace() const {
    GLIB_OStringStream os;
    os << "\n";
    Dump(os);
    GLIB_Trace(GLIB_TRACE_INFO, os.str().c_str(), __FILE__, __LINE__);
}

std::ostream& operator<<(std::ostream& os, const CPDF_Mark& mark) { return mark.Dump(os); }
