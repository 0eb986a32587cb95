/*
 * Turns a PDF halftone object into a handle over a core whose class depends on the HalftoneType
 * entry. The constructors that take an object or a core go through MakeCore, which sets the type
 * through a reference and returns the core for the counted pointer to hold. Type and core are set
 * together, so type 0 and an empty pointer mean the same thing. The typed getters check the core's
 * dynamic class before they build a new object for the caller. Validate is stricter than
 * construction: it accepts a fixed set of types, while a handle can be made over any integer type.
 */
#include "CPDF/CPDF_Halftone.h"

#include "CPDF/CPDF_NameConstants.h"
#include "CPDF/CPDF_Type1Halftone.h"
#include "CPDF/CPDF_Type5Halftone.h"
#include "CPDF/CPDF_UnknownHalftone.h"
#include "CPDF/CPDF_ValidationStream.h"
#include "CPDF/iCPDF_ColorSpaceUtil.h"
#include "GLIB/GLIB_Trace.h"

namespace NC = CPDF_NameConstants;

CPDF_Halftone::CPDF_Halftone() : m_type(0) {}

// The core is made in the body because m_core is declared before m_type: in the initialiser list
// MakeCore would set the type first and m_type(0) would then overwrite it.
CPDF_Halftone::CPDF_Halftone(const GLOB_Object& obj) : m_type(0) { m_core.Reset(MakeCore(obj, m_type)); }

CPDF_Halftone::CPDF_Halftone(const CPDF_HalftoneCore& core) : m_type(0) {
    m_core.Reset(MakeCore(core.GetObject(), m_type));
}

CPDF_Halftone::CPDF_Halftone(const CPDF_Halftone& other) = default;

CPDF_Halftone& CPDF_Halftone::operator=(const CPDF_Halftone& other) {
    if (this == &other) return *this;
    m_core = other.m_core;
    m_type = other.m_type;
    return *this;
}

CPDF_Halftone::~CPDF_Halftone() = default;

bool CPDF_Halftone::operator==(const CPDF_Halftone& other) const {
    if (m_type != other.m_type) return false;
    // The types are equal here, so testing this side covers both, and two null halftones compare
    // equal without looking at objects.
    if (IsNull()) return true;
    return GLOB_Object::IsEqual(GetObject(), other.GetObject());
}

GLOB_Object CPDF_Halftone::GetObject() const { return m_core ? m_core->GetObject() : GLOB_Object(); }

std::ostream& CPDF_Halftone::Dump(std::ostream& os) const {
    if (!m_core) return os << "Halftone: CPDF_HT_Null";
    return m_core->Dump(os);
}

CPDF_Type1Halftone CPDF_Halftone::GetType1Halftone() const {
    // The cast of an empty pointer gives null too, so the null halftone also ends in the fatal
    // error.
    if (!dynamic_cast<const CPDF_Type1Halftone*>(m_core.Get()))
        GLIB_FATAL("Halftone is not of type 1; its type is " << m_type);
    return CPDF_Type1Halftone(GetObject());
}

CPDF_Type5Halftone CPDF_Halftone::GetType5Halftone() const {
    auto* core = dynamic_cast<const CPDF_Type5Halftone*>(m_core.Get());
    if (!core) GLIB_FATAL("Halftone is not of type 5; its type is " << m_type);
    return CPDF_Type5Halftone(*core);
}

GLOB_Object CPDF_Halftone::GetTransferFunction() const {
    auto* core = dynamic_cast<const CPDF_Type1Halftone*>(m_core.Get());
    return core ? core->GetTransferFunction() : GLOB_Object();
}

bool CPDF_Halftone::Validate(const GLOB_Object& obj, std::string& message) {
    CPDF_ValidationStream vs(&message);
    if (!iCPDF_IsDictOrStream(obj)) {
        vs << "Halftone must be a dictionary or a stream. Found " << iCPDF_TypeNameOf(obj);
        return false;
    }
    GLOB_Object type;
    if (!CPDF_HalftoneCore::EntriesOf(obj).Lookup(NC::Halftone::HalftoneType, type)) return false;
    if (iCPDF_TypeOf(type) != GLOB_TypeInteger) {
        vs << "HalftoneType must be Null, 1, 5, 6, 10 or 16. Found " << iCPDF_DumpOf{type};
        return false;
    }
    switch (int32_t value = type.GetInteger()) {
        case 1: case 5: case 6: case 10: case 16:
            return true;
        // Type 0 stands for the null halftone and is refused without a message, like an object
        // with no HalftoneType.
        case 0:
            return false;
        default:
            vs << "HalftoneType must be Null, 1, 5, 6, 10 or 16. Found " << value;
            return false;
    }
}

int32_t CPDF_Halftone::HalftoneTypeOf(const GLOB_Object& obj) {
    if (!iCPDF_IsDictOrStream(obj)) return 0;
    GLOB_Object type;
    if (!CPDF_HalftoneCore::EntriesOf(obj).Lookup(NC::Halftone::HalftoneType, type)) return 0;
    return iCPDF_TypeOf(type) == GLOB_TypeInteger ? type.GetInteger() : 0;
}

CPDF_HalftoneCore* CPDF_Halftone::MakeCore(const GLOB_Object& obj, int32_t& type) {
    type = HalftoneTypeOf(obj);
    switch (type) {
        case 0: return nullptr;
        case 1: return GLIB_NEW CPDF_Type1Halftone(obj);
        case 5: return GLIB_NEW CPDF_Type5Halftone(obj);
        // Any other integer keeps its value as the type: 6 and 7 both get this core, though
        // Validate accepts only the 6.
        default: return GLIB_NEW CPDF_UnknownHalftone(obj);
    }
}

std::ostream& operator<<(std::ostream& os, const CPDF_Halftone& halftone) { return halftone.Dump(os); }
