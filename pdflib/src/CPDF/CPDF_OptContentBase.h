#pragma once
// Common base of optional-content groups and membership dictionaries: one
// dictionary handle and a readable dump.
#include <ostream>

#include "GLOB/GLOB_Object.h"

class CPDF_OptContentBase {
public:
    CPDF_OptContentBase() = default;
    explicit CPDF_OptContentBase(const GLOB_Object& obj) : m_obj(obj) {}
    virtual std::ostream& Dump(std::ostream& os) const = 0;

    GLOB_Object GetObject() const { return m_obj; }

protected:
    CPDF_OptContentBase(const CPDF_OptContentBase&) = default;
    CPDF_OptContentBase& operator=(const CPDF_OptContentBase&) = default;
    ~CPDF_OptContentBase() = default;

    GLOB_Object m_obj;
};

inline std::ostream& operator<<(std::ostream& os, const CPDF_OptContentBase& oc) { return oc.Dump(os); }
