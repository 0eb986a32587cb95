#pragma once
// Abstract base of the halftone cores: it holds the halftone's PDF object (a
// dictionary, or a stream for the threshold types 6, 10 and 16). Each core
// describes itself in one line and validates objects of its own type.
#include <ostream>
#include <string>

#include "GLOB/GLOB_Object.h"

class CPDF_HalftoneCore {
public:
    CPDF_HalftoneCore() = default;
    explicit CPDF_HalftoneCore(const GLOB_Object& obj) : m_object(obj) {}
    CPDF_HalftoneCore(const CPDF_HalftoneCore&) = default;
    CPDF_HalftoneCore& operator=(const CPDF_HalftoneCore&) = default;

    // Virtual operations, in slot order.
    virtual ~CPDF_HalftoneCore();
    virtual std::ostream& Dump(std::ostream& os) const = 0;
    // Whether obj is a valid halftone of this core's type; the reasons go
    // to message, one per line. Validation does not throw for malformed
    // halftones.
    virtual bool Validate(const GLOB_Object& obj, std::string& message) const = 0;

    const GLOB_Object& GetObject() const { return m_object; }

    // The dictionary that holds a halftone's entries: the object itself, or
    // the stream's dictionary.
    static GLOB_Object EntriesOf(const GLOB_Object& obj);

protected:
    GLOB_Object m_object;
};
