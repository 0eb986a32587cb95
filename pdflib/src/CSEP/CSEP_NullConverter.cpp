/*
 * Refuses each conversion and separation call by throwing through one shared helper.
 */
#include "CSEP/CSEP_NullConverter.h"

#include "GLIB/GLIB_Exception.h"

namespace {
// Being noreturn, it lets the overrides end without touching their result arguments. The file and
// line in the exception are those of this helper, so they do not tell which method was called.
[[noreturn]] void IllegalNullCall() {
    throw GLIB_Exception(1129003, "Illegal method called on a CSEP_NullConverter.", __FILE__, __LINE__);
}
}  // namespace

void CSEP_NullConverter::ConvertColor(const CPDF_Color&, CPDF_Color&) { IllegalNullCall(); }
void CSEP_NullConverter::SeparateImage(const GLOB_Object&, const CPDF_GraphicsState&, std::vector<GLOB_Object>&) {
    IllegalNullCall();
}
void CSEP_NullConverter::SeparateInlineImage(const CPDF_InlineImage&, const CPDF_GraphicsState&,
                                             std::vector<CPDF_InlineImage>&) {
    IllegalNullCall();
}
void CSEP_NullConverter::SeparateIndexedSpace(const CPDF_ColorSpace&, const CPDF_GraphicsState&,
                                              std::vector<GLOB_Object>&) {
    IllegalNullCall();
}
void CSEP_NullConverter::SeparateShading(const GLOB_Object&, const CPDF_GraphicsState&, std::vector<GLOB_Object>&) {
    IllegalNullCall();
}
