// What a sub-command reads back from its documents.
#include "PDFHOST/PDFHOST_ResultChecks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "HOST/HOST_Core.h"
#include "HOST/HOST_Cos.h"
#include "HOST/HOST_PDModel.h"
#include "PDFHOST/PDFHOST_PlugInDialogs.h"
#include "UI/UI_Docs.h"

namespace pdfhost {

namespace {

// How a page is shown: the size of its media box in points (read as given:
// fixed point would cut sizes past 32767) and its rotation.
struct PageShape {
    double width = 0, height = 0;
    int rotate = 0;
};

// The media box of a page (inherited from the page tree when the page has
// none), as its lower-left and upper-right corners; US letter when no box
// can be read.
std::array<double, 4> MediaBoxOf(CosObj page) {
    const ASAtom mediaBox = HOST_Core::ASAtomFromString("MediaBox"), parent = HOST_Core::ASAtomFromString("Parent");
    CosObj node = page;
    for (int depth = 0; depth < 64 && HOST_Cos::CosObjGetType(node) == CosDict; ++depth) {
        CosObj box = HOST_Cos::CosDictGet(node, mediaBox);
        if (HOST_Cos::CosObjGetType(box) == CosArray && HOST_Cos::CosArrayLength(box) == 4) {
            std::array<double, 4> v{};
            bool numbers = true;
            for (int k = 0; k < 4 && numbers; ++k) {
                CosObj item = HOST_Cos::CosArrayGet(box, k);
                const CosType type = HOST_Cos::CosObjGetType(item);
                numbers = type == CosInteger || type == CosFixed;
                if (numbers) v[static_cast<size_t>(k)] = HOST_Cos::CosDoubleValue(item);
            }
            if (numbers) return v;
        }
        node = HOST_Cos::CosDictGet(node, parent);
    }
    return {0, 0, 612, 792};
}

std::vector<PageShape> PageShapes(AVDoc doc) {
    std::vector<PageShape> shapes;
    PDDoc pdDoc = UI_Docs::GetPDDoc(doc);
    for (ASInt32 i = 0, n = HOST_PDModel::PDDocGetNumPages(pdDoc); i < n; ++i) {
        PDPage page = HOST_PDModel::PDDocAcquirePage(pdDoc, i);
        PageShape shape;
        try {
            const std::array<double, 4> box = MediaBoxOf(HOST_PDModel::PDPageGetCosObj(page));
            shape.width = std::fabs(box[2] - box[0]);
            shape.height = std::fabs(box[3] - box[1]);
            shape.rotate = HOST_PDModel::PDPageGetRotate(page);
        } catch (...) {
            HOST_PDModel::PDPageRelease(page);
            throw;
        }
        HOST_PDModel::PDPageRelease(page);
        shapes.push_back(shape);
    }
    return shapes;
}

// Whether a line of a report note is the heading of its errors or of its
// warnings ("2 WARNING(S) occurred during processing").
bool ProblemHeading(const std::string& line) {
    for (const char* heading : {kReportErrorsHeading, kReportWarningsHeading}) {
        const std::size_t n = std::strlen(heading);
        if (line.size() <= n || line.compare(line.size() - n, n, heading) != 0) continue;
        if (std::all_of(line.begin(), line.end() - static_cast<std::ptrdiff_t>(n),
                        [](char c) { return c >= '0' && c <= '9'; }))
            return true;
    }
    return false;
}

// The errors and warnings of one report note's text: the lines of its
// sections whose heading names them, without the rules and blank lines
// (lines end with a line feed, a carriage return or both).
std::vector<std::string> NoteProblems(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos) end = text.size();
        if (end > at) lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    auto rule = [&](std::size_t k) {
        return k < lines.size() && !lines[k].empty() &&
               lines[k].find_first_not_of('=') == std::string::npos;
    };
    std::vector<std::string> problems;
    bool inProblems = false;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (rule(k + 1)) {
            inProblems = ProblemHeading(lines[k]);
            ++k;
        } else if (inProblems && !lines[k].empty() && !rule(k)) {
            problems.push_back(lines[k]);
        }
    }
    return problems;
}

}  // namespace

bool SamePageShapes(AVDoc a, AVDoc b) {
    const auto sa = PageShapes(a), sb = PageShapes(b);
    if (sa.size() != sb.size()) return false;
    for (size_t i = 0; i < sa.size(); ++i)
        if (std::fabs(sa[i].width - sb[i].width) > 0.015 || std::fabs(sa[i].height - sb[i].height) > 0.015 ||
            sa[i].rotate != sb[i].rotate)
            return false;
    return true;
}

std::vector<std::string> ReportProblems(AVDoc result, const char* noteName) {
    const ASAtom annots = HOST_Core::ASAtomFromString("Annots"), name = HOST_Core::ASAtomFromString("Name"),
                 subtype = HOST_Core::ASAtomFromString("Subtype"), stamp = HOST_Core::ASAtomFromString("Stamp"),
                 contents = HOST_Core::ASAtomFromString("Contents");
    std::vector<std::string> problems;
    PDDoc pdDoc = UI_Docs::GetPDDoc(result);
    for (ASInt32 i = 0, n = HOST_PDModel::PDDocGetNumPages(pdDoc); i < n; ++i) {
        PDPage page = HOST_PDModel::PDDocAcquirePage(pdDoc, i);
        try {
            CosObj list = HOST_Cos::CosDictGet(HOST_PDModel::PDPageGetCosObj(page), annots);
            const ASInt32 count = HOST_Cos::CosObjGetType(list) == CosArray ? HOST_Cos::CosArrayLength(list) : 0;
            for (ASInt32 k = 0; k < count; ++k) {
                CosObj annot = HOST_Cos::CosArrayGet(list, k);
                if (HOST_Cos::CosObjGetType(annot) != CosDict) continue;
                CosObj kind = HOST_Cos::CosDictGet(annot, subtype), note = HOST_Cos::CosDictGet(annot, name);
                CosObj text = HOST_Cos::CosDictGet(annot, contents);
                if (HOST_Cos::CosObjGetType(kind) != CosName || HOST_Cos::CosNameValue(kind) != stamp ||
                    HOST_Cos::CosObjGetType(note) != CosName ||
                    std::strcmp(HOST_Core::ASAtomGetString(HOST_Cos::CosNameValue(note)), noteName) != 0 ||
                    HOST_Cos::CosObjGetType(text) != CosString)
                    continue;
                ASInt32 length = 0;
                const char* bytes = HOST_Cos::CosStringValue(text, &length);
                // The note is a text string (UTF-16 when it names a file in
                // another script); the terminal gets UTF-8.
                const std::string said = UI_Docs::TextToUtf8(std::string(bytes, static_cast<std::size_t>(length)));
                for (const std::string& line : NoteProblems(said))
                    problems.push_back("page " + std::to_string(i + 1) + ": " + line);
            }
        } catch (...) {
            HOST_PDModel::PDPageRelease(page);
            throw;
        }
        HOST_PDModel::PDPageRelease(page);
    }
    return problems;
}

}  // namespace pdfhost
