#pragma once
// Pages made in memory through the substitute host: a host document whose
// pages carry content given as text, the page content read back, the
// elements of a page pulled through a parser (optionally with processors),
// and a save and reopen through the host.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <string>
#include <vector>

#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_ElementParser.h"
#include "CPDE/CPDE_TextObjectElement.h"
#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_PDFL_Impl.h"
#include "GFIL/GFIL_FileSystemPosix.h"
#include "GLOB/GLOB_ObjectType.h"
#include "GLOB/GLOB_StreamData.h"
#include "GRPH/GRPH_Rect.h"
#include "TPDF/TPDF_MarkUtils.h"
#include "TPDF_TestUtil.h"

inline void TPDF_StartHost() {
    static const bool ready = [] {
        HOST_Kernel::Initialize();
        return PDFL_HostTables::ImportFrom(&HOST_Core::GetTable());
    }();
    ASSERT_TRUE(ready);
}

inline CPDF_Doc TPDF_NewHostDoc() {
    TPDF_StartHost();
    CPDF_Doc doc;
    CPDF_PDFL_NewDoc(doc);
    doc.NewDocument();
    return doc;
}

// A new page at the end of the document with the given content.
inline CPDF_Page TPDF_AddPage(CPDF_Doc& doc, const std::string& content, const std::string& resources = "<< >>") {
    CPDF_Page page = doc.CreatePage(static_cast<int>(doc.GetPageCount()), GRPH_Rect(0, 0, 200, 200));
    page.SetResources(doc.ParseObject(resources));
    page.SetContents(doc.NewStream(GLOB_StreamData(content), doc.NewDict(1)));
    return page;
}

// The page content, decoded (the streams of an array joined by newlines).
inline std::string TPDF_PageContent(const CPDF_Page& page) {
    const GLOB_Object contents = page.GetContents();
    if (contents.GetType() == GLOB_TypeStream) return contents.GetStreamData().ReadDecoded();
    std::string all;
    if (contents.GetType() == GLOB_TypeArray)
        for (int i = 0; i < contents.Length(); ++i) all += contents.GetAt(i).GetStreamData().ReadDecoded() + "\n";
    return all;
}

// The painted elements of a page in order; a text object contributes its
// strings. Each entry: the element and its tags.
struct TPDF_PageItem {
    CPDE_Element element;
    std::vector<std::string> tags;
};

inline std::vector<TPDF_PageItem> TPDF_PageItems(const CPDF_Page& page) {
    CPDE_ElementParser parser(page, CPDF_ContentParser::kAll);
    std::vector<TPDF_PageItem> out;
    while (parser.ParseNext()) {
        const CPDE_Element e = parser.Current();
        if (e.Type() == CPDE_TextObjectType) {
            for (const CPDE_Element& s : e.AsTextObject()->SubElements())
                out.push_back({s, TPDF_TagsOf(s)});
        } else {
            out.push_back({e, TPDF_TagsOf(e)});
        }
    }
    return out;
}

// The first tag of each painted element ("" when it has none).
inline std::vector<std::string> TPDF_FirstTags(const CPDF_Page& page) {
    std::vector<std::string> out;
    for (const TPDF_PageItem& item : TPDF_PageItems(page)) out.push_back(item.tags.empty() ? "" : item.tags.front());
    return out;
}

// Parses the page through a clone of the processor, finishes the chain and
// returns the elements that came out of it.
inline std::vector<CPDE_Element> TPDF_RunProcessor(const CPDF_Page& page, const CPDE_ElementProcessorBase& processor,
                                                   int* index = nullptr, CPDE_ElementParser** keep = nullptr) {
    auto* parser = new CPDE_ElementParser(page, CPDF_ContentParser::kAll);
    const int i = parser->AddProcessor(processor);
    if (index) *index = i;
    std::vector<CPDE_Element> out;
    while (parser->ParseNext()) out.push_back(parser->Current());
    parser->Chain().FinishAll();
    while (parser->ParseNext()) out.push_back(parser->Current());
    if (keep) *keep = parser;
    else delete parser;
    return out;
}

// A temporary file name that is removed with the object.
class TPDF_TempFile {
public:
    explicit TPDF_TempFile(const std::string& suffix) {
        char name[] = "/tmp/tpdf_testXXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) close(fd);
        m_base = name;
        std::remove(name);
        m_path = m_base + suffix;
    }
    ~TPDF_TempFile() { std::remove(m_path.c_str()); }
    const std::string& Path() const { return m_path; }
    GFIL_FileSpec Spec() const { return GFIL_CreateFileSpec(m_path); }

private:
    std::string m_base;
    std::string m_path;
};

// Saves the document to a file and opens it again through the host.
inline CPDF_Doc TPDF_SaveAndReopen(CPDF_Doc& doc, const TPDF_TempFile& file) {
    doc.SaveAs(file.Spec(), 0);
    return TPDF_OpenPDF(file.Path());
}
