// A compare by objects as a user runs it: the host program with the
// deliverable, two real documents made by Ghostscript from one PostScript
// source with four edits, the dialog answered by its items, the result kept
// with save-as. The result passes qpdf's check, names its layers, carries
// its report, and rendered with one unique layer shown it paints exactly
// where the two inputs differ. A compare by inks of a real CMYK and spot
// pair masks exactly the tiles where Ghostscript's own separations of the
// two inputs differ.
#include <fcntl.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_ElementParser.h"
#include "CPDF/CPDF_ContentParser.h"
#include "CPDF/CPDF_GraphicsState.h"
#include "CPDF/CPDF_PDFL_Impl.h"
#include "DCMP_TestSupport.h"
#include "GFIL/GFIL_FileSystemPosix.h"
#include "GLOB/GLOB_ObjectType.h"

namespace {

struct HostRun {
    int status = -1;
    std::string out;
    std::string err;
};

// An RGB raster of one page (pdftoppm at 72 dpi without antialiasing).
struct Raster {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    bool Painted(int x, int y) const {
        const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
        return rgb[at] < 250 || rgb[at + 1] < 250 || rgb[at + 2] < 250;
    }
    bool Differs(const Raster& o, int x, int y) const {
        const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
        for (std::size_t c = 0; c < 3; ++c)
            if (std::abs(int(rgb[at + c]) - int(o.rgb[at + c])) > 8) return true;
        return false;
    }
};

class DCMP_HostTest : public DCMP_Fixture {
protected:
    HostRun Host(const std::vector<std::string>& args) {
        const std::string out = Folder() + "/stdout", err = Folder() + "/stderr";
        pid_t pid = ::fork();
        if (pid == 0) {
            ::setenv("XDG_CONFIG_HOME", ConfigFolder().c_str(), 1);
            ::setenv("TMPDIR", TempFolder().c_str(), 1);
            int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(o, 1);
            ::dup2(e, 2);
            std::vector<char*> argv{const_cast<char*>(VORN_PDFHOST)};
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(VORN_PDFHOST, argv.data());
            ::_exit(127);
        }
        HostRun run;
        int status = 0;
        ::waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = DCMP_ReadFile(out);
        run.err = DCMP_ReadFile(err);
        return run;
    }
    static int Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }
    Raster Render(const std::string& pdf) {
        const std::string base = Folder() + "/render";
        Raster r;
        if (Shell("pdftoppm -r 72 -aa no -aaVector no -hide-annotations -singlefile '" + pdf + "' '" + base + "'") != 0) return r;
        std::ifstream in(base + ".ppm", std::ios::binary);
        std::string magic;
        int maxval = 0;
        in >> magic >> r.width >> r.height >> maxval;
        in.get();
        r.rgb.resize(static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height) * 3);
        in.read(reinterpret_cast<char*>(r.rgb.data()), static_cast<std::streamsize>(r.rgb.size()));
        return r;
    }
    // Two files compared from the host program, by objects ("1109") or by
    // inks as well ("1108"), the layers listed and the result kept.
    HostRun Compare(const std::string& a, const std::string& b, const std::string& kind, const std::string& result) {
        return Host({"--strict", "--plugin", VORN_SELMOR, "--open", a, "--open", b, "--answer",
                     "dialog=1100 press " + kind, "--answer", "dialog=1100 press 1114", "--menu",
                     "VORN_Compare:VORN:DCMP_CompareToolMenu", "--list-layers", "--save-as", result});
    }
    // The text of the report note of a page of the result.
    static std::string Report(const std::string& result, unsigned page) {
        CPDF_Doc doc;
        CPDF_PDFL_NewDoc(doc);
        doc.Open(GFIL_CreateFileSpec(result), 0, "");
        GLOB_Object annots = doc.GetPage(page).GetObject().Get("Annots");
        std::string report;
        if (!annots.IsNullHandle() && annots.GetType() == GLOB_TypeArray)
            for (int i = 0; i < annots.Length(); ++i)
                if (annots.GetAt(i).GetName("Subtype", "") == "Stamp") report = annots.GetAt(i).GetString("Contents", "");
        doc.Close();
        return report;
    }
    // A copy of the result in which only the named layers are shown.
    std::string ShowOnly(const std::string& result, const std::vector<std::string>& shown) {
        const std::string copy = Folder() + "/shown.pdf";
        CPDF_Doc doc;
        CPDF_PDFL_NewDoc(doc);
        doc.Open(GFIL_CreateFileSpec(result), 0, "");
        GLOB_Object props = doc.GetRoot().Get("OCProperties");
        GLOB_Object ocgs = props.Get("OCGs");
        GLOB_Object off = doc.NewArray(0, false);
        for (int i = 0; i < ocgs.Length(); ++i)
            if (std::find(shown.begin(), shown.end(), ocgs.GetAt(i).GetString("Name")) == shown.end())
                off.Insert(off.Length(), ocgs.GetAt(i));
        GLOB_Object d = props.Get("D");
        d.PutKey("OFF", off);
        d.PutName("BaseState", "ON");
        doc.SaveAs(GFIL_CreateFileSpec(copy), 5);
        doc.Close();
        return copy;
    }
};

TEST_F(DCMP_HostTest, ARealPairComparedFromTheHostProgram) {
    Start();  // the host binding of the test program, for reading the result
    const std::string a = DCMP_TestData("compare_a.pdf"), b = DCMP_TestData("compare_b.pdf");
    const std::string result = Folder() + "/result.pdf";
    HostRun run = Compare(a, b, "1109", result);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("Unique to compare_a.pdf"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Unique to compare_b.pdf"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Common"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Object Differences"), std::string::npos) << run.out;
    ASSERT_TRUE(std::filesystem::exists(result));
    EXPECT_EQ(Shell("qpdf --check '" + result + "'"), 0);
    EXPECT_EQ(Shell("pdfinfo '" + result + "'"), 0);
    // The host took the temporary result and removed it when it closed it.
    EXPECT_TRUE(TempFiles().empty());

    // The report of the page.
    const std::string report = Report(result, 0);
    EXPECT_EQ(report.rfind("Processing Details\r\n======================================\r\n", 0), 0u) << report;
    EXPECT_NE(report.find("unique object(s) in 'compare_a.pdf'."), std::string::npos) << report;
    EXPECT_NE(report.find("common object(s)."), std::string::npos) << report;

    // Where the inputs differ, and what each unique layer paints alone.
    const Raster ra = Render(a), rb = Render(b);
    const Raster onlyA = Render(ShowOnly(result, {"Unique to compare_a.pdf"}));
    const Raster onlyB = Render(ShowOnly(result, {"Unique to compare_b.pdf"}));
    ASSERT_GT(ra.width, 0);
    ASSERT_EQ(onlyA.width, ra.width);
    ASSERT_EQ(onlyB.width, ra.width);
    int strayA = 0, strayB = 0, missed = 0, edited = 0, paintedA = 0, paintedB = 0;
    for (int y = 0; y < ra.height; ++y)
        for (int x = 0; x < ra.width; ++x) {
            const bool differs = ra.Differs(rb, x, y);
            edited += differs;
            paintedA += onlyA.Painted(x, y);
            paintedB += onlyB.Painted(x, y);
            if (onlyA.Painted(x, y) && !differs) ++strayA;
            if (onlyB.Painted(x, y) && !differs) ++strayB;
            if (differs && !onlyA.Painted(x, y) && !onlyB.Painted(x, y)) ++missed;
        }
    EXPECT_GT(edited, 500);
    EXPECT_GT(paintedA, 200);
    EXPECT_GT(paintedB, 200);
    EXPECT_EQ(strayA, 0);
    EXPECT_EQ(strayB, 0);
    EXPECT_EQ(missed, 0);
}

TEST_F(DCMP_HostTest, AFileAndItsQpdfRewriteHaveEverythingInCommon) {
    Start();
    const std::string result = Folder() + "/result.pdf";
    HostRun run = Compare(DCMP_TestData("compare_a.pdf"), DCMP_TestData("compare_a_qpdf.pdf"), "1109", result);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(Report(result, 0).find("All objects are common."), std::string::npos);
    const Raster onlyA = Render(ShowOnly(result, {"Unique to compare_a.pdf"}));
    int painted = 0;
    for (int y = 0; y < onlyA.height; ++y)
        for (int x = 0; x < onlyA.width; ++x) painted += onlyA.Painted(x, y);
    EXPECT_EQ(painted, 0);
}

// "page ink column row" of every masked tile of a result: the masks sit on
// their ink's layer; their place gives the tile (one strip, tiles of 150
// pixels at 150 dpi, that is of 72 points, from the top left).
std::set<std::string> MaskedTiles(const std::string& result) {
    std::set<std::string> tiles;
    CPDF_Doc doc;
    CPDF_PDFL_NewDoc(doc);
    doc.Open(GFIL_CreateFileSpec(result), 0, "");
    for (unsigned page = 0; page < doc.GetPageCount(); ++page) {
        const GRPH_Rect box = doc.GetPage(page).GetMediaBox();
        CPDE_ElementParser parser(doc.GetPage(page), CPDF_ContentParser::kAll);
        while (parser.ParseNext()) {
            const CPDE_Element& e = parser.Current();
            if (e.Type() != CPDE_ImageXObjectType) continue;
            std::string ink;
            for (unsigned i = 0; i < e.Marks().Count(); ++i)
                if (e.Marks().At(i).Tag() == "OC") ink = e.Marks().At(i).GetProperties().GetString("Name");
            const GRPH_Matrix& m = e.GraphicsState().GetCTM();
            const int column = static_cast<int>((m.e - box.x0) / 72.0 + 0.01);
            const int row = static_cast<int>((box.y1 - (m.f + m.d)) / 72.0 + 0.01);
            tiles.insert(std::to_string(page + 1) + " " + ink + " " + std::to_string(column) + " " +
                         std::to_string(row));
        }
    }
    doc.Close();
    return tiles;
}

TEST_F(DCMP_HostTest, InkCompareMasksTheTilesWhereGhostscriptsSeparationsDiffer) {
    Start();
    const std::string result = Folder() + "/inks.pdf";
    HostRun run = Compare(DCMP_TestData("ink_a.pdf"), DCMP_TestData("ink_b.pdf"), "1108", result);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    // Two page pairs: the ink layers are named after their inks, and only
    // the inks that changed have one.
    for (const char* layer : {"Ink Differences", "Cyan", "Yellow", "Black", "Gold"})
        EXPECT_NE(run.out.find(layer), std::string::npos) << layer << "\n" << run.out;
    for (const char* layer : {"Magenta", "Silver"}) EXPECT_EQ(run.out.find(layer), std::string::npos) << layer;
    EXPECT_EQ(Shell("qpdf --check '" + result + "'"), 0);
    EXPECT_TRUE(TempFiles().empty());

    // The reference: per page, ink and tile, whether Ghostscript's
    // separations of the two inputs differ there (D) or agree (S).
    std::ifstream reference(DCMP_TestData("ink_tiles.txt"));
    std::set<std::string> differ, agree;
    std::string line;
    while (std::getline(reference, line)) {
        if (line.size() < 2) continue;
        (line.back() == 'D' ? differ : agree).insert(line.substr(0, line.size() - 2));
    }
    ASSERT_EQ(differ.size(), 4u);
    const std::set<std::string> masked = MaskedTiles(result);
    for (const std::string& tile : differ) EXPECT_TRUE(masked.count(tile)) << "not masked: " << tile;
    for (const std::string& tile : masked) EXPECT_FALSE(agree.count(tile)) << "masked where both agree: " << tile;

    // The report of page 2 lists the difference of every ink.
    const std::string report = Report(result, 1);
    EXPECT_NE(report.find("Identical         \t  Cyan"), std::string::npos) << report;
    EXPECT_NE(report.find("Identical         \t  Silver"), std::string::npos) << report;
    EXPECT_NE(report.find("%         \t  Gold"), std::string::npos) << report;
}

// A file of one page 200 x 100 with the given content and resources.
std::string OnePage(const std::string& content, const std::string& resources) {
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R /Resources " + resources + " >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
    };
    std::string out = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = out.size();
    out += "xref\n0 5\n0000000000 65535 f\r\n";
    for (std::size_t o : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n\r\n", o);
        out += line;
    }
    return out + "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

// The compare sub-command, as a user runs it.
class DCMP_SubcommandTest : public DCMP_HostTest {
protected:
    HostRun Run(const std::string& a, const std::string& b, const std::string& result, bool inks) {
        std::vector<std::string> args{"compare", a, b, "-o", result, "--plugin", VORN_SELMOR};
        if (inks) args.push_back("--inks");
        return Host(args);
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = Folder() + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

TEST_F(DCMP_SubcommandTest, PagesWiderThanFixedPointHoldAreComparedWhole) {
    // 40000 points: the result page keeps its box and the ink at 38000 is
    // found, by objects and by inks.
    Start();
    for (bool inks : {false, true}) {
        SCOPED_TRACE(inks ? "by inks" : "by objects");
        const std::string result = Folder() + (inks ? "/inks.pdf" : "/objects.pdf");
        HostRun run = Run(DCMP_TestData("wide_a.pdf"), DCMP_TestData("wide_b.pdf"), result, inks);
        ASSERT_EQ(run.status, 1) << run.out << run.err;
        CPDF_Doc doc;
        CPDF_PDFL_NewDoc(doc);
        doc.Open(GFIL_CreateFileSpec(result), 0, "");
        const GRPH_Rect box = doc.GetPage(0).GetMediaBox();
        doc.Close();
        EXPECT_NEAR(box.x0, 0, 1e-9);
        EXPECT_NEAR(box.x1, 40000, 1e-9);
        EXPECT_NEAR(box.y1, 100, 1e-9);
        const std::string report = Report(result, 0);
        EXPECT_NE(report.find("1 unique object(s) in 'wide_b.pdf'."), std::string::npos) << report;
        if (inks) {
            EXPECT_EQ(report.find("Identical         \t  Black"), std::string::npos) << report;
            EXPECT_NE(report.find("%         \t  Black"), std::string::npos) << report;
            const std::set<std::string> masked = MaskedTiles(result);
            ASSERT_FALSE(masked.empty());
            for (const std::string& tile : masked) EXPECT_EQ(tile.rfind("1 Black ", 0), 0u) << tile;
        }
    }
}

TEST_F(DCMP_SubcommandTest, APageTurnedByItsRotationDiffers) {
    Start();
    for (bool inks : {false, true}) {
        SCOPED_TRACE(inks ? "by inks" : "by objects");
        const std::string result = Folder() + (inks ? "/inks.pdf" : "/objects.pdf");
        HostRun run = Run(DCMP_TestData("rotated_a.pdf"), DCMP_TestData("rotated_b.pdf"), result, inks);
        ASSERT_EQ(run.status, 1) << run.out << run.err;
        EXPECT_NE(run.out.find(" differ\n"), std::string::npos) << run.out;
        const std::string report = Report(result, 0);
        EXPECT_EQ(report.rfind("1 ERROR(S) occurred during processing", 0), 0u) << report;
        EXPECT_NE(report.find("Pages with different rotations cannot be compared."), std::string::npos) << report;
    }
}

TEST_F(DCMP_SubcommandTest, ADamagedPageTreeIsRefusedWithItsReason) {
    for (const char* damaged : {"count_minus_one.pdf", "kids_loop.pdf"}) {
        SCOPED_TRACE(damaged);
        const std::string result = Folder() + "/result.pdf";
        HostRun run = Run(DCMP_TestData(damaged), DCMP_TestData("one_page.pdf"), result, false);
        EXPECT_EQ(run.status, 2) << run.out << run.err;
        EXPECT_NE(run.err.find("Ostrevo has encountered an unexpected error while processing your documents: "),
                  std::string::npos)
            << run.err;
        EXPECT_FALSE(std::filesystem::exists(result));
    }
}

TEST_F(DCMP_SubcommandTest, DamagedInputsAreNotComparedAsIdentical) {
    // A palette index of -2147483648 is drawn as the first entry, unlike the
    // original's second; a DeviceN space of magenta with a damaged alternate
    // is refused by viewers (the area is drawn black), while the comparison
    // takes the colorant: its report warns of the damage.
    Start();
    const std::string indexed = "<< /ColorSpace << /C [/Indexed /DeviceCMYK 1 <00000000FF000000>] >> >>";
    const std::string deviceN =
        "<< /ColorSpace << /C [/DeviceN [/Magenta] %s << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 1 0 0] "
        "/N 1 >>] >> >>";
    auto alternate = [&](const char* name) {
        std::string text = deviceN;
        return text.replace(text.find("%s"), 2, name);
    };
    struct Case {
        const char* what;
        std::string a, b;
        int status;
        const char* warning;
    } cases[] = {
        {"palette index", OnePage("/C cs 1 sc 10 10 50 50 re f", indexed),
         OnePage("/C cs -2147483648 sc 10 10 50 50 re f", indexed), 1, nullptr},
        {"colour-space name", OnePage("/C cs 1 sc 10 10 50 50 re f", alternate("/DeviceCMYK")),
         OnePage("/C cs 1 sc 10 10 50 50 re f", alternate("/DeviceCMYX")), -1,
         "1 WARNING(S) occurred during processing\r\n======================================\r\n'b.pdf' holds "
         "damaged objects that were read as well as possible (colour space C: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string a = Write("a.pdf", c.a), b = Write("b.pdf", c.b), result = Folder() + "/result.pdf";
        HostRun run = Run(a, b, result, false);
        if (c.status >= 0) {
            EXPECT_EQ(run.status, c.status) << run.out << run.err;
        }
        ASSERT_TRUE(std::filesystem::exists(result)) << run.err;
        const std::string report = Report(result, 0);
        if (c.warning) {
            EXPECT_EQ(report.rfind(c.warning, 0), 0u) << report;
        }
    }
}

}  // namespace
