#pragma once
// Helpers of the merge tests: documents opened and made through the
// substitute host, a temporary folder, the merge run headless, and pages
// rendered with poppler with chosen layers switched on.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_ElementParser.h"
#include "CPDF/CPDF_ContentParser.h"
#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_PDFL_Impl.h"
#include "GFIL/GFIL_FileSystemPosix.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_String.h"
#include "HOST/HOST_Core.h"
#include "HOST/HOST_Kernel.h"
#include "MNTF/MNTF_UserMessages.h"
#include "PDFL/PDFL_HostTables.h"

inline std::string MNTF_TestData(const std::string& name) { return std::string(VORN_TEST_DATA) + "/" + name; }

inline void MNTF_StartHost() {
    static const bool ready = [] {
        HOST_Kernel::Initialize();
        return PDFL_HostTables::ImportFrom(&HOST_Core::GetTable());
    }();
    ASSERT_TRUE(ready);
}

inline CPDF_Doc MNTF_OpenPDF(const std::string& path, int flags = 0) {
    CPDF_Doc doc;
    CPDF_PDFL_NewDoc(doc);
    doc.Open(GFIL_CreateFileSpec(path), flags, "");
    return doc;
}

inline CPDF_Doc MNTF_NewPDF() {
    CPDF_Doc doc;
    CPDF_PDFL_NewDoc(doc);
    doc.NewDocument();
    return doc;
}

// Appends a page of the box whose content (an unfiltered stream) is given.
inline CPDF_Page MNTF_AddPage(CPDF_Doc& doc, const std::string& content,
                              const GRPH_Rect& box = GRPH_Rect(0, 0, 200, 200)) {
    CPDF_Page page = doc.CreatePage(static_cast<int>(doc.GetPageCount()), box);
    page.GetObject().PutKey("Contents", doc.NewStream(GLOB_StreamData(content), doc.NewDict(0, false)));
    return page;
}

// The font programs (/FontFile, /FontFile2 and /FontFile3 streams) that the
// pages of a document reach, by object number, with the number of such
// streams that hold the same bytes as another one.
struct MNTF_FontPrograms {
    std::set<int> objects;
    int duplicates = 0;
};
inline MNTF_FontPrograms MNTF_ReachedFontPrograms(const CPDF_Doc& doc) {
    MNTF_FontPrograms r;
    std::set<int> seen;
    std::set<std::string> bytes;
    std::vector<GLOB_Object> todo;
    for (unsigned i = 0; i < doc.GetPageCount(); ++i) todo.push_back(doc.GetPage(i).GetObject());
    while (!todo.empty()) {
        GLOB_Object obj = todo.back();
        todo.pop_back();
        if (obj.IsIndirect() && !seen.insert(obj.GetObjectID().GetNumber()).second) continue;
        const int type = obj.GetType();
        if (type == GLOB_TypeArray) {
            for (int i = 0; i < obj.Length(); ++i) todo.push_back(obj.GetAt(i));
        } else if (type == GLOB_TypeDict || type == GLOB_TypeStream) {
            GLOB_KeyValueList entries;
            obj.GetKeyValues(entries, true);
            for (const auto& e : entries) {
                if (e.first == "Parent") continue;
                const bool program = e.first == "FontFile" || e.first == "FontFile2" || e.first == "FontFile3";
                if (program && e.second.GetType() == GLOB_TypeStream && e.second.IsIndirect() &&
                    r.objects.insert(e.second.GetObjectID().GetNumber()).second &&
                    !bytes.insert(e.second.GetStreamData().ReadDecoded()).second)
                    ++r.duplicates;
                todo.push_back(e.second);
            }
        }
    }
    return r;
}

class MNTF_TempFolder {
public:
    MNTF_TempFolder() {
        const char* tmp = std::getenv("TMPDIR");
        m_path = (tmp && *tmp ? std::string(tmp) : std::string("/tmp")) + "/mntftest.XXXXXX";
        if (!::mkdtemp(m_path.data())) throw std::runtime_error("mkdtemp");
    }
    ~MNTF_TempFolder() {
        std::error_code ec;
        // MNTF_KEEP_SCRATCH keeps the files for a look at a failure.
        if (!std::getenv("MNTF_KEEP_SCRATCH")) std::filesystem::remove_all(m_path, ec);
    }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

inline int MNTF_Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// A grey bitmap of one page: width, height and one byte per pixel.
struct MNTF_Bitmap {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
    unsigned char At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// Renders page `page` (1-based) of the file at 72 dpi without antialiasing.
inline MNTF_Bitmap MNTF_Render(const std::string& pdf, int page, const std::string& scratch) {
    MNTF_Bitmap bm;
    std::string base = scratch + ".render";
    std::string cmd = "pdftoppm -gray -r 72 -aa no -aaVector no -singlefile -f " + std::to_string(page) + " -l " +
                      std::to_string(page) + " '" + pdf + "' '" + base + "'";
    if (MNTF_Run(cmd) != 0) return bm;
    std::ifstream in(base + ".pgm", std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> bm.width >> bm.height >> maxval;
    in.get();
    bm.pixels.resize(static_cast<std::size_t>(bm.width * bm.height));
    in.read(reinterpret_cast<char*>(bm.pixels.data()), static_cast<std::streamsize>(bm.pixels.size()));
    return bm;
}

// The share of pixels that differ by more than a few levels.
inline double MNTF_Difference(const MNTF_Bitmap& a, const MNTF_Bitmap& b) {
    if (a.width != b.width || a.height != b.height || a.pixels.empty()) return 1.0;
    std::size_t differ = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        if (std::abs(int(a.pixels[i]) - int(b.pixels[i])) > 8) ++differ;
    return static_cast<double>(differ) / static_cast<double>(a.pixels.size());
}

// The share of pixels that differ by more than a few levels where `a` is
// flat: where all pixels of `a` within `radius` are equal. Thin traps along
// the borders of `a` do not count.
inline double MNTF_DifferenceAwayFromEdges(const MNTF_Bitmap& a, const MNTF_Bitmap& b, int radius) {
    if (a.width != b.width || a.height != b.height || a.pixels.empty()) return 1.0;
    std::size_t differ = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            if (std::abs(int(a.At(x, y)) - int(b.At(x, y))) <= 8) continue;
            bool flat = true;
            for (int dy = -radius; dy <= radius && flat; ++dy)
                for (int dx = -radius; dx <= radius && flat; ++dx) {
                    const int u = x + dx, v = y + dy;
                    if (u >= 0 && v >= 0 && u < a.width && v < a.height && a.At(u, v) != a.At(x, y)) flat = false;
                }
            if (flat) ++differ;
        }
    return static_cast<double>(differ) / static_cast<double>(a.pixels.size());
}

// What reading every page of a file back with the element parser gave: the
// code and text of the first error (0 when every page read), the elements
// and the text objects read.
struct MNTF_ReadBack {
    int code = 0;
    std::string error;
    int elements = 0;
    int texts = 0;
};

inline MNTF_ReadBack MNTF_ReadEveryPage(const std::string& path) {
    MNTF_ReadBack r;
    CPDF_Doc doc = MNTF_OpenPDF(path);
    try {
        for (unsigned page = 0; page < doc.GetPageCount(); ++page) {
            CPDE_ElementParser parser(doc.GetPage(page), CPDF_ContentParser::kAll);
            while (parser.ParseNext()) {
                ++r.elements;
                if (parser.Current().Type() == CPDE_TextObjectType) ++r.texts;
            }
        }
    } catch (const GLIB_Exception& e) {
        r.code = e.GetCode();
        r.error = e.GetDeveloperMessageNarrow();
    }
    doc.Close();
    return r;
}

// "code(parameters)" of every collected message, in order, blank-separated.
inline std::string MNTF_MessagesText(const MNTF_UserMessages& messages) {
    std::string out;
    for (const MNTF_UserMessage& m : messages.Messages()) {
        out += (out.empty() ? "" : " ") + std::to_string(m.code) + "(";
        for (std::size_t i = 0; i < m.parameters.size(); ++i) out += (i ? "," : "") + GLIB_ToNarrow(m.parameters[i]);
        out += ")";
    }
    return out;
}
