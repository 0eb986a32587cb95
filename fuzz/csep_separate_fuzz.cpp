// Reads fuzz input as a PDF file through the host (see FUZZ_HostDoc.h) and
// separates its first pages into ink pages as the ink compare does: the
// page's spot inks join the process inks, every page becomes one DeviceGray
// page per ink in a new document, and the separated contents and resources
// are read back (separated image samples, meshes and functions are made as
// they are read). Every run ends with ink pages or an error exception, never
// a crash, a hang or a fatal trace.
//
// Seeds: the composite pages of the separation tests (Ghostscript, cairo and
// hand-made files) and small hostile pages (a form that draws itself, a
// Type 3 font whose glyph paints its own colour, absurd image sizes); see
// fuzz/seeds/make_csep_seeds.py.
#include <cstdint>
#include <string>
#include <vector>

#include "CPDF/CPDF_Memory_Impl.h"
#include "CPDF/CPDF_Page.h"
#include "CSEP/CSEP_PDFSeparator.h"
#include "CSEP/CSEP_SepJob.h"
#include "FUZZ_HostDoc.h"
#include "FUZZ_Stream.h"

namespace {

// Pages separated, spot inks taken per page, and bytes read per stream.
constexpr unsigned kPages = 2;
constexpr size_t kSpotInks = 8;
constexpr size_t kReadLimit = 1 << 20;

// Reads the streams of the object and of what it holds, a few levels deep.
void ReadAll(const GLOB_Object& object, int depth) {
    if (depth > 6) return;
    int type = object.GetType();
    if (type == GLOB_TypeStream) FUZZ_Ask([&] { FUZZ_ReadStream(object.GetStreamData(), kReadLimit); });
    if (type == GLOB_TypeDict || type == GLOB_TypeStream) {
        GLOB_KeyValueList entries;
        object.GetKeyValues(entries);
        for (const auto& kv : entries)
            if (kv.first != "Parent" && kv.first != "SeparationInfo") ReadAll(kv.second, depth + 1);
    } else if (type == GLOB_TypeArray) {
        for (int i = 0; i < object.Length() && i < 64; ++i) ReadAll(object.GetAt(i), depth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CPDF_Doc doc;
    if (!FUZZ_HostDoc::Get().Open(data, size, doc)) return 0;
    FUZZ_Ask([&] {
        unsigned count = doc.GetPageCount();
        CPDF_Doc output = CPDF_Memory_Impl::NewDocument();
        for (unsigned p = 0; p < count && p < kPages; ++p) {
            FUZZ_Ask([&] {
                CPDF_Page page = doc.GetPage(p);
                std::vector<std::string> spots = CSEP_PDFSeparator::PageSpotColorants(page);
                if (spots.size() > kSpotInks) spots.resize(kSpotInks);
                CSEP_SepJob job;
                job.SetDocumentAndInks(output, spots);
                job.SetStreamEncoding(size % 2 ? 0 : 1);
                job.SetUseTempFiles(size % 3 == 0 ? 1 : 0);
                CSEP_PDFSeparator separator;
                separator.SetJob(job);
                std::vector<CPDF_Page> inks;
                separator.Separate(page, static_cast<int>(output.GetPageCount()), inks);
                for (const auto& ink : inks) {
                    FUZZ_Ask([&] { FUZZ_ReadStream(ink.GetContentStream(), kReadLimit); });
                    ReadAll(ink.GetResources().GetObject(), 0);
                }
            });
        }
    });
    FUZZ_HostDoc::Close(doc);
    return 0;
}
