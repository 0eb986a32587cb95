#include "CPDF/CPDF_MeshShading.h"

#include "CPDF/CPDF_CoonsPatchShading.h"
#include "CPDF/CPDF_GouraudLatticeShading.h"
#include "CPDF/CPDF_GouraudShading.h"
#include "CPDF/CPDF_MeshReader.h"
#include "CPDF/CPDF_TensorPatchShading.h"
#include "CPDF/CPDF_ValidationStream.h"
#include "GLIB/GLIB_Exception.h"

namespace {

GLOB_Object NewMeshStream(GLOB_Doc& doc, const CPDF_ColorSpace& cs, const GLOB_StreamData& data,
                          const GLOB_Object& dict, const GLOB_Object& function) {
    GLOB_Object s = doc.NewStream(data, dict);
    s.PutKey("ColorSpace", cs.GetObject(&doc));
    if (function.GetType() != GLOB_TypeNull) s.PutKey("Function", doc.Copy(function, 1));
    return s;
}

void PutType(GLOB_Object& s, int type) { s.PutKey("ShadingType", s.GetDoc().NewInteger(type, false)); }

}  // namespace

CPDF_MeshShading::CPDF_MeshShading(GLOB_Doc& doc, const CPDF_ColorSpace& cs, const CPDF_MeshEncoding& encoding,
                                   const GLOB_StreamData& data, const GLOB_Object& dict, const GLOB_Object& function)
    : CPDF_ShadingCore(NewMeshStream(doc, cs, data, dict, function), NoAttach{}) {
    WriteEncoding(encoding, true);
}

CPDF_MeshShading::CPDF_MeshShading(const CPDF_ColorSpace& cs, const CPDF_MeshEncoding& encoding,
                                   const GLOB_Object& stream)
    : CPDF_ShadingCore(stream, NoAttach{}) {
    GLOB_Doc doc = Doc();
    m_object.PutKey("ColorSpace", cs.GetObject(&doc));
    WriteEncoding(encoding, true);
}

CPDF_MeshShading::CPDF_MeshShading(const GLOB_Object& obj) : CPDF_ShadingCore(GLOB_Object(), NoAttach{}) {
    Attach(obj);
}

void CPDF_MeshShading::SetBitsPerFlag(int bits) { m_object.PutKey("BitsPerFlag", Doc().NewInteger(bits, false)); }

void CPDF_MeshShading::WriteEncoding(const CPDF_MeshEncoding& encoding, bool withFlag) {
    GLOB_Doc doc = Doc();
    if (withFlag) m_object.PutKey("BitsPerFlag", doc.NewInteger(encoding.GetBitsPerFlag(), false));
    m_object.PutKey("BitsPerCoordinate", doc.NewInteger(encoding.GetBitsPerCoordinate(), false));
    m_object.PutKey("BitsPerComponent", doc.NewInteger(encoding.GetBitsPerComponent(), false));
    m_object.PutKey("Decode", encoding.GetDecodeRanges().ToObject(&doc));
}

void CPDF_MeshShading::SetMeshEncoding(const CPDF_MeshEncoding& encoding) {
    SetBitsPerFlag(encoding.GetBitsPerFlag());
    WriteEncoding(encoding, false);
}

GRPH_Rect CPDF_MeshShading::ComputeBounds() const {
    GRPH_Rect r(0, 0, 0, 0);
    CPDF_MeshReader reader(GetStream(), GetShadingType(), GetMeshEncoding());
    CPDF_MeshElement element;
    element.Resize(0, 0, 0, 0);
    bool first = true;
    while (reader.ReadVertexRecord(element)) {
        for (int i = 0; i < element.NumPoints(); ++i) {
            const GRPH_Point& p = element.GetPoint(i);
            if (first) {
                r = GRPH_Rect(p.x, p.y, p.x, p.y);
                first = false;
            }
            r.IncludePoint(p.x, p.y);
        }
    }
    return r;
}

bool CPDF_MeshShading::CheckStream(const GLOB_Object& obj, std::string& message) {
    CPDF_ValidationStream vs(&message);
    if (obj.GetType() != GLOB_TypeStream) {
        vs << "Expected Mesh shading to be a Stream, found " << GLOB_Object::TypeName(obj.GetType());
        return false;
    }
    std::string reason;
    if (!CPDF_MeshEncoding::Validate(obj, reason)) vs << "Mesh shading has invalid encoding parameters: " << reason;
    return vs.IsEmpty();
}

bool CPDF_MeshShading::CheckMesh(const GLOB_Object& obj, int type, std::string& message) {
    CPDF_ValidationStream vs(&message);
    std::string reason;
    if (!ValidateCommonEntries(obj, type, reason) || !CheckStream(obj, reason)) {
        vs << reason;
        return false;
    }
    if (type == 5) {
        GLOB_Object v;
        if (!obj.Lookup("VerticesPerRow", v))
            vs << "GouraudLattice shading missing VerticesPerRow";
        else if (v.GetType() != GLOB_TypeInteger)
            vs << "GouraudLattice shading VerticesPerRow should be an Integer, found: "
               << GLOB_Object::TypeName(v.GetType());
        else if (v.GetInteger() < 2)
            vs << "GouraudLattice shading must have at least 2 vertices per row, " << "found " << v.GetInteger();
    }
    return vs.IsEmpty();
}

// --- the four mesh types ---------------------------------------------------

CPDF_GouraudShading::CPDF_GouraudShading(GLOB_Doc& doc, const CPDF_ColorSpace& cs,
                                         const CPDF_MeshEncoding& encoding, const GLOB_StreamData& data,
                                         const GLOB_Object& dict, const GLOB_Object& function)
    : CPDF_MeshShading(doc, cs, encoding, data, dict, function) {
    PutType(m_object, 4);
}
CPDF_GouraudShading::CPDF_GouraudShading(const CPDF_ColorSpace& cs, const CPDF_MeshEncoding& encoding,
                                         const GLOB_Object& stream)
    : CPDF_MeshShading(cs, encoding, stream) {
    PutType(m_object, 4);
}
CPDF_GouraudShading::CPDF_GouraudShading(const GLOB_Object& obj) : CPDF_MeshShading(GLOB_Object(), NoAttach{}) {
    Attach(obj);
}

CPDF_GouraudLatticeShading::CPDF_GouraudLatticeShading(GLOB_Doc& doc, const CPDF_ColorSpace& cs,
                                                       const CPDF_MeshEncoding& encoding,
                                                       const GLOB_StreamData& data, const GLOB_Object& dict,
                                                       const GLOB_Object& function)
    : CPDF_MeshShading(doc, cs, encoding, data, dict, function) {
    PutType(m_object, 5);
    SetVerticesPerRow(encoding.GetVerticesPerRow());
}
CPDF_GouraudLatticeShading::CPDF_GouraudLatticeShading(const CPDF_ColorSpace& cs, const CPDF_MeshEncoding& encoding,
                                                       int verticesPerRow, const GLOB_Object& stream)
    : CPDF_MeshShading(cs, encoding, stream) {
    PutType(m_object, 5);
    SetVerticesPerRow(verticesPerRow);
}
CPDF_GouraudLatticeShading::CPDF_GouraudLatticeShading(const GLOB_Object& obj)
    : CPDF_MeshShading(GLOB_Object(), NoAttach{}) {
    Attach(obj);
}

CPDF_CoonsPatchShading::CPDF_CoonsPatchShading(GLOB_Doc& doc, const CPDF_ColorSpace& cs,
                                               const CPDF_MeshEncoding& encoding, const GLOB_StreamData& data,
                                               const GLOB_Object& dict, const GLOB_Object& function)
    : CPDF_MeshShading(doc, cs, encoding, data, dict, function) {
    PutType(m_object, 6);
}
CPDF_CoonsPatchShading::CPDF_CoonsPatchShading(const CPDF_ColorSpace& cs, const CPDF_MeshEncoding& encoding,
                                               const GLOB_Object& stream)
    : CPDF_MeshShading(cs, encoding, stream) {
    PutType(m_object, 6);
}
CPDF_CoonsPatchShading::CPDF_CoonsPatchShading(const GLOB_Object& obj) : CPDF_MeshShading(GLOB_Object(), NoAttach{}) {
    Attach(obj);
}

void CPDF_CoonsPatchShading::ComputeInteriorPoints(const GRPH_Point* q, GRPH_Point* out) {
    const double k = 0.1111111111111111;
    // Per corner c: its two neighbours on the boundary, the two neighbouring
    // corners, the points next to those corners on the far edges, and the
    // opposite corner.
    static const int rows[4][8] = {
        {0, 1, 11, 3, 9, 4, 8, 6},
        {3, 2, 4, 0, 6, 7, 11, 9},
        {6, 5, 7, 3, 9, 2, 10, 0},
        {9, 8, 10, 0, 6, 1, 5, 3},
    };
    for (int i = 0; i < 4; ++i) {
        const int* r = rows[i];
        double x = -4 * q[r[0]].x + 6 * (q[r[1]].x + q[r[2]].x) - 2 * (q[r[3]].x + q[r[4]].x) +
                   3 * (q[r[5]].x + q[r[6]].x) - q[r[7]].x;
        double y = -4 * q[r[0]].y + 6 * (q[r[1]].y + q[r[2]].y) - 2 * (q[r[3]].y + q[r[4]].y) +
                   3 * (q[r[5]].y + q[r[6]].y) - q[r[7]].y;
        out[i] = GRPH_Point(x * k, y * k);
    }
}

GRPH_Rect CPDF_CoonsPatchShading::ComputeBounds() const {
    GRPH_Rect r(0, 0, 0, 0);
    CPDF_MeshReader reader(GetStream(), GetShadingType(), GetMeshEncoding());
    CPDF_MeshElement element;
    GRPH_Point boundary[12];
    GRPH_Point interior[4];
    bool first = true;
    while (reader.ReadMesh(element)) {
        for (int i = 0; i < 12; ++i) boundary[i] = element.GetPoint(i);
        if (first) {
            r = GRPH_Rect(boundary[0].x, boundary[0].y, boundary[0].x, boundary[0].y);
            first = false;
        }
        for (const GRPH_Point& p : boundary) r.IncludePoint(p.x, p.y);
        ComputeInteriorPoints(boundary, interior);
        for (const GRPH_Point& p : interior) r.IncludePoint(p.x, p.y);
    }
    return r;
}

CPDF_TensorPatchShading::CPDF_TensorPatchShading(GLOB_Doc& doc, const CPDF_ColorSpace& cs,
                                                 const CPDF_MeshEncoding& encoding, const GLOB_StreamData& data,
                                                 const GLOB_Object& dict, const GLOB_Object& function)
    : CPDF_MeshShading(doc, cs, encoding, data, dict, function) {
    PutType(m_object, 7);
}
CPDF_TensorPatchShading::CPDF_TensorPatchShading(const CPDF_ColorSpace& cs, const CPDF_MeshEncoding& encoding,
                                                 const GLOB_Object& stream)
    : CPDF_MeshShading(cs, encoding, stream) {
    PutType(m_object, 7);
}
CPDF_TensorPatchShading::CPDF_TensorPatchShading(const GLOB_Object& obj)
    : CPDF_MeshShading(GLOB_Object(), NoAttach{}) {
    Attach(obj);
}
