/*
 * Wraps the PDF object of a Gouraud mesh whose vertices come in rows of equal length, so that the
 * triangles follow from the position in the grid. The row length lives in the object's own
 * VerticesPerRow entry and is read and written there, without a cached copy. The mesh checks come
 * from the base, called with type 5.
 */
#pragma once
// Lattice-form triangle mesh shading (ShadingType 5).
#include "CPDF/CPDF_MeshShading.h"

class CPDF_GouraudLatticeShading : public CPDF_MeshShading {
public:
    CPDF_GouraudLatticeShading(GLOB_Doc& doc, const CPDF_ColorSpace& cs, const CPDF_MeshEncoding& encoding,
                               const GLOB_StreamData& data, const GLOB_Object& dict, const GLOB_Object& function);
    CPDF_GouraudLatticeShading(const CPDF_ColorSpace& cs, const CPDF_MeshEncoding& encoding, int verticesPerRow,
                               const GLOB_Object& stream);
    explicit CPDF_GouraudLatticeShading(const GLOB_Object& obj);
    CPDF_GouraudLatticeShading(const CPDF_GouraudLatticeShading&) = default;

    std::string GetTypeName() const override { return "GouraudLattice"; }
    bool Validate(const GLOB_Object& obj, std::string& message) const override { return Check(obj, message); }
    // Lattices have no edge flags.
    void SetBitsPerFlag(int) override {}
    static bool Check(const GLOB_Object& obj, std::string& message) { return CheckMesh(obj, 5, message); }

    int GetVerticesPerRow() const { return m_object.GetInteger(std::string("VerticesPerRow")); }
    // The PDF format needs at least 2 vertices per row; n is stored as given.
    void SetVerticesPerRow(int n) { m_object.PutKey("VerticesPerRow", Doc().NewInteger(n, false)); }
};
