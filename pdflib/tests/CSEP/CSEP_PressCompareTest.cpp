// Composite pages made by other programs (Ghostscript from PostScript, pdfTeX,
// cairo, and a hand-written file with soft masks) are separated into ink
// pages; poppler renders each ink page in gray at 150 dpi and the pixels are
// compared with Ghostscript's own separation of the same page (tiffsep,
// recorded in tests/data/csep/ref by make_references.sh). Per ink the mean
// absolute difference stays within 2 % of full scale and no patch larger
// than 0.5 % of the page differs by more than 25 %. Every separated
// document passes qpdf's check.
#include <gtest/gtest.h>
#include <zlib.h>

#include <poppler-document.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../COSF/COSF_TestSupport.h"
#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_PDFL_Impl.h"
#include "CPDF/CPDF_Page.h"
#include "CSEP/CSEP_PDFSeparator.h"
#include "CSEP/CSEP_SepJob.h"
#include "GLIB/GLIB_Exception.h"

namespace {

std::string Data(const std::string& name) { return std::string(VORN_TEST_DATA) + "/csep/" + name; }

struct Gray {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;  // 0 = full ink, 255 = none
};

// A gzip-packed binary PGM; empty when the file is missing.
Gray ReadPgm(const std::string& path) {
    Gray g;
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) return g;
    std::string bytes;
    char buf[65536];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0) bytes.append(buf, static_cast<size_t>(n));
    gzclose(f);
    std::istringstream in(bytes);
    std::string magic;
    int maxval = 0;
    in >> magic >> g.width >> g.height >> maxval;
    in.get();
    if (magic != "P5" || maxval != 255) return Gray();
    size_t offset = static_cast<size_t>(in.tellg());
    g.pixels.assign(bytes.begin() + static_cast<long>(offset), bytes.end());
    if (g.pixels.size() != static_cast<size_t>(g.width) * static_cast<size_t>(g.height)) return Gray();
    return g;
}

// Every page of the file in gray at 150 dpi, without antialiasing (as
// Ghostscript draws by default).
std::vector<Gray> Render(const std::string& path) {
    std::vector<Gray> out;
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(path));
    if (!doc) return out;
    poppler::page_renderer renderer;
    renderer.set_render_hints(0);
    for (int i = 0; i < doc->pages(); ++i) {
        std::unique_ptr<poppler::page> page(doc->create_page(i));
        poppler::image img = renderer.render_page(page.get(), 150, 150);
        Gray g;
        g.width = img.width();
        g.height = img.height();
        const auto* data = reinterpret_cast<const unsigned char*>(img.const_data());
        for (int y = 0; y < g.height; ++y) {
            const unsigned char* row = data + static_cast<long>(y) * img.bytes_per_row();
            for (int x = 0; x < g.width; ++x) {
                const unsigned char* p = row + 4 * x;  // B G R A
                g.pixels.push_back(static_cast<unsigned char>((p[0] + p[1] + p[2]) / 3));
            }
        }
        out.push_back(std::move(g));
    }
    return out;
}

struct Difference {
    double mean = 1.0;     // mean absolute difference, share of full scale
    double largest = 1.0;  // largest patch differing by more than 25 %, share of the page
};

// A pixel differs when no pixel within one pixel of it in the other image
// comes within 25 %: the two rasterisers place edges up to a pixel apart.
Difference Compare(const Gray& a, const Gray& b) {
    Difference d;
    if (a.width != b.width || a.height != b.height || a.pixels.empty()) return d;
    const int w = a.width, h = a.height;
    const int limit = 64;
    auto idx = [w](int x, int y) { return static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x); };
    auto at = [&idx](const Gray& g, int x, int y) { return int(g.pixels[idx(x, y)]); };
    auto near = [&](const Gray& g, const Gray& other, int x, int y) {
        int v = at(other, x, y);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                int xx = x + dx, yy = y + dy;
                if (xx >= 0 && yy >= 0 && xx < w && yy < h && std::abs(at(g, xx, yy) - v) <= limit) return true;
            }
        return false;
    };
    double sum = 0;
    std::vector<unsigned char> bad(a.pixels.size(), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int diff = std::abs(at(a, x, y) - at(b, x, y));
            sum += diff;
            if (diff > limit && !(near(a, b, x, y) && near(b, a, x, y))) bad[idx(x, y)] = 1;
        }
    d.mean = sum / (255.0 * w * h);
    size_t largest = 0;
    std::vector<size_t> work;
    for (size_t start = 0; start < bad.size(); ++start) {
        if (bad[start] != 1) continue;
        size_t count = 0;
        bad[start] = 2;
        work.push_back(start);
        while (!work.empty()) {
            size_t p = work.back();
            work.pop_back();
            ++count;
            int x = static_cast<int>(p % static_cast<size_t>(w)), y = static_cast<int>(p / static_cast<size_t>(w));
            const int nx[4] = {x - 1, x + 1, x, x}, ny[4] = {y, y, y - 1, y + 1};
            for (int k = 0; k < 4; ++k) {
                if (nx[k] < 0 || ny[k] < 0 || nx[k] >= w || ny[k] >= h) continue;
                size_t q = idx(nx[k], ny[k]);
                if (bad[q] == 1) {
                    bad[q] = 2;
                    work.push_back(q);
                }
            }
        }
        largest = std::max(largest, count);
    }
    d.largest = double(largest) / (double(w) * h);
    return d;
}

// Inks outside the limits, with the reason. Their ink pages are held to
// what poppler's own drawing of the composite page gives against the
// reference (the page paints that ink alone, in gray), with a small margin.
struct KnownDifference {
    const char* file;
    int page;
    const char* ink;
    const char* reason;
};
const KnownDifference kKnown[] = {
    {"tex_page", 1, "Black",
     "small text at 150 dpi: Ghostscript draws glyphs bolder and up to two pixels apart from poppler"},
};

const KnownDifference* Known(const std::string& file, int page, const std::string& ink) {
    for (const auto& k : kKnown)
        if (file == k.file && page == k.page && ink == k.ink) return &k;
    return nullptr;
}

// The inks Ghostscript separated the page into.
std::vector<std::string> ReferenceInks(const std::string& file, size_t page) {
    std::vector<std::string> inks;
    std::string prefix = file + "-" + std::to_string(page) + "-", suffix = ".pgm.gz";
    for (const auto& entry : std::filesystem::directory_iterator(Data("ref"))) {
        std::string name = entry.path().filename().string();
        if (name.size() > prefix.size() + suffix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            inks.push_back(name.substr(prefix.size(), name.size() - prefix.size() - suffix.size()));
    }
    return inks;
}

class CSEP_PressCompare : public COSF_Test {};

TEST_F(CSEP_PressCompare, InkPagesMatchGhostscriptSeparations) {
    const char* files[] = {"vector", "images", "shadings", "structure", "smask", "tex_page", "cairo_page"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        CPDF_Doc source;
        CPDF_PDFL_NewDoc(source);
        source.Open(COSF_Spec(Data(std::string(file) + ".pdf")), 0, "");
        CPDF_Doc output;
        CPDF_PDFL_NewDoc(output);
        output.NewDocument();
        // Per source page its inks, in the order of the ink pages.
        std::vector<std::vector<std::string>> inksOfPage;
        int next = 0;
        for (unsigned p = 0; p < source.GetPageCount(); ++p) {
            CPDF_Page page = source.GetPage(p);
            CSEP_SepJob job;
            job.SetDocumentAndInks(output, CSEP_PDFSeparator::PageSpotColorants(page));
            CSEP_PDFSeparator separator;
            separator.SetJob(job);
            std::vector<CPDF_Page> inkPages;
            std::string message;
            int code = 0;
            try {
                separator.Separate(page, next, inkPages);
            } catch (const GLIB_Exception& e) {
                code = static_cast<int>(e.GetCode());
                message = e.GetDeveloperMessageNarrow();
            }
            ASSERT_EQ(code, 0) << "page " << p + 1 << ": " << message;
            EXPECT_TRUE(job.Warnings().empty()) << "page " << p + 1 << ": " << job.Warnings().front();
            next += static_cast<int>(inkPages.size());
            inksOfPage.push_back(job.InkNames());
        }
        std::string target = m_folder.File(std::string(file) + "_separated.pdf");
        output.SaveAs(COSF_Spec(target), 7);
        output.Close();
        source.Close();

        std::string said;
        EXPECT_EQ(COSF_QpdfCheck(target, said), 0) << said;
        std::vector<Gray> rendered = Render(target);
        std::vector<Gray> composite = Render(Data(std::string(file) + ".pdf"));
        ASSERT_EQ(rendered.size(), static_cast<size_t>(next));
        size_t index = 0;
        for (size_t p = 0; p < inksOfPage.size(); ++p) {
            for (const auto& ink : ReferenceInks(file, p + 1))
                EXPECT_NE(std::find(inksOfPage[p].begin(), inksOfPage[p].end(), ink), inksOfPage[p].end())
                    << "page " << p + 1 << ": no ink page for " << ink;
            for (const auto& ink : inksOfPage[p]) {
                const Gray& ours = rendered[index++];
                Gray reference = ReadPgm(Data("ref/" + std::string(file) + "-" + std::to_string(p + 1) + "-" + ink + ".pgm.gz"));
                if (reference.pixels.empty()) {
                    // Ghostscript made no page for the ink: it holds nothing.
                    reference = ours;
                    std::fill(reference.pixels.begin(), reference.pixels.end(), 255);
                }
                Difference d = Compare(ours, reference);
                std::printf("%-10s page %zu %-8s mean %.4f largest patch %.4f\n", file, p + 1, ink.c_str(), d.mean,
                            d.largest);
                Difference limit{0.02, 0.005};
                if (const KnownDifference* known = Known(file, static_cast<int>(p + 1), ink)) {
                    Difference own = Compare(composite.at(p), reference);
                    std::printf("    known: %s; poppler's drawing of the page: mean %.4f largest patch %.4f\n",
                                known->reason, own.mean, own.largest);
                    limit = {own.mean + 0.002, std::max(own.largest, 0.005)};
                }
                EXPECT_LE(d.mean, limit.mean) << "page " << p + 1 << " ink " << ink;
                EXPECT_LE(d.largest, limit.largest) << "page " << p + 1 << " ink " << ink;
            }
        }
    }
}

}  // namespace
