/*
 * Keeps one shared count of live guards; the 33rd at once throws before it is counted, since its
 * destructor will not run.
 */
#include "CPDF/iCPDF_ColorSpaceNesting.h"

#include "GLIB/GLIB_Exception.h"

namespace {
int s_depth = 0;
}

iCPDF_ColorSpaceNesting::iCPDF_ColorSpaceNesting() {
    if (s_depth >= kMaxDepth)
        GLIB_THROW(CPDF_Exception, 1128003, "Color spaces nested more than " << kMaxDepth << " levels deep");
    ++s_depth;
}

iCPDF_ColorSpaceNesting::~iCPDF_ColorSpaceNesting() { --s_depth; }

int iCPDF_ColorSpaceNesting::Depth() { return s_depth; }
