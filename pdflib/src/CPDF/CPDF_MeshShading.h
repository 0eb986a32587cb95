#pragma once
// Common base of the mesh shadings (types 4 to 7): the geometry lives in the
// data of the shading stream, packed as its encoding entries say.
#include "CPDF/CPDF_MeshEncoding.h"
#include "CPDF/CPDF_ShadingCore.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_StreamData.h"

class CPDF_MeshShading : public CPDF_ShadingCore {
public:
    CPDF_MeshShading(GLOB_Doc& doc, const CPDF_ColorSpace& cs, const CPDF_MeshEncoding& encoding,
                     const GLOB_StreamData& data, const GLOB_Object& dict, const GLOB_Object& function);
    CPDF_MeshShading(const CPDF_ColorSpace& cs, const CPDF_MeshEncoding& encoding, const GLOB_Object& stream);
    explicit CPDF_MeshShading(const GLOB_Object& obj);
    CPDF_MeshShading(const CPDF_MeshShading&) = default;

    // Bounds of every vertex or control point of the stream's records.
    GRPH_Rect ComputeBounds() const override;
    std::string GetTypeName() const override { return "Mesh"; }
    bool Validate(const GLOB_Object& obj, std::string& message) const override { return CheckStream(obj, message); }
    virtual void SetBitsPerFlag(int bits);

    CPDF_MeshEncoding GetMeshEncoding() const { return CPDF_MeshEncoding(m_object); }
    GLOB_StreamData GetStream() const { return m_object.GetStreamData(); }
    void SetMeshEncoding(const CPDF_MeshEncoding& encoding);

    // The mesh stream check: a stream with sound encoding entries.
    static bool CheckStream(const GLOB_Object& obj, std::string& message);
    // The check of a mesh shading of the given type: common entries, then
    // the stream (and for a lattice VerticesPerRow).
    static bool CheckMesh(const GLOB_Object& obj, int type, std::string& message);

protected:
    CPDF_MeshShading(const GLOB_Object& obj, NoAttach tag) : CPDF_ShadingCore(obj, tag) {}
    void WriteEncoding(const CPDF_MeshEncoding& encoding, bool withFlag);
    static void PutShadingType(GLOB_Object& stream, int type);
};
