/*
 * Builds lattice mesh shadings from parts in a document, from an existing stream, or around a
 * given shading object. The first two ways write ShadingType 5 and VerticesPerRow into the object
 * the base prepared; the third hands the object to Attach.
 */
#include "CPDF/CPDF_GouraudLatticeShading.h"

CPDF_GouraudLatticeShading::CPDF_GouraudLatticeShading(GLOB_Doc& doc, const CPDF_ColorSpace& cs,
                                                       const CPDF_MeshEncoding& encoding,
                                                       const GLOB_StreamData& data, const GLOB_Object& dict,
                                                       const GLOB_Object& function)
    : CPDF_MeshShading(doc, cs, encoding, data, dict, function) {
    PutShadingType(m_object, 5);
    SetVerticesPerRow(encoding.GetVerticesPerRow());
}
CPDF_GouraudLatticeShading::CPDF_GouraudLatticeShading(const CPDF_ColorSpace& cs, const CPDF_MeshEncoding& encoding,
                                                       int verticesPerRow, const GLOB_Object& stream)
    : CPDF_MeshShading(cs, encoding, stream) {
    PutShadingType(m_object, 5);
    SetVerticesPerRow(verticesPerRow);
}
CPDF_GouraudLatticeShading::CPDF_GouraudLatticeShading(const GLOB_Object& obj)
    : CPDF_MeshShading(GLOB_Object(), NoAttach{}) {
    // Virtual calls made by Attach reach this class here, which they would not from the base
    // constructor.
    Attach(obj);
}
