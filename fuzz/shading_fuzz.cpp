// Reads an arbitrary PDF-syntax object as a shading: a dictionary, or a
// dictionary followed by "stream" and the mesh data. The object is validated,
// built through the shading factory, its bounds are computed, the functions
// of the types that have them are evaluated over their domain, and for the
// mesh types the reader walks the whole stream. Every run ends with answers
// or an error exception, never a crash, a hang or a fatal trace.
//
// Seeds (corpus files hold one each):
//   <</ShadingType 2/ColorSpace/DeviceGray/Coords[0 0 100 0]/Function<</FunctionType 2/Domain[0 1]/C0[0]/C1[1]/N 1>>>>
//   <</ShadingType 4/ColorSpace/DeviceGray/BitsPerCoordinate 8/BitsPerComponent 8/BitsPerFlag 8
//     /Decode[0 255 0 255 0 1]>>stream<12 bytes per vertex: flag x y c>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "../pdflib/tests/CPDF/CPDF_TestObjects.h"
#include "CPDF/CPDF_AxialShading.h"
#include "CPDF/CPDF_Function.h"
#include "CPDF/CPDF_FunctionBasedShading.h"
#include "CPDF/CPDF_MeshElement.h"
#include "CPDF/CPDF_MeshReader.h"
#include "CPDF/CPDF_MeshShading.h"
#include "CPDF/CPDF_RadialShading.h"
#include "CPDF/CPDF_Shading.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "FUZZ_Support.h"

namespace {
// Evaluates a Function entry (one function or an array of them) at a few
// points of [t0, t1] (each input takes the same value).
void EvaluateFunctions(const GLOB_Object& fn, double t0, double t1) {
    if (fn.IsNullHandle()) return;
    std::vector<GLOB_Object> list;
    if (fn.GetType() == GLOB_TypeArray) {
        for (int i = 0; i < fn.Length() && i < 8; ++i) list.push_back(fn.GetAt(i));
    } else {
        list.push_back(fn);
    }
    for (const GLOB_Object& o : list) {
        FUZZ_Ask([&] {
            CPDF_Function f(o);
            const int m = f.GetNumInputs(), n = f.GetNumOutputs();
            if (m > 64 || n > 64) return;
            std::vector<double> in(static_cast<size_t>(m > 0 ? m : 1)), out(static_cast<size_t>(n > 0 ? n : 1));
            for (double k : {0.0, 0.5, 1.0}) {
                for (double& x : in) x = t0 + (t1 - t0) * k;
                f.Evaluate(in.data(), out.data(), 1);
            }
        });
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FUZZ_SilenceTraces();
    if (size > 8192) return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
        GLOB_Object obj;
        std::string::size_type cut = text.find("stream");
        if (cut != std::string::npos)
            obj = cpdf_test::Stream(doc, text.substr(0, cut), text.substr(cut + 6));
        else
            obj = cpdf_test::Obj(doc, text);
        std::string message;
        CPDF_Shading::Validate(obj, message);
        FUZZ_Ask([&] { CPDF_Shading::ReadShadingType(obj); });
        CPDF_Shading shading(obj);
        if (shading.IsNull()) return 0;
        FUZZ_Ask([&] { shading.GetBBox(); });
        FUZZ_Ask([&] { shading.GetCore()->ComputeBounds(); });
        FUZZ_Ask([&] { shading.GetColorSpace().NumComponents(); });
        FUZZ_Ask([&] {
            std::ostringstream os;
            shading.Dump(os);
        });
        FUZZ_Ask([&] { (void)(*shading.GetCore() == *CPDF_Shading(obj).GetCore()); });
        switch (shading.GetShadingType()) {
        case CPDF_SHT_FunctionBased:
            FUZZ_Ask([&] {
                CPDF_FunctionBasedShading s = shading.GetFunctionBasedShading();
                GRPH_Rect d = s.GetDomain();
                s.GetMatrix();
                EvaluateFunctions(s.GetFunction(), d.x0, d.x1);
            });
            break;
        case CPDF_SHT_Axial:
            FUZZ_Ask([&] {
                CPDF_AxialShading s = shading.GetAxialShading();
                s.GetStartPoint();
                s.GetEndPoint();
                s.GetExtend();
                auto d = s.GetDomain();
                EvaluateFunctions(s.GetFunction(), d.first, d.second);
            });
            break;
        case CPDF_SHT_Radial:
            FUZZ_Ask([&] {
                CPDF_RadialShading s = shading.GetRadialShading();
                s.GetStartCenter();
                s.GetStartRadius();
                s.GetEndCenter();
                s.GetEndRadius();
                s.GetExtend();
                auto d = s.GetDomain();
                EvaluateFunctions(s.GetFunction(), d.first, d.second);
            });
            break;
        default:
            if (!shading.IsMeshShading()) break;
            FUZZ_Ask([&] {
                CPDF_MeshShading mesh = shading.GetMeshShading();
                CPDF_MeshEncoding enc = mesh.GetMeshEncoding();
                GLOB_Object fn;
                if (mesh.GetFunction(&fn)) EvaluateFunctions(fn, 0, 1);
                CPDF_MeshReader reader(mesh.GetStream(), shading.GetShadingType(), enc);
                CPDF_MeshElement e;
                for (int i = 0; i < 100000 && reader.ReadMesh(e); ++i) {
                }
            });
            FUZZ_Ask([&] {
                CPDF_MeshShading mesh = shading.GetMeshShading();
                CPDF_MeshReader reader(mesh.GetStream(), shading.GetShadingType(), mesh.GetMeshEncoding());
                CPDF_MeshElement e;
                for (int i = 0; i < 100000 && reader.ReadVertexRecord(e); ++i) {
                }
            });
            break;
        }
    } catch (const GLIB_Exception&) {
    }
    return 0;
}
