/*
 * Sets up type 7 shadings on top of the mesh base class, stamping the type number after the base
 * constructor when building and attaching to the object when reading.
 */
#include "CPDF/CPDF_TensorPatchShading.h"

CPDF_TensorPatchShading::CPDF_TensorPatchShading(GLOB_Doc& doc, const CPDF_ColorSpace& cs,
                                                 const CPDF_MeshEncoding& encoding, const GLOB_StreamData& data,
                                                 const GLOB_Object& dict, const GLOB_Object& function)
    : CPDF_MeshShading(doc, cs, encoding, data, dict, function) {
    PutShadingType(m_object, 7);
}
CPDF_TensorPatchShading::CPDF_TensorPatchShading(const CPDF_ColorSpace& cs, const CPDF_MeshEncoding& encoding,
                                                 const GLOB_Object& stream)
    : CPDF_MeshShading(cs, encoding, stream) {
    PutShadingType(m_object, 7);
}
// Attach waits for this body: virtual calls made while the base is being constructed would not
// reach this class's Validate.
CPDF_TensorPatchShading::CPDF_TensorPatchShading(const GLOB_Object& obj)
    : CPDF_MeshShading(GLOB_Object(), NoAttach{}) {
    Attach(obj);
}
