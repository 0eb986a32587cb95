/*
 * Wraps a contents object in a stream body that reads its parts, and offers a check of the
 * object's shape.
 */
#include "CPDF/iCPDF_ContentStreamData.h"

#include "CPDF/iCPDF_ContentStreamImpl.h"
#include "GLIB/GLIB_Exception.h"

iCPDF_ContentStreamData::iCPDF_ContentStreamData(const GLOB_Object& contents)
    : GLOB_StreamData(nullptr, GLIB_NEW iCPDF_ContentStreamImpl(contents)) {}

iCPDF_ContentStreamData::~iCPDF_ContentStreamData() = default;

bool iCPDF_ContentStreamData::IsValidContents(const GLOB_Object& contents) {
    int t = contents.GetType();
    if (t == GLOB_TypeStream) return true;
    if (t != GLOB_TypeArray) return false;
    // One element of another type refuses the whole array, although the read itself would pass
    // over it.
    for (int i = 0, n = contents.Length(); i < n; ++i)
        if (contents.GetAt(i).GetType() != GLOB_TypeStream) return false;
    return true;
}
