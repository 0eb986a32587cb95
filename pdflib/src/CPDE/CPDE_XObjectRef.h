#pragma once
// The XObject that an element paints with Do: its resource name where it was
// found and its stream object.
#include <ostream>
#include <string>

#include "GLOB/GLOB_Object.h"

class CPDF_ResourcesDict;
class GLOB_ObjectWriterBase;

class CPDE_XObjectRef {
public:
    CPDE_XObjectRef() = default;
    CPDE_XObjectRef(const std::string& name, const GLOB_Object& object) : m_name(name), m_object(object) {}
    // The object the resources' /XObject category lists under the name.
    CPDE_XObjectRef(const std::string& name, const CPDF_ResourcesDict& resources);

    const std::string& Name() const { return m_name; }
    const GLOB_Object& Object() const { return m_object; }

    // "XObject Name: " and the name.
    std::ostream& Dump(std::ostream& os) const;
    // Files the object in the resources under a name made of the prefix
    // ("XObj" when empty) and a number, and writes the name and Do; returns
    // the name.
    std::string Write(GLOB_ObjectWriterBase& writer, CPDF_ResourcesDict& resources, const std::string& prefix) const;

private:
    std::string m_name;
    GLOB_Object m_object;
};

// The name another part of the system knows this record by.
using CPDE_XObjectReference = CPDE_XObjectRef;
