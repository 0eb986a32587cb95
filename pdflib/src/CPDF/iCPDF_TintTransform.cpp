/*
 * Turns tint values into a colour of the alternate space, and checks that the alternate space of a
 * colour space array can be built and is of an allowed type.
 */
#include "CPDF/iCPDF_TintTransform.h"

#include <algorithm>

#include "CPDF/CPDF_ColorSpace.h"
#include "CPDF/iCPDF_ColorSpaceNesting.h"
#include "CPDF/iCPDF_ColorSpaceUtil.h"
#include "GLIB/GLIB_Exception.h"

CPDF_Color iCPDF_EvaluateTint(const CPDF_Function& function, std::vector<double> inputs, int alternateComponents) {
    int nin = function.GetNumInputs();
    int nout = function.GetNumOutputs();
    if (nin < 0 || nout < 0) GLIB_THROW(CPDF_Exception, 1128008, "Tint transform has no inputs or outputs");
    // The function reads as many inputs as its Domain has intervals.
    if (static_cast<int>(inputs.size()) < std::max(nin, 1)) inputs.resize(static_cast<size_t>(std::max(nin, 1)), 0.0);
    // The larger count sizes the buffer: four outputs for three components fill four slots and the
    // last is dropped, while one output for three components leaves the other two at 0.
    std::vector<double> outputs(static_cast<size_t>(std::max(nout, alternateComponents)), 0.0);
    function.Evaluate(inputs.data(), outputs.data(), 1);
    CPDF_Color colour(alternateComponents);
    for (int i = 0; i < alternateComponents; ++i) colour.SetComponent(i, i < nout ? outputs[static_cast<size_t>(i)] : 0.0);
    return colour;
}

bool iCPDF_ValidateAlternate(const GLOB_Object& array, const char* family, const char* kind,
                             CPDF_ValidationStream& vs, int* components) {
    try {
        iCPDF_ColorSpaceNesting guard;
        CPDF_ColorSpace alternate(array.GetAt(2));
        std::string local;
        {
            // The inner stream ends with this block, before local is read; an empty local then
            // means the alternate was accepted.
            CPDF_ValidationStream inner(&local);
            if (!iCPDF_IsAllowedAlternate(alternate.GetType()))
                inner << "Invalid " << kind << " alternate colorspace: " << alternate.GetFamilyName();
        }
        if (!local.empty()) {
            vs << family << " colorspace has invalid alternate colorspace: " << local;
            return false;
        }
        if (components) *components = alternate.NumComponents();
        return true;
    } catch (const CPDF_Exception& e) {
        // Only this code becomes a validation message; other exceptions pass to the caller. On
        // either kind of failure the component count stays unwritten.
        if (e.GetCode() != 1128003) throw;
        vs << family << " colorspace has invalid alternate colorspace: " << iCPDF_PrintOf{e};
        return false;
    }
}
