/*
 * Marks mesh shadings as type 6 and works out the area they cover. Two constructors write the type
 * number after the base class has set up the object, while the third attaches to an object that
 * already exists. For the bounds, patches are read one at a time from the mesh stream, and each
 * adds its twelve boundary points and four derived interior ones to the rectangle.
 */
#include "CPDF/CPDF_CoonsPatchShading.h"

#include "CPDF/CPDF_MeshReader.h"

CPDF_CoonsPatchShading::CPDF_CoonsPatchShading(GLOB_Doc& doc, const CPDF_ColorSpace& cs,
                                               const CPDF_MeshEncoding& encoding, const GLOB_StreamData& data,
                                               const GLOB_Object& dict, const GLOB_Object& function)
    : CPDF_MeshShading(doc, cs, encoding, data, dict, function) {
    PutShadingType(m_object, 6);
}
CPDF_CoonsPatchShading::CPDF_CoonsPatchShading(const CPDF_ColorSpace& cs, const CPDF_MeshEncoding& encoding,
                                               const GLOB_Object& stream)
    : CPDF_MeshShading(cs, encoding, stream) {
    PutShadingType(m_object, 6);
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
    // The weights add up to 9 (-4 + 12 - 4 + 6 - 1), so the factor 1/9 makes each result a
    // weighted mean that moves with the patch. On a square with corners q0 (0,0), q3 (0,3), q6
    // (3,3), q9 (3,0) and evenly spaced points between them, row 0 gives x = (6 - 6 + 12 - 3) / 9
    // = 1 and likewise y = 1.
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
        // The rectangle starts at the first point read, since growing the initial zero rectangle
        // would pull the origin into the bounds. A mesh without patches returns that zero
        // rectangle.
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
