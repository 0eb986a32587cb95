// Damaged files through the whole stack. Data from a file never vanishes
// silently: a damaged object is recovered as far as qpdf can, with warnings
// that the document reports (GLOB_Doc::GetWarnings), or it is a coded error;
// a saved copy never holds null where the source had content.
//
// Real files made by other programs (Ghostscript, cairo, poppler's pdfunite,
// qpdf) and damaged copies of them (tests/data/realfiles, made by
// make_damaged.py: wrong stream lengths, broken cross-reference tables,
// cycles) open, walk, copy and save; every saved copy passes qpdf's check
// and holds, page by page, the contents and resources the source had.
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <utility>

#include "../../../platform/host/tests/HOST/HOST_DrawTestPdf.h"
#include "CPDF/CPDF_Annot.h"
#include "CPDF/CPDF_Outline.h"
#include "CPDF/CPDF_PDFL_Impl.h"
#include "CPDF_TestUtil.h"

namespace {

const std::string kFirst = "1 0 0 rg 10 10 30 30 re f";
const std::string kSecond = "0 0 1 rg 50 50 30 30 re f";

// One page whose /Contents are two streams, objects 4 and 5; second is the
// text of object 5.
std::string TwoStreamPage(const std::string& second, const std::string& count = "1") {
    return HOST_MakePdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count " + count + " >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources << >> /Contents [4 0 R 5 0 R] >>",
        HOST_Stream(kFirst),
        second,
    });
}

int QpdfCheck(const std::string& path) {
    int status = std::system(("qpdf --check '" + path + "' >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool Mentions(const std::vector<std::string>& warnings, const std::string& words) {
    for (const std::string& w : warnings)
        if (w.find(words) != std::string::npos) return true;
    return false;
}

std::string Bytes(const std::shared_ptr<Buffer>& b) {
    return b && b->getSize() ? std::string(reinterpret_cast<const char*>(b->getBuffer()), b->getSize())
                             : std::string();
}

// The decoded data of a stream as qpdf gives it; the raw data for filters
// qpdf does not decode.
std::string Data(QPDFObjectHandle stream) {
    try {
        return Bytes(stream.getStreamData(qpdf_dl_generalized));
    } catch (std::exception&) {
        return Bytes(stream.getRawStreamData());
    }
}

// A page's contents as one text (the streams of an array one after the other).
std::string PageContents(QPDFObjectHandle page) {
    QPDFObjectHandle contents = page.getKey("/Contents");
    if (contents.isStream()) return Data(contents);
    std::string out;
    if (contents.isArray())
        for (auto& item : contents.getArrayAsVector()) out += item.isStream() ? Data(item) + "\n" : "<" + std::string(item.getTypeName()) + ">";
    return out;
}

// Compares what the source has (as qpdf reads it) with the copy: the same
// types, values and stream data, and above all no null in the copy where the
// source has content. Cycles end at a pair compared before.
class CopyComparer {
public:
    void Compare(QPDFObjectHandle source, QPDFObjectHandle copy, const std::string& where) {
        std::vector<std::tuple<QPDFObjectHandle, QPDFObjectHandle, std::string>> work{{source, copy, where}};
        while (!work.empty()) {
            auto [a, b, at] = work.back();
            work.pop_back();
            if (a.isNull()) continue;
            if (b.isNull()) {
                Fail(at + ": null where the source has " + a.getTypeName());
                continue;
            }
            if (a.isIndirect() && b.isIndirect() && !m_seen.insert({a.getObjGen(), b.getObjGen()}).second) continue;
            if (a.isNumber() && b.isNumber()) {
                if (std::fabs(a.getNumericValue() - b.getNumericValue()) > 1e-4) Fail(at + ": number differs");
                continue;
            }
            if (a.getTypeCode() != b.getTypeCode()) {
                Fail(at + ": " + a.getTypeName() + " became " + b.getTypeName());
                continue;
            }
            if (a.isStream()) {
                if (Data(a) != Data(b)) Fail(at + ": stream data differs");
                a = a.getDict();
                b = b.getDict();
            }
            if (a.isDictionary()) {
                for (const std::string& key : a.getKeys()) {
                    if (key == "/Length" || key == "/Parent") continue;
                    work.emplace_back(a.getKey(key), b.getKey(key), at + key);
                }
            } else if (a.isArray()) {
                if (a.getArrayNItems() != b.getArrayNItems()) {
                    Fail(at + ": array length differs");
                    continue;
                }
                for (int i = 0; i < a.getArrayNItems(); ++i)
                    work.emplace_back(a.getArrayItem(i), b.getArrayItem(i), at + "[" + std::to_string(i) + "]");
            } else if (a.unparse() != b.unparse()) {
                Fail(at + ": " + a.unparse() + " became " + b.unparse());
            }
        }
    }
    int Mismatches() const { return m_mismatches; }

private:
    void Fail(const std::string& what) {
        if (++m_mismatches < 20) ADD_FAILURE() << what;
    }
    std::set<std::pair<QPDFObjGen, QPDFObjGen>> m_seen;
    int m_mismatches = 0;
};

class CPDF_DamagedFilesTest : public COSF_Test {
protected:
    CPDF_Doc Open(const std::string& path, int flags = 0) {
        CPDF_Doc doc;
        CPDF_PDFL_NewDoc(doc);
        doc.Open(COSF_Spec(path), flags, "");
        return doc;
    }
    static CPDF_Doc NewDoc() {
        CPDF_Doc doc;
        CPDF_PDFL_NewDoc(doc);
        doc.NewDocument();
        return doc;
    }
};

}  // namespace

// A second content stream whose /Length is 40 bytes too long, in a file
// opened without repair: the stream reads whole, the document's warnings say
// what was recovered, and the copy saved from it holds both streams.
TEST_F(CPDF_DamagedFilesTest, AStreamWithAWrongLengthIsRecoveredWarnedAndCopied) {
    std::string path = m_folder.File("length.pdf"), saved = m_folder.File("saved.pdf");
    COSF_WriteBytes(path, TwoStreamPage("<< /Length " + std::to_string(kSecond.size() + 40) + " >>\nstream\n" + kSecond +
                                        "\nendstream"));
    {
        CPDF_Doc source = Open(path);
        GLOB_Object contents = source.GetPage(0).GetContents();
        ASSERT_EQ(contents.Length(), 2);
        GLOB_Object second = contents.GetAt(1);
        ASSERT_EQ(second.GetType(), GLOB_TypeStream);
        EXPECT_EQ(COSF_GraphComparer::ReadAll(second.GetStreamData(), 0).substr(0, kSecond.size()), kSecond);
        std::vector<std::string> warnings = source.GetWarnings();
        EXPECT_TRUE(Mentions(warnings, "object 5 0")) << warnings.size();
        CPDF_Doc copy = NewDoc();
        copy.CopyPages(source, 0, 1, 0, 1, true, true);
        copy.SaveAs(COSF_Spec(saved), 4);
        EXPECT_TRUE(copy.GetWarnings().empty());
    }
    ASSERT_EQ(QpdfCheck(saved), 0);
    QPDF q;
    q.processFile(saved.c_str());
    QPDFObjectHandle page = q.getAllPages().at(0);
    QPDFObjectHandle contents = page.getKey("/Contents");
    ASSERT_EQ(contents.getArrayNItems(), 2);
    EXPECT_TRUE(contents.getArrayItem(1).isStream());
    EXPECT_EQ(Data(contents.getArrayItem(1)).substr(0, kSecond.size()), kSecond);
}

// An object that cannot be read at all is a coded error where it is read,
// copied or saved; no copy is written with null in its place.
TEST_F(CPDF_DamagedFilesTest, AnObjectThatCannotBeReadIsACodedError) {
    std::string path = m_folder.File("gone.pdf"), saved = m_folder.File("saved.pdf"), copied = m_folder.File("copy.pdf");
    std::string bytes = TwoStreamPage(HOST_Stream(kSecond));
    bytes.replace(bytes.find("5 0 obj"), 7, "garbage");
    COSF_WriteBytes(path, bytes);
    CPDF_Doc source = Open(path);
    GLOB_Object contents = source.GetPage(0).GetContents();
    EXPECT_EQ(contents.GetAt(0).GetType(), GLOB_TypeStream);
    EXPECT_NE(ThrownCode([&] { contents.GetAt(1); }), 0);
    EXPECT_TRUE(Mentions(source.GetWarnings(), "object 5 0"));
    CPDF_Doc copy = NewDoc();
    EXPECT_NE(ThrownCode([&] { copy.CopyPages(source, 0, 1, 0, 1, true, true); }), 0);
    EXPECT_NE(ThrownCode([&] { source.SaveAs(COSF_Spec(saved), 4); }), 0);
    EXPECT_TRUE(COSF_ReadBytes(saved).empty());
}

// A root /Count that does not fit the host's integers over one real page:
// the document counts the one page there is, with a warning.
TEST_F(CPDF_DamagedFilesTest, AnImpossiblePageCountCountsThePagesThatExist) {
    std::string path = m_folder.File("count.pdf");
    COSF_WriteBytes(path, TwoStreamPage(HOST_Stream(kSecond), "4294967297"));
    CPDF_Doc doc = Open(path);
    EXPECT_EQ(doc.GetPageCount(), 1u);
    EXPECT_EQ(doc.GetPage(0).GetMediaBox().x1, 100);
    EXPECT_TRUE(Mentions(doc.GetWarnings(), "page count"));
}

// A cairo file whose page tree lists the document catalog between its first
// and second page (see make_damaged.py): the three pages are found, the
// catalog stays a catalog, the document warns, and a copy of the pages saves.
TEST_F(CPDF_DamagedFilesTest, ACatalogListedAsAKidIsNotTakenForAPage) {
    std::string input = m_folder.File("catalog_kid.pdf"), output = m_folder.File("copied.pdf");
    COSF_WriteBytes(input, COSF_ReadBytes(std::string(VORN_TEST_DATA) + "/realfiles/booklet_cairo_catalog_kid.pdf"));
    const std::string before = COSF_ReadBytes(input);
    {
        CPDF_Doc source = Open(input);
        ASSERT_EQ(source.GetPageCount(), 3u);
        GLOB_ObjectID catalog = source.GetRoot().GetObjectID();
        for (unsigned i = 0; i < 3; ++i) {
            CPDF_Page page = source.GetPage(i);
            EXPECT_NE(page.GetObject().GetObjectID(), catalog) << i;
            EXPECT_EQ(page.GetObject().GetName("Type"), "Page") << i;
            EXPECT_GT(page.GetMediaBox().x1, 0) << i;
        }
        EXPECT_EQ(source.GetRoot().GetName("Type"), "Catalog");
        EXPECT_FALSE(source.GetRoot().Known("MediaBox"));
        EXPECT_TRUE(Mentions(source.GetWarnings(), "catalog"));
        CPDF_Doc copy = NewDoc();
        copy.CopyPages(source, 0, 3, 0, 1, true, true);
        ASSERT_EQ(copy.GetPageCount(), 3u);
        copy.SaveAs(COSF_Spec(output), 4);
    }
    EXPECT_EQ(COSF_ReadBytes(input), before) << "opening changed the input file";
    EXPECT_EQ(QpdfCheck(output), 0);
}

// The shape of a damaged file whose page tree node was redefined to list
// only the catalog, without a /Count: the catalog stays a catalog, and
// counting the pages is the coded error of a root without a count.
TEST_F(CPDF_DamagedFilesTest, ATreeOfOnlyTheCatalogIsACodedErrorAndLeavesTheCatalog) {
    std::string path = m_folder.File("only_catalog.pdf");
    COSF_WriteBytes(path, HOST_MakePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Kids [1 0 R] >>"}));
    CPDF_Doc doc = Open(path);
    std::string message;
    EXPECT_EQ(ThrownCode([&] { doc.GetPageCount(); }, &message), 1128025);
    EXPECT_EQ(message.rfind("Document has invalid page count: ", 0), 0u) << message;
    EXPECT_EQ(doc.GetRoot().GetName("Type"), "Catalog");
    EXPECT_EQ(doc.GetPageTreeRoot().Get("Kids").Length(), 0);
    EXPECT_TRUE(Mentions(doc.GetWarnings(), "catalog"));
}

namespace {

struct RealFile {
    const char* name;
    const char* producer;
    int flags;      // open flags: the broken cross-reference tables need repair
    bool warns;     // the document reports warnings (pdfunite writes a wrong /Size)
    std::function<void(QPDFWriter&)> rewrite = nullptr;  // a qpdf rewrite of the file made first
};

class CPDF_RealAndDamagedFilesTest : public CPDF_DamagedFilesTest, public ::testing::WithParamInterface<RealFile> {};

}  // namespace

TEST_P(CPDF_RealAndDamagedFilesTest, OpenWalkCopyAndSaveWithNothingLost) {
    const RealFile& file = GetParam();
    std::string input = m_folder.File("input.pdf"), output = m_folder.File("copied.pdf");
    std::string original = std::string(VORN_TEST_DATA) + "/realfiles/" + file.name;
    if (file.rewrite) {
        QPDF q;
        q.processFile(original.c_str());
        QPDFWriter w(q, input.c_str());
        w.setStaticID(true);
        file.rewrite(w);
        w.write();
    } else {
        COSF_WriteBytes(input, COSF_ReadBytes(original));
    }
    const std::string before = COSF_ReadBytes(input);

    // The source as qpdf reads it, recovering what it can.
    QPDF theirs;
    theirs.setSuppressWarnings(true);
    theirs.processFile(input.c_str());
    std::vector<GLOB_ObjectID> sourcePages;
    {
        CPDF_Doc source = Open(input, file.flags);
        // Walk: every object reachable from the catalog and the information
        // dictionary reads as qpdf reads it.
        COSF_GraphComparer graph(source, theirs);
        graph.CompareAll();
        EXPECT_EQ(graph.Mismatches(), 0);
        EXPECT_GT(graph.Streams(), 3);
        // Pages, boxes, resources, annotations, contents and the outline.
        ASSERT_GE(source.GetPageCount(), 3u);
        for (unsigned i = 0; i < source.GetPageCount(); ++i) {
            CPDF_Page page = source.GetPage(i);
            sourcePages.push_back(page.GetObject().GetObjectID());
            EXPECT_GT(page.GetMediaBox().x1, 0) << i;
            EXPECT_GT(page.GetCropBox().y1, 0) << i;
            EXPECT_EQ(page.GetResources().GetFontDict().GetType(), GLOB_TypeDict) << i;
            GLOB_Object annots;
            if (page.GetAnnots(annots)) {
                for (int k = 0; k < annots.Length(); ++k) {
                    EXPECT_NE(CPDF_Annot(annots.GetAt(k)).GetType(), CPDF_AnnotNone);
                }
            }
            GLOB_Object contents = page.GetContents();
            ASSERT_EQ(contents.GetType(), GLOB_TypeStream) << i;
            EXPECT_FALSE(COSF_GraphComparer::ReadAll(contents.GetStreamData(), 0).empty()) << i;
        }
        GLOB_Object outlines;
        source.LookupCatalogKey("Outlines", &outlines);
        int items = 0;
        for (GLOB_Object item = outlines.GetType() == GLOB_TypeDict ? outlines.Get("First") : GLOB_Object(); item.GetType() == GLOB_TypeDict && items < 20;
             item = item.Get("Next"), ++items) {
            GLOB_Object dest;
            CPDF_Outline::ResolveDestination(dest, source, item);
        }
        std::vector<std::string> warnings = source.GetWarnings();
        EXPECT_EQ(!warnings.empty(), file.warns) << (warnings.empty() ? std::string() : warnings[0]);

        // Copy every page into a new document and save it.
        CPDF_Doc copy = NewDoc();
        copy.CopyPages(source, 0, static_cast<int>(source.GetPageCount()), 0, 1, true, true);
        ASSERT_EQ(copy.GetPageCount(), source.GetPageCount());
        copy.SaveAs(COSF_Spec(output), 4);
    }
    EXPECT_EQ(COSF_ReadBytes(input), before) << "opening changed the input file";
    ASSERT_EQ(QpdfCheck(output), 0);

    // Page by page, the copy holds what the source has: contents, resources,
    // boxes and annotations, with no null where the source has content.
    QPDF ours;
    ours.processFile(output.c_str());
    std::vector<QPDFObjectHandle> copied = ours.getAllPages();
    ASSERT_EQ(copied.size(), sourcePages.size());
    CopyComparer compare;
    for (size_t i = 0; i < copied.size(); ++i) {
        QPDFObjectHandle page = theirs.getObjectByID(sourcePages[i].GetNumber(), sourcePages[i].GetGeneration());
        std::string where = "page " + std::to_string(i);
        EXPECT_EQ(PageContents(copied[i]), PageContents(page)) << where;
        compare.Compare(page.getKey("/Resources"), copied[i].getKey("/Resources"), where + " /Resources");
        compare.Compare(page.getKey("/MediaBox"), copied[i].getKey("/MediaBox"), where + " /MediaBox");
        QPDFObjectHandle a = page.getKey("/Annots"), b = copied[i].getKey("/Annots");
        ASSERT_EQ(a.isArray() ? a.getArrayNItems() : 0, b.isArray() ? b.getArrayNItems() : 0) << where;
        for (int k = 0; a.isArray() && k < a.getArrayNItems(); ++k) {
            for (const char* key : {"/Subtype", "/Rect", "/Contents"})
                compare.Compare(a.getArrayItem(k).getKey(key), b.getArrayItem(k).getKey(key),
                                where + " annotation " + std::to_string(k) + key);
        }
    }
    EXPECT_EQ(compare.Mismatches(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, CPDF_RealAndDamagedFilesTest,
    ::testing::Values(RealFile{"booklet.pdf", "Ghostscript", 0, false},
                      RealFile{"booklet_cairo.pdf", "cairo", 0, false},
                      RealFile{"booklet_united.pdf", "pdfunite", 0, true},
                      RealFile{"booklet.pdf", "qpdf", 0, false,
                               [](QPDFWriter& w) {
                                   w.setObjectStreamMode(qpdf_o_generate);
                                   w.setMinimumPDFVersion("1.5");
                               }},
                      RealFile{"booklet_wrong_lengths.pdf", "Ghostscript_wrong_lengths", 0, true},
                      RealFile{"booklet_cairo_broken_xref.pdf", "cairo_broken_xref", COSF_PDFL_Impl::kOpenRepair, true},
                      RealFile{"booklet_united_no_xref.pdf", "pdfunite_no_xref", COSF_PDFL_Impl::kOpenRepair, true},
                      RealFile{"booklet_cycles.pdf", "qpdf_cycles", 0, false}),
    [](const ::testing::TestParamInfo<RealFile>& file) { return std::string(file.param.producer); });
