#pragma once
// Turns objects of colour spaces whose colours are not inks (DeviceRGB and
// the CIE-based spaces) into DeviceCMYK equivalents in the job's document,
// through the colour conversion of the separation, so that they can be
// separated like any DeviceCMYK object: images (of 1 to 16 bits), Indexed
// spaces and shadings of every type.
#include <functional>

#include "CPDF/CPDF_ColorSpace.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Object.h"

class CSEP_ProcessColorConversion {
public:
    // From the components of a colour of the space to c, m, y and k.
    using Convert = std::function<void(const double* components, double cmyk[4])>;

    CSEP_ProcessColorConversion(const CPDF_ColorSpace& space, Convert convert, GLOB_Doc doc)
        : m_space(space), m_convert(std::move(convert)), m_doc(std::move(doc)) {}

    // An 8-bit DeviceCMYK image of the same size (masks are the caller's).
    GLOB_Object Image(const GLOB_Object& image) const;
    // [/Indexed /DeviceCMYK hival table] with every entry converted.
    CPDF_ColorSpace IndexedSpace(const CPDF_ColorSpace& indexed) const;
    // The shading over DeviceCMYK: its function composed with the
    // conversion (sampled), or its mesh colours converted.
    GLOB_Object Shading(const GLOB_Object& shading) const;

private:
    GLOB_Object SampledFunction(const GLOB_Object& function, int inputs) const;

    CPDF_ColorSpace m_space;
    Convert m_convert;
    GLOB_Doc m_doc;
};
