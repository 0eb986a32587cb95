#pragma once
// Coons patch mesh shading (ShadingType 6).
#include "CPDF/CPDF_MeshShading.h"
#include "GRPH/GRPH_Point.h"

class CPDF_CoonsPatchShading : public CPDF_MeshShading {
public:
    CPDF_CoonsPatchShading(GLOB_Doc& doc, const CPDF_ColorSpace& cs, const CPDF_MeshEncoding& encoding,
                           const GLOB_StreamData& data, const GLOB_Object& dict, const GLOB_Object& function);
    CPDF_CoonsPatchShading(const CPDF_ColorSpace& cs, const CPDF_MeshEncoding& encoding, const GLOB_Object& stream);
    explicit CPDF_CoonsPatchShading(const GLOB_Object& obj);
    CPDF_CoonsPatchShading(const CPDF_CoonsPatchShading&) = default;

    // Bounds of every patch with its four implied interior control points.
    GRPH_Rect ComputeBounds() const override;
    std::string GetTypeName() const override { return "CoonsPatch"; }
    bool Validate(const GLOB_Object& obj, std::string& message) const override { return Check(obj, message); }
    static bool Check(const GLOB_Object& obj, std::string& message) { return CheckMesh(obj, 6, message); }

    // The interior control points of the tensor-product patch equivalent to
    // the Coons patch with boundary q0..q11 (corners q0, q3, q6, q9).
    static void ComputeInteriorPoints(const GRPH_Point* boundary, GRPH_Point* interior);
};
