/*
 * Ties the mesh shading base to type number 7, which the checks and the constructors share.
 */
#pragma once
// Tensor-product patch mesh shading (ShadingType 7).
#include "CPDF/CPDF_MeshShading.h"

class CPDF_TensorPatchShading : public CPDF_MeshShading {
public:
    CPDF_TensorPatchShading(GLOB_Doc& doc, const CPDF_ColorSpace& cs, const CPDF_MeshEncoding& encoding,
                            const GLOB_StreamData& data, const GLOB_Object& dict, const GLOB_Object& function);
    CPDF_TensorPatchShading(const CPDF_ColorSpace& cs, const CPDF_MeshEncoding& encoding, const GLOB_Object& stream);
    explicit CPDF_TensorPatchShading(const GLOB_Object& obj);
    CPDF_TensorPatchShading(const CPDF_TensorPatchShading&) = default;

    std::string GetTypeName() const override { return "TensorPatch"; }
    bool Validate(const GLOB_Object& obj, std::string& message) const override { return Check(obj, message); }
    // Static, so an object can be checked before any shading exists. Validate forwards here, which
    // keeps the virtual and the static check to the same rules.
    static bool Check(const GLOB_Object& obj, std::string& message) { return CheckMesh(obj, 7, message); }
};
