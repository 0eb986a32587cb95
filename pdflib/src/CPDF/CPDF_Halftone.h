#pragma once
// The halftone handle: a shared core chosen by the HalftoneType of the
// halftone's object (type 1 spot-function screens, type 5 per-colorant
// halftones, any other type carried as it is) and the type read when the
// handle was made. Type 0 is the null halftone, which has no core. Copies
// share the core; the last handle deletes it.
#include <cstdint>
#include <ostream>
#include <string>

#include "CPDF/CPDF_HalftoneCore.h"
#include "GLOB/GLOB_Object.h"
#include "TMPL/TMPL_ReferenceCountPointer.h"

class CPDF_Type1Halftone;
class CPDF_Type5Halftone;

class CPDF_Halftone {
public:
    // The null halftone.
    CPDF_Halftone();
    explicit CPDF_Halftone(const GLOB_Object& obj);
    // A handle over a new core made from the core's object.
    explicit CPDF_Halftone(const CPDF_HalftoneCore& core);
    CPDF_Halftone(const CPDF_Halftone& other);
    CPDF_Halftone& operator=(const CPDF_Halftone& other);
    virtual ~CPDF_Halftone();

    // Same type, and both null or their objects deeply equal.
    bool operator==(const CPDF_Halftone& other) const;
    bool operator!=(const CPDF_Halftone& other) const { return !(*this == other); }
    bool IsNull() const { return m_type == 0; }
    int32_t GetHalftoneType() const { return m_type; }
    CPDF_HalftoneCore* GetCore() const { return m_core.Get(); }
    // A null object for the null halftone.
    GLOB_Object GetObject() const;
    std::ostream& Dump(std::ostream& os) const;
    // New cores over a copy of this one's object; the handle's core must be
    // of that type.
    CPDF_Type1Halftone GetType1Halftone() const;
    CPDF_Type5Halftone GetType5Halftone() const;
    // The TransferFunction entry of a type 1 halftone; a null object otherwise.
    GLOB_Object GetTransferFunction() const;

    // Whether obj is a halftone of a type the system knows (1, 5, 6, 10, 16).
    // An object without HalftoneType is refused without a message.
    static bool Validate(const GLOB_Object& obj, std::string& message);
    // 0 for an object that is no dictionary or stream or has no integer
    // HalftoneType, otherwise the HalftoneType.
    static int32_t HalftoneTypeOf(const GLOB_Object& obj);
    // The core for obj (none for type 0); the type goes to `type`.
    static CPDF_HalftoneCore* MakeCore(const GLOB_Object& obj, int32_t& type);

private:
    TMPL_ReferenceCountPointer<CPDF_HalftoneCore> m_core;
    int32_t m_type;
};

std::ostream& operator<<(std::ostream& os, const CPDF_Halftone& halftone);
