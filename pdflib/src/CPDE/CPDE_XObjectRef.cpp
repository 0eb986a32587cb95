/*
 * Looks up an XObject by resource name and paints it from another resources dictionary. Write
 * emits the name that AddXObject returns, which may differ from m_name, so callers should use the
 * returned one.
 */
#include "CPDE/CPDE_XObjectRef.h"

#include "CPDF/CPDF_ResourcesDict.h"
#include "GLOB/GLOB_ObjectWriterBase.h"

CPDE_XObjectRef::CPDE_XObjectRef(const std::string& name, const CPDF_ResourcesDict& resources)
    : m_name(name), m_object(resources.GetXObject(name)) {}

std::ostream& CPDE_XObjectRef::Dump(std::ostream& os) const { return os << "XObject Name: " << m_name << "\n"; }

std::string CPDE_XObjectRef::Write(GLOB_ObjectWriterBase& writer, CPDF_ResourcesDict& resources,
                                   const std::string& prefix) const {
    std::string name = resources.AddXObject(m_object, prefix.empty() ? "XObj" : prefix);
    writer.WriteName(name);
    writer.WriteOperator("Do");
    return name;
}
