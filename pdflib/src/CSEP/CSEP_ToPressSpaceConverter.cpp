/*
 * Default bodies for the separating operations: each throws exception 1129001 and leaves result
 * untouched, so a subclass overrides just those its colour spaces support.
 */
#include "CSEP/CSEP_ToPressSpaceConverter.h"

#include "GLIB/GLIB_Exception.h"

void CSEP_ToPressSpaceConverter::SeparateImage(const GLOB_Object&, const CPDF_GraphicsState&,
                                               std::vector<GLOB_Object>&) {
    // Name() is virtual, so the message carries the name of the concrete converter even though the
    // throw sits in the base. A subclass that calls this body on purpose gets the same refusal.
    GLIB_THROW(GLIB_Exception, 1129001, Name() << " can't separate images yet.");
}

void CSEP_ToPressSpaceConverter::SeparateInlineImage(const CPDF_InlineImage&, const CPDF_GraphicsState&,
                                                     std::vector<CPDF_InlineImage>&) {
    GLIB_THROW(GLIB_Exception, 1129001, Name() << " can't separate inline images yet.");
}

void CSEP_ToPressSpaceConverter::SeparateIndexedSpace(const CPDF_ColorSpace&, const CPDF_GraphicsState&,
                                                      std::vector<GLOB_Object>&) {
    GLIB_THROW(GLIB_Exception, 1129001, Name() << " can't separate indexed spaces yet.");
}

void CSEP_ToPressSpaceConverter::SeparateShading(const GLOB_Object&, const CPDF_GraphicsState&,
                                                 std::vector<GLOB_Object>&) {
    GLIB_THROW(GLIB_Exception, 1129001, Name() << " can't separate shading dictionaries yet.");
}
