/*
 * Gives free-form Gouraud meshes their own class on top of the shared mesh shading, with the type
 * name and a check fixed to type 4. Validate forwards to the static Check, which can test an
 * object before a shading is made from it.
 */
#pragma once
// Free-form triangle mesh shading (ShadingType 4).
#include "CPDF/CPDF_MeshShading.h"

class CPDF_GouraudShading : public CPDF_MeshShading {
public:
    CPDF_GouraudShading(GLOB_Doc& doc, const CPDF_ColorSpace& cs, const CPDF_MeshEncoding& encoding,
                        const GLOB_StreamData& data, const GLOB_Object& dict, const GLOB_Object& function);
    CPDF_GouraudShading(const CPDF_ColorSpace& cs, const CPDF_MeshEncoding& encoding, const GLOB_Object& stream);
    explicit CPDF_GouraudShading(const GLOB_Object& obj);
    CPDF_GouraudShading(const CPDF_GouraudShading&) = default;

    std::string GetTypeName() const override { return "Gouraud"; }
    bool Validate(const GLOB_Object& obj, std::string& message) const override { return Check(obj, message); }
    static bool Check(const GLOB_Object& obj, std::string& message) { return CheckMesh(obj, 4, message); }
};
