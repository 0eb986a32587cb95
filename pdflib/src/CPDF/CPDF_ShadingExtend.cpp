/*
 * Converts between the two extend flags and a PDF array of two booleans, start first. The
 * constructor validates before it reads, and ToObject writes the same order back, so the flags
 * survive a round trip.
 */
#include "CPDF/CPDF_ShadingExtend.h"

#include "CPDF/CPDF_ValidationStream.h"
#include "GLIB/GLIB_Exception.h"

CPDF_ShadingExtend::CPDF_ShadingExtend(const GLOB_Object& obj) {
    std::string message;
    if (!Validate(obj, message)) GLIB_THROW(CPDF_Exception, 1128012, message);
    start = obj.GetAt(0).GetBoolean();
    end = obj.GetAt(1).GetBoolean();
}

GLOB_Object CPDF_ShadingExtend::ToObject(GLOB_Doc& doc) const {
    GLOB_Object a = doc.NewArray(2, false);
    a.PutAt(0, doc.NewBoolean(start, false));
    a.PutAt(1, doc.NewBoolean(end, false));
    return a;
}

bool CPDF_ShadingExtend::Validate(const GLOB_Object& obj, std::string& message) {
    CPDF_ValidationStream vs(&message);
    if (obj.GetType() != GLOB_TypeArray) {
        vs << "Extend mode should be an Array, found " << GLOB_Object::TypeName(obj.GetType());
        return false;
    }
    if (obj.Length() != 2) {
        vs << "Extend mode should be an Array of length 2, found length " << obj.Length();
        return false;
    }
    // The length test above makes both indexes valid here. The loop does not stop at the first
    // wrong element: [1 2] is reported at index 0 and at index 1.
    for (int i = 0; i < 2; ++i) {
        int t = obj.GetAt(i).GetType();
        if (t != GLOB_TypeBoolean)
            vs << "Extend mode should be an Array of booleans, at index " << i << " found type "
               << GLOB_Object::TypeName(t);
    }
    return vs.IsEmpty();
}
