/*
 * Builds free-form triangle mesh shadings. The two constructors that take a colour space and an
 * encoding put ShadingType 4 into the object the base prepared, while the third passes a given
 * object to Attach once the base is built.
 */
#include "CPDF/CPDF_GouraudShading.h"

CPDF_GouraudShading::CPDF_GouraudShading(GLOB_Doc& doc, const CPDF_ColorSpace& cs,
                                         const CPDF_MeshEncoding& encoding, const GLOB_StreamData& data,
                                         const GLOB_Object& dict, const GLOB_Object& function)
    : CPDF_MeshShading(doc, cs, encoding, data, dict, function) {
    PutShadingType(m_object, 4);
}
CPDF_GouraudShading::CPDF_GouraudShading(const CPDF_ColorSpace& cs, const CPDF_MeshEncoding& encoding,
                                         const GLOB_Object& stream)
    : CPDF_MeshShading(cs, encoding, stream) {
    PutShadingType(m_object, 4);
}
CPDF_GouraudShading::CPDF_GouraudShading(const GLOB_Object& obj) : CPDF_MeshShading(GLOB_Object(), NoAttach{}) {
    Attach(obj);
}
