// Renders every page of a PDF at 150 dpi through page rendering (the host's
// draw entry over poppler, into a bitmap section) and, in the same run, with
// poppler's page renderer directly; prints both times and their ratio.
//
//   prnd_render [file.pdf] [dpi] [rounds]
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "HOST/HOST_AcroSupport.h"
#include "HOST/HOST_Draw.h"
#include "HOST/HOST_FileTables.h"
#include "HOST/HOST_PDModel.h"
#include "PRND/PRND_Utils.h"

namespace {

struct PageGeometry {
    double x0, y0, x1, y1;  // crop box
    int rotate;             // 0, 90, 180, 270
    int width, height;      // pixels
};

// The page-to-pixel matrix that shows the crop box upright as a viewer does.
GRPH_Matrix ViewMatrix(const PageGeometry& g, double s) {
    switch (g.rotate) {
        case 90: return GRPH_Matrix(0, s, s, 0, -s * g.y0, -s * g.x0);
        case 180: return GRPH_Matrix(-s, 0, 0, s, s * g.x1, -s * g.y0);
        case 270: return GRPH_Matrix(0, -s, -s, 0, s * g.y1, s * g.x1);
        default: return GRPH_Matrix(s, 0, 0, -s, -s * g.x0, s * g.y1);
    }
}

double Now() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv) {
    std::string path = argc > 1 ? argv[1] : "/usr/share/doc/libtasn1-doc/libtasn1.pdf";
    double dpi = argc > 2 ? std::atof(argv[2]) : 150.0;
    int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
    const double s = dpi / 72.0;

    std::unique_ptr<poppler::document> direct(poppler::document::load_from_file(path));
    if (!direct) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        return 1;
    }
    const int pages = direct->pages();
    std::vector<PageGeometry> geometry;
    for (int i = 0; i < pages; ++i) {
        std::unique_ptr<poppler::page> p(direct->create_page(i));
        poppler::rectf r = p->page_rect(poppler::crop_box);
        PageGeometry g{r.left(), r.top(), r.right(), r.bottom(), 0, 0, 0};
        // page_rect gives the box in page space; the orientation gives /Rotate.
        switch (p->orientation()) {
            case poppler::page::landscape: g.rotate = 90; break;
            case poppler::page::upside_down: g.rotate = 180; break;
            case poppler::page::seascape: g.rotate = 270; break;
            default: g.rotate = 0;
        }
        double w = (g.x1 - g.x0) * s, h = (g.y1 - g.y0) * s;
        if (g.rotate == 90 || g.rotate == 270) std::swap(w, h);
        g.width = static_cast<int>(std::ceil(w - 0.01));
        g.height = static_cast<int>(std::ceil(h - 0.01));
        geometry.push_back(g);
    }

    HOST_Draw::InstallDrawEntry();
    ASPathName pathName = HOST_FileTables::NewPath(path);
    PDDoc doc = HOST_PDModel::PDDocOpenEx(pathName, 0, nullptr, nullptr, 1);
    HOST_AcroSupport::ASFileSysReleasePath(0, pathName);

    PRND_Image image;
    image.Create(1, 1, 32);
    poppler::page_renderer renderer;
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    renderer.set_image_format(poppler::image::format_argb32);

    double bestOurs = 1e300, bestDirect = 1e300, first = 0;
    for (int round = 0; round < rounds; ++round) {
        double t0 = Now();
        for (int i = 0; i < pages; ++i) {
            const PageGeometry& g = geometry[static_cast<std::size_t>(i)];
            image.Resize(static_cast<std::uint32_t>(g.width), static_cast<std::uint32_t>(g.height), false);
            PRND_PDDrawParams params;
            params.SetMatrix(ViewMatrix(g, s));
            params.SetUpdateRect(GRPH_Rect(g.x0, g.y0, g.x1, g.y1));
            PRND_Utils::RenderPage(doc, i, params, image, false);
        }
        double t1 = Now();
        for (int i = 0; i < pages; ++i) {
            const PageGeometry& g = geometry[static_cast<std::size_t>(i)];
            std::unique_ptr<poppler::page> p(direct->create_page(i));
            poppler::image img = renderer.render_page(p.get(), dpi, dpi, 0, 0, g.width, g.height);
            if (!img.is_valid()) std::fprintf(stderr, "page %d not rendered\n", i + 1);
        }
        double t2 = Now();
        if (round == 0) first = t1 - t0;
        bestOurs = std::min(bestOurs, t1 - t0);
        bestDirect = std::min(bestDirect, t2 - t1);
    }
    HOST_PDModel::PDDocClose(doc);

    std::printf("file %s, %d pages at %.0f dpi, best of %d rounds\n", path.c_str(), pages, dpi, rounds);
    std::printf("page rendering (host over poppler): %.1f ms (%.2f ms/page; first round with the document copy %.1f ms)\n",
                bestOurs, bestOurs / pages, first);
    std::printf("poppler page renderer directly:     %.1f ms (%.2f ms/page)\n", bestDirect, bestDirect / pages);
    std::printf("ratio: %.3f\n", bestOurs / bestDirect);
    return 0;
}
