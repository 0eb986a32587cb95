#pragma once
// Small helpers of the trap-information tests: trace capture, a memory
// document, path elements with marks, and the code and text of a thrown
// exception.
#include <string>
#include <utility>
#include <vector>

#include "CPDE/CPDE_Element.h"
#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_PDFL_Impl.h"
#include "CPDF/CPDF_GraphicsState.h"
#include "CPDF/CPDF_MarksList.h"
#include "CPDF/CPDF_Path.h"
#include "CPDF/CPDF_ResourcesDict.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_String.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "GFIL/GFIL_FileSystemPosix.h"
#include "GRPH/GRPH_PathOperator.h"
#include "HOST/HOST_Core.h"
#include "HOST/HOST_Kernel.h"
#include "PDFL/PDFL_HostTables.h"

// Collects trace lines for the life of the object.
class TPDF_TraceCapture {
public:
    TPDF_TraceCapture() : m_old(GLIB_SetTraceHandler(&Handler)) { Lines().clear(); }
    ~TPDF_TraceCapture() { GLIB_SetTraceHandler(m_old); }
    TPDF_TraceCapture(const TPDF_TraceCapture&) = delete;
    TPDF_TraceCapture& operator=(const TPDF_TraceCapture&) = delete;
    static std::vector<std::pair<int, std::string>>& Lines() {
        static std::vector<std::pair<int, std::string>> lines;
        return lines;
    }
    static bool Has(int level, const std::string& text) {
        for (const auto& l : Lines())
            if (l.first == level && l.second == text) return true;
        return false;
    }

private:
    static void Handler(int level, const wchar_t* text, const char*, int) {
        Lines().emplace_back(level, GLIB_ToNarrow(text ? text : L""));
    }
    GLIB_TraceHandler m_old;
};

// Runs f; the code and developer message of the GLIB_Exception it throws,
// or code 0.
template <class F>
std::pair<int, std::string> TPDF_Thrown(F f) {
    try {
        f();
    } catch (const GLIB_Exception& e) {
        return {e.GetCode(), e.GetDeveloperMessageNarrow()};
    }
    return {0, std::string()};
}

inline GLOB_Doc TPDF_NewMemoryDoc() { return GLOB_Memory_Impl::NewDoc(); }

inline CPDF_Mark TPDF_TestMark(const std::string& tag) { return CPDF_Mark(tag, GLOB_Object(), true); }

// A filled unit square carrying marks with the given tags, outermost first.
inline CPDE_Element TPDF_PathWithMarks(const std::vector<std::string>& tags) {
    CPDF_Path path;
    path.AddOperator(GRPH_OpRect, GRPH_Point(0, 0), GRPH_Point(1, 0), GRPH_Point(0, 1));
    CPDF_MarksList marks;
    for (const std::string& t : tags) marks.Append(TPDF_TestMark(t));
    return CPDE_Element::MakePath(22, -1, path, CPDF_GraphicsState(), marks, CPDF_ResourcesDict());
}

inline std::vector<std::string> TPDF_TagsOf(const CPDE_Element& e) {
    std::vector<std::string> tags;
    for (unsigned i = 0; i < e.Marks().Count(); ++i) tags.push_back(e.Marks().At(i).Tag());
    return tags;
}

// A file of the test data folder.
inline std::string TPDF_TestData(const std::string& name) { return std::string(VORN_TEST_DATA) + "/" + name; }

// Opens a PDF file through the substitute host, read-only.
inline CPDF_Doc TPDF_OpenPDF(const std::string& path) {
    static const bool ready = [] {
        HOST_Kernel::Initialize();
        return PDFL_HostTables::ImportFrom(&HOST_Core::GetTable());
    }();
    if (!ready) throw GLIB_Exception(1, "the substitute host did not start", __FILE__, __LINE__);
    CPDF_Doc doc;
    CPDF_PDFL_NewDoc(doc);
    doc.Open(GFIL_CreateFileSpec(path), 0, "");
    return doc;
}
