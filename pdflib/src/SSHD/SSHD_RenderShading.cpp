/*
 * Paints a PDF shading through a REND_Graphics and returns the Decode array that goes with the
 * painted samples. SSHD_RenderShading picks a renderer by shading type. Each renderer sets up a
 * colour map and hands it to the graphics with the geometry. Function-based, axial and radial
 * shadings tabulate their function and get the Decode array from scaling that table, which must
 * happen before the fill reads the map. The mesh renderers read their stream element by element
 * and return a default array.
 */
#include "SSHD/SSHD_RenderShading.h"

#include <vector>

#include "CPDF/CPDF_Function.h"
#include "CPDF/CPDF_MeshElement.h"
#include "CPDF/CPDF_MeshReader.h"
#include "GLIB/GLIB_Trace.h"
#include "REND/REND_FunctionBasedColorMap.h"
#include "REND/REND_Patch.h"
#include "SSHD/iSSHD_MeshColors.h"

namespace {

// The map's Decode array: [0 1] per output at full range, else the map is
// stretched per component and the extremes returned.
template <class Map>
CPDF_DecodeArray Scale(Map& map, bool fullRange, int outputs) {
    // This branch makes one pair per component of the map itself and ignores outputs, so callers
    // may pass 0 for it.
    if (!fullRange) return map.NormalizeToBits(8);
    map.ScaleToBits(8);
    CPDF_DecodeArray decode;
    decode.Resize(outputs);
    return decode;
}

// One default pair for each component of the shading's colour space. The mesh renderers return
// this because they do not stretch their colours.
CPDF_DecodeArray DefaultDecode(const CPDF_MeshShading& shading) {
    CPDF_DecodeArray decode;
    decode.Resize(shading.GetColorSpace().NumComponents());
    return decode;
}

}  // namespace

CPDF_DecodeArray SSHD_RenderShading(REND_Graphics& graphics, const CPDF_Shading& shading, bool fullRange) {
    int type = shading.GetShadingType();
    switch (type) {
        case 1: return SSHD_RenderFunctionBased(graphics, shading.GetFunctionBasedShading(), fullRange);
        case 2: return SSHD_RenderAxial(graphics, shading.GetAxialShading(), fullRange);
        case 3: return SSHD_RenderRadial(graphics, shading.GetRadialShading(), fullRange);
        // Types 4 and 5 differ only in how the stream is laid out, which CPDF_MeshReader handles
        // from the type it is given; both yield triangles.
        case 4:
        case 5: return SSHD_RenderGouraud(graphics, shading.GetMeshShading(), fullRange);
        case 6:
        case 7: return SSHD_RenderPatches(graphics, shading.GetMeshShading(), fullRange);
        default: break;
    }
    // No return follows, so the code relies on GLIB_FATAL not coming back.
    GLIB_FATAL("Unknown shading type encountered: " << type);
}

CPDF_DecodeArray SSHD_RenderFunctionBased(REND_Graphics& graphics, const CPDF_FunctionBasedShading& shading,
                                          bool fullRange) {
    CPDF_Function function(shading.GetFunction());
    GRPH_Rect domain = shading.GetDomain();
    GRPH_Matrix matrix = shading.GetMatrix();
    REND_FunctionBasedColorMap map;
    // The map and the fill below get the same domain and must agree on it.
    map.Init(function, domain);
    CPDF_DecodeArray decode = Scale(map, fullRange, function.GetNumOutputs());
    graphics.FillFunctionDomain(map, domain, matrix);
    return decode;
}

CPDF_DecodeArray SSHD_RenderAxial(REND_Graphics& graphics, const CPDF_AxialShading& shading, bool fullRange) {
    GLOB_Object function = shading.GetFunction();
    CPDF_AxialShading::Domain domain = shading.GetDomain();
    CPDF_ShadingExtend extend = shading.GetExtend();
    REND_SampledColorMap map;
    // The map takes a fraction of this interval: 0 stands for domain.first and 1 for
    // domain.second.
    map.Init(function, domain.first, domain.second);
    // The output count is needed only at full range, so the function is not built a second time
    // just to be ignored.
    CPDF_DecodeArray decode = Scale(map, fullRange, fullRange ? CPDF_Function(function).GetNumOutputs() : 0);
    graphics.FillAxial(shading.GetStartPoint(), shading.GetEndPoint(), map, extend.start, extend.end);
    return decode;
}

// Follows the same steps as the axial case; only the geometry given to the graphics differs, two
// circles in place of two points.
CPDF_DecodeArray SSHD_RenderRadial(REND_Graphics& graphics, const CPDF_RadialShading& shading, bool fullRange) {
    GLOB_Object function = shading.GetFunction();
    CPDF_RadialShading::Domain domain = shading.GetDomain();
    CPDF_ShadingExtend extend = shading.GetExtend();
    REND_SampledColorMap map;
    map.Init(function, domain.first, domain.second);
    CPDF_DecodeArray decode = Scale(map, fullRange, fullRange ? CPDF_Function(function).GetNumOutputs() : 0);
    graphics.FillRadial(shading.GetStartCenter(), shading.GetStartRadius(), shading.GetEndCenter(),
                        shading.GetEndRadius(), map, extend.start, extend.end);
    return decode;
}

// Returns the address of one of the two maps passed in, so the caller must keep both alive while
// it uses the result. With a function each vertex carries one parameter for the sampled map;
// without one it carries the colour components themselves.
REND_ColorMap* SSHD_ChooseMeshColorMap(const CPDF_MeshShading& shading, REND_TrivialColorMap& trivial,
                                       REND_SampledColorMap& sampled) {
    GLOB_Object function;
    if (shading.GetFunction(&function)) {
        CPDF_DecodeArray ranges = shading.GetMeshEncoding().GetDecodeRanges();
        // Pairs 0 and 1 are the ranges of x and y, so pair 2 is that of the function's parameter.
        // Ranges of 0 100, 0 100, 2 6 make the table run from 2 to 6; without a third pair it runs
        // from 0 to 1.
        double t0 = ranges.NumPairs() > 2 ? ranges.GetMin(2) : 0.0;
        double t1 = ranges.NumPairs() > 2 ? ranges.GetMax(2) : 1.0;
        sampled.Init(function, t0, t1);
        sampled.ScaleToBits(8);
        return &sampled;
    }
    trivial.SetNumComponents(shading.GetColorSpace().NumComponents());
    return &trivial;
}

// The full-range flag is left unnamed because it has no effect on meshes.
CPDF_DecodeArray SSHD_RenderGouraud(REND_Graphics& graphics, const CPDF_MeshShading& shading, bool) {
    REND_TrivialColorMap trivial;
    REND_SampledColorMap sampled;
    REND_ColorMap* map = SSHD_ChooseMeshColorMap(shading, trivial, sampled);
    // The comparison tells the colour preparation which map was chosen, so this must come after
    // the choice.
    iSSHD_MeshColors colors(shading, map == &trivial);
    CPDF_MeshReader reader(shading.GetStream(), shading.GetShadingType(), shading.GetMeshEncoding());
    CPDF_MeshElement triangle;
    while (reader.ReadMesh(triangle)) {
        GRPH_Point points[3];
        CPDF_Color vertexColors[3] = {CPDF_Color(0), CPDF_Color(0), CPDF_Color(0)};
        for (int k = 0; k < 3; ++k) {
            points[k] = triangle.GetPoint(k);
            // Vertex colours go through the preparation before the fill; the raw stream values are
            // not handed to the graphics.
            vertexColors[k] = colors.Prepare(triangle.GetColor(k));
        }
        graphics.FillTriangle(points, vertexColors, *map);
    }
    return DefaultDecode(shading);
}

CPDF_DecodeArray SSHD_RenderPatches(REND_Graphics& graphics, const CPDF_MeshShading& shading, bool) {
    REND_TrivialColorMap trivial;
    REND_SampledColorMap sampled;
    REND_ColorMap* map = SSHD_ChooseMeshColorMap(shading, trivial, sampled);
    iSSHD_MeshColors colors(shading, map == &trivial);
    int type = shading.GetShadingType();
    CPDF_MeshReader reader(shading.GetStream(), type, shading.GetMeshEncoding());
    CPDF_MeshElement element;
    // Made once and reused: all four entries are overwritten for each patch before the fill sees
    // them.
    std::vector<CPDF_Color> corners(4, CPDF_Color(8));
    while (reader.ReadMesh(element)) {
        REND_PatchList patches;
        // The list holds a single patch, added empty and then filled in place through back().
        patches.emplace_back();
        // Room for the 16 control points of a tensor patch; a Coons patch defines 12.
        GRPH_Point points[16];
        CPDF_Color elementColors[4] = {CPDF_Color(0), CPDF_Color(0), CPDF_Color(0), CPDF_Color(0)};
        iSSHD_PatchInStreamOrder(element, points, elementColors);
        for (int k = 0; k < 4; ++k) corners[static_cast<std::size_t>(k)] = colors.Prepare(elementColors[k]);
        // Anything but 6 is taken as a tensor patch; SSHD_RenderShading sends only 6 and 7 here.
        if (type == 6)
            patches.back().FromCoons(points);
        else
            patches.back().FromTensor(points);
        // Each patch is filled before the next one is read, which keeps the painting in stream
        // order.
        graphics.FillPatches(patches, corners, *map);
    }
    return DefaultDecode(shading);
}
