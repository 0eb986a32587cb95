/*
 * Keeps a mesh shading's settings in its stream dictionary and reads its geometry from the
 * stream's packed data. Construction stores the colour space and the encoding entries;
 * ComputeBounds later rebuilds the encoding from those entries and hands it to a CPDF_MeshReader.
 * The encoding is not cached, so rewriting its entries changes how the same data bits are decoded.
 * The static checks work on a plain object and report through a message, with an empty report
 * meaning success.
 */
#include "CPDF/CPDF_MeshShading.h"

#include "CPDF/CPDF_MeshReader.h"
#include "CPDF/CPDF_ValidationStream.h"
#include "GLIB/GLIB_Exception.h"

namespace {

// Runs in the initialiser list because the base constructor needs the finished stream. A null
// function leaves the key out altogether, so the packed colour data then stands for colour
// components, not a function input.
GLOB_Object NewMeshStream(GLOB_Doc& doc, const CPDF_ColorSpace& cs, const GLOB_StreamData& data,
                          const GLOB_Object& dict, const GLOB_Object& function) {
    GLOB_Object s = doc.NewStream(data, dict);
    s.PutKey("ColorSpace", cs.GetObject(&doc));
    if (function.GetType() != GLOB_TypeNull) s.PutKey("Function", doc.Copy(function, 1));
    return s;
}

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
    // Attaching in the body, once the base is built, means that a virtual call made from here
    // reaches this class's overrides, though not those of a further derived class.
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
    // The flag width goes through the virtual setter so that a derived class can change how it is
    // stored; passing false below keeps WriteEncoding from writing it past that override.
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
            // The first point replaces the zero rectangle, or the origin would be counted in:
            // points (10,10) and (20,30) give 10,10,20,30. Without any record the zero rectangle
            // is returned.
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
    // The short circuit leaves the first failing check's reason, and the lattice lookup below runs
    // only on an object known to be a stream.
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

void CPDF_MeshShading::PutShadingType(GLOB_Object& stream, int type) {
    stream.PutKey("ShadingType", stream.GetDoc().NewInteger(type, false));
}
