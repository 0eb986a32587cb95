// Files whose objects are damaged: what qpdf can recover is recovered when
// the object is first read, with warnings that the caller reads per document
// (the "DocWarnings" table); an object that cannot be read is an error where
// it would be handed out, never a silent null, and a save that would write
// null in its place fails. An impossible page count is repaired on open.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "HOST/HOST_AcroSupport.h"
#include "HOST/HOST_Cos.h"
#include "HOST/HOST_DocWarnings.h"
#include "HOST/HOST_Errors.h"
#include "HOST/HOST_FileTables.h"
#include "HOST/HOST_Kernel.h"
#include "HOST/HOST_PDModel.h"
#include "HOST_DrawTestPdf.h"
#include "HOST_TestErrors.h"
#include "HOST_TestFiles.h"
#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Flate.hh>

using host_test::A;
using host_test::E;
using host_test::ErrorOf;

namespace {

const std::string kFirst = "1 0 0 rg 10 10 30 30 re f";
const std::string kSecond = "0 0 1 rg 50 50 30 30 re f";

// One page whose /Contents are two streams, objects 4 and 5; second is the
// text of object 5.
std::string TwoStreamPage(const std::string& second, const std::string& count = "1") {
    return HOST_MakePdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count " + count + " >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents [4 0 R 5 0 R] >>",
        HOST_Stream(kFirst),
        second,
    });
}

// The second stream with a /Length 40 bytes too long.
std::string WrongLength() {
    return "<< /Length " + std::to_string(kSecond.size() + 40) + " >>\nstream\n" + kSecond + "\nendstream";
}

PDDoc Open(const std::string& path, bool repair) {
    ASPathName name = HOST_FileTables::NewPath(path);
    PDDoc doc = 0;
    try {
        doc = HOST_PDModel::PDDocOpenEx(name, 0, nullptr, nullptr, repair);
    } catch (...) {
        HOST_AcroSupport::ASFileSysReleasePath(0, name);
        throw;
    }
    HOST_AcroSupport::ASFileSysReleasePath(0, name);
    return doc;
}

void SaveFull(PDDoc doc, const std::string& path) {
    PDDocSaveParamsRec rec{};
    rec.size = sizeof rec;
    rec.saveFlags = PDSaveFull;
    ASPathName name = HOST_FileTables::NewPath(path);
    rec.newPath = name;
    try {
        HOST_PDModel::PDDocSaveWithParams(doc, &rec);
    } catch (...) {
        HOST_AcroSupport::ASFileSysReleasePath(0, name);
        throw;
    }
    HOST_AcroSupport::ASFileSysReleasePath(0, name);
}

CosObj Contents(PDDoc doc) {
    PDPage page = HOST_PDModel::PDDocAcquirePage(doc, 0);
    CosObj contents = HOST_Cos::CosDictGet(HOST_PDModel::PDPageGetCosObj(page), A("Contents"));
    HOST_PDModel::PDPageRelease(page);
    return contents;
}

std::string ReadStream(CosObj stream) { return HOST_ReadStm(HOST_Cos::CosStreamOpenStm(stream, CosStreamDecoded)); }

// The document's warnings through the host's table, as a caller reads them.
std::vector<std::string> Warnings(PDDoc doc) {
    const HOST_Table* table = HOST_Kernel::FindTable("DocWarnings", HOST_DOCWARNINGS_VERSION);
    EXPECT_NE(table, nullptr);
    if (!table) return {};
    auto count = table->GetAs<HOST_PROC_CosDocGetWarningCount>(HOST_SEL_CosDocGetWarningCount);
    auto get = table->GetAs<HOST_PROC_CosDocGetWarning>(HOST_SEL_CosDocGetWarning);
    CosDoc cos = HOST_PDModel::PDDocGetCosDoc(doc);
    std::vector<std::string> out;
    for (ASInt32 i = 0, n = count(cos); i < n; ++i) {
        std::string text(static_cast<size_t>(get(cos, i, nullptr, 0)) + 1, '\0');
        get(cos, i, text.data(), static_cast<ASInt32>(text.size()));
        text.resize(text.size() - 1);
        out.push_back(text);
    }
    return out;
}

bool Mentions(const std::vector<std::string>& warnings, const std::string& words) {
    for (const std::string& w : warnings)
        if (w.find(words) != std::string::npos) return true;
    return false;
}

int QpdfCheck(const std::string& path) {
    return std::system(("qpdf --check '" + path + "' >/dev/null 2>&1").c_str());
}

}  // namespace

// A content stream whose /Length is wrong is recovered when it is read, also
// in a file opened without repair; the warnings say what happened, and a
// copy saved from the document holds the stream.
TEST(HOST_DamagedFiles, AStreamWithAWrongLengthIsRecoveredWithWarnings) {
    HOST_Kernel::Initialize();
    HOST_TestFolder folder;
    std::string path = folder.File("length.pdf"), saved = folder.File("saved.pdf");
    HOST_WriteBytes(path, TwoStreamPage(WrongLength()));
    PDDoc doc = Open(path, false);
    for (const std::string& w : Warnings(doc)) ADD_FAILURE() << "before reading: " << w;
    CosObj contents = Contents(doc);
    ASSERT_EQ(HOST_Cos::CosArrayLength(contents), 2);
    CosObj second = HOST_Cos::CosArrayGet(contents, 1);
    ASSERT_EQ(HOST_Cos::CosObjGetType(second), CosStream);
    EXPECT_EQ(ReadStream(second).substr(0, kSecond.size()), kSecond);
    std::vector<std::string> warnings = Warnings(doc);
    EXPECT_TRUE(Mentions(warnings, "object 5 0")) << warnings.size();
    EXPECT_TRUE(Mentions(warnings, "stream length"));
    // A text cut to the caller's buffer is still terminated.
    const HOST_Table* table = HOST_Kernel::FindTable("DocWarnings", HOST_DOCWARNINGS_VERSION);
    char small[4] = {'x', 'x', 'x', 'x'};
    auto get = table->GetAs<HOST_PROC_CosDocGetWarning>(HOST_SEL_CosDocGetWarning);
    EXPECT_GT(get(HOST_PDModel::PDDocGetCosDoc(doc), 0, small, 4), 3);
    EXPECT_EQ(small[3], '\0');
    EXPECT_EQ(ErrorOf([&] { get(HOST_PDModel::PDDocGetCosDoc(doc), static_cast<ASInt32>(warnings.size()), small, 4); }),
              E(HOST_ErrSysGeneral, HOST_ErrBadParameter));

    SaveFull(doc, saved);
    HOST_PDModel::PDDocClose(doc);
    EXPECT_EQ(QpdfCheck(saved), 0);
    PDDoc again = Open(saved, false);
    CosObj copied = HOST_Cos::CosArrayGet(Contents(again), 1);
    ASSERT_EQ(HOST_Cos::CosObjGetType(copied), CosStream);
    EXPECT_EQ(ReadStream(copied).substr(0, kSecond.size()), kSecond);
    EXPECT_TRUE(Warnings(again).empty());
    HOST_PDModel::PDDocClose(again);
}

// An object that cannot be read (its offset leads to garbage, and it is
// nowhere else in the file) is an error where it would be handed out, and a
// save that would write null in its place fails and leaves no file.
TEST(HOST_DamagedFiles, AnObjectThatCannotBeReadIsAnErrorNotNull) {
    HOST_Kernel::Initialize();
    HOST_TestFolder folder;
    std::string path = folder.File("gone.pdf"), saved = folder.File("saved.pdf");
    std::string bytes = TwoStreamPage(HOST_Stream(kSecond));
    size_t at = bytes.find("5 0 obj");
    bytes.replace(at, 7, "garbage");
    HOST_WriteBytes(path, bytes);
    PDDoc doc = Open(path, false);
    CosObj contents = Contents(doc);
    EXPECT_EQ(HOST_Cos::CosObjGetType(HOST_Cos::CosArrayGet(contents, 0)), CosStream);
    EXPECT_EQ(ErrorOf([&] { HOST_Cos::CosArrayGet(contents, 1); }), E(HOST_ErrSysCos, HOST_ErrCosDamaged));
    EXPECT_TRUE(Mentions(Warnings(doc), "object 5 0"));
    EXPECT_EQ(ErrorOf([&] { SaveFull(doc, saved); }), E(HOST_ErrSysPDDoc, HOST_ErrPDSaveFailed));
    EXPECT_TRUE(HOST_ReadBytes(saved).empty());
    HOST_PDModel::PDDocClose(doc);
}

// A root /Count that does not fit the host's integers, or names more pages
// than the file has objects, is replaced by the number of pages the tree
// holds, with a warning; a possible count stays as the file has it.
TEST(HOST_DamagedFiles, AnImpossiblePageCountCountsThePagesThatExist) {
    HOST_Kernel::Initialize();
    HOST_TestFolder folder;
    struct Case {
        const char* count;
        ASInt32 read;
        bool repaired;
    } cases[] = {{"4294967297", 1, true}, {"-4294967297", static_cast<ASInt32>(0x80000000u), false},
                 {"1000", 1, true}, {"3", 3, false}, {"1", 1, false}};
    for (const Case& c : cases) {
        std::string path = folder.File("count.pdf");
        HOST_WriteBytes(path, TwoStreamPage(HOST_Stream(kSecond), c.count));
        PDDoc doc = Open(path, false);
        EXPECT_EQ(HOST_PDModel::PDDocGetNumPages(doc), 1) << c.count;
        CosObj pages = HOST_Cos::CosDictGet(HOST_Cos::CosDocGetRoot(HOST_PDModel::PDDocGetCosDoc(doc)), A("Pages"));
        EXPECT_EQ(HOST_Cos::CosIntegerValue(HOST_Cos::CosDictGet(pages, A("Count"))), c.read) << c.count;
        EXPECT_EQ(Mentions(Warnings(doc), "page count"), c.repaired) << c.count;
        HOST_PDModel::PDDocClose(doc);
    }
}

// A page tree that lists itself among its kids is repaired when its pages
// are first counted: the repeated entry is dropped, with a warning.
TEST(HOST_DamagedFiles, APageTreeThatListsItselfIsRepaired) {
    HOST_Kernel::Initialize();
    HOST_TestFolder folder;
    std::string path = folder.File("loop.pdf"), saved = folder.File("saved.pdf");
    HOST_WriteBytes(path, HOST_MakePdf({
                              "<< /Type /Catalog /Pages 2 0 R >>",
                              "<< /Type /Pages /Kids [3 0 R 2 0 R] /Count 1 >>",
                              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R >>",
                              HOST_Stream(kFirst),
                          }));
    PDDoc doc = Open(path, false);
    EXPECT_EQ(HOST_PDModel::PDDocGetNumPages(doc), 1);
    EXPECT_TRUE(Mentions(Warnings(doc), "listed again"));
    SaveFull(doc, saved);
    HOST_PDModel::PDDocClose(doc);
    EXPECT_EQ(QpdfCheck(saved), 0);
}

// A page tree that lists the document catalog as a kid: the entry is dropped
// with a warning when the pages are read, the catalog keeps its entries, and
// the pages the tree holds besides are found.
TEST(HOST_DamagedFiles, ACatalogListedAsAKidIsDroppedAndLeftAsItWas) {
    HOST_Kernel::Initialize();
    HOST_TestFolder folder;
    const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 5 0 R >>";
    struct Case {
        const char* what;
        std::string root;
        ASInt32 pages;
    } cases[] = {
        {"between two pages", "<< /Type /Pages /Kids [3 0 R 1 0 R 4 0 R] /Count 2 >>", 2},
        {"the only kid, no count", "<< /Kids [1 0 R] >>", 0},
        {"the only kid, a count of 1", "<< /Type /Pages /Kids [1 0 R] /Count 1 >>", 0},
        {"with a count that cannot be true", "<< /Type /Pages /Kids [1 0 R 3 0 R] /Count 4294967297 >>", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = folder.File("catalog.pdf"), saved = folder.File("saved.pdf");
        HOST_WriteBytes(path, HOST_MakePdf({"<< /Type /Catalog /Pages 2 0 R >>", c.root, page, page, HOST_Stream(kFirst)}));
        PDDoc doc = Open(path, false);
        CosDoc cos = HOST_PDModel::PDDocGetCosDoc(doc);
        EXPECT_EQ(HOST_PDModel::PDDocGetNumPages(doc), c.pages);
        for (ASInt32 i = 0; i < c.pages; ++i) {
            PDPage p = HOST_PDModel::PDDocAcquirePage(doc, i);
            EXPECT_EQ(HOST_Cos::CosObjGetID(HOST_PDModel::PDPageGetCosObj(p)), 3 + i);
            HOST_PDModel::PDPageRelease(p);
        }
        CosObj catalog = HOST_Cos::CosDocGetRoot(cos);
        EXPECT_EQ(HOST_Cos::CosNameValue(HOST_Cos::CosDictGet(catalog, A("Type"))), A("Catalog"));
        EXPECT_FALSE(HOST_Cos::CosDictKnown(catalog, A("MediaBox")));
        EXPECT_FALSE(HOST_Cos::CosDictKnown(catalog, A("Parent")));
        EXPECT_TRUE(Mentions(Warnings(doc), "catalog"));
        SaveFull(doc, saved);
        HOST_PDModel::PDDocClose(doc);
        EXPECT_EQ(QpdfCheck(saved), 0);
    }
}

namespace {

// A file written with object streams (catalog, page tree and page in object
// 1, the contents in object 5), cut short inside its cross-reference stream:
// no trailer and no cross-reference is left. `extra` comes before the cut.
std::string ObjectStreamsCutShort(const std::string& extra) {
    const std::vector<std::string> held = {"<< /Type /Catalog /Pages 3 0 R >>",
                                           "<< /Type /Pages /Kids [4 0 R] /Count 1 >>",
                                           "<< /Type /Page /Parent 3 0 R /MediaBox [0 0 100 100] /Contents 5 0 R >>"};
    std::string table, objects;
    for (size_t k = 0; k < held.size(); ++k) {
        table += std::to_string(k + 2) + " " + std::to_string(objects.size()) + " ";
        objects += held[k] + "\n";
    }
    const std::string data = table + objects;
    std::string out = "%PDF-1.5\n";
    out += "1 0 obj\n<< /Type /ObjStm /N 3 /First " + std::to_string(table.size()) + " /Length " +
           std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream\nendobj\n";
    out += "5 0 obj\n" + HOST_Stream(kFirst) + "\nendobj\n";
    out += extra;
    out += "6 0 obj\n<< /Type /XRef /Size 7 /W [1 2 1] /Root 2 0 R /Length 21 >>\nstream\n\x01\x00";
    return out;
}

}  // namespace

// A file cut short whose cross-reference was a stream opens with repair: the
// cross-reference is rebuilt from the objects found, those kept in object
// streams included, with a warning. A table that claims more objects than its
// stream holds costs nothing more; a file without a catalog stays damaged.
TEST(HOST_DamagedFiles, AFileCutShortWithObjectStreamsIsRebuiltFromItsObjects) {
    HOST_Kernel::Initialize();
    HOST_TestFolder folder;
    struct Case {
        const char* what;
        std::string bytes;
        bool opens;
        const char* warning;
    } cases[] = {
        {"cut in the cross-reference stream", ObjectStreamsCutShort(""), true,
         "rebuilt from the 6 objects found in the file, 3 of them in object streams"},
        {"a stream that claims two billion objects",
         ObjectStreamsCutShort("7 0 obj\n<< /Type /ObjStm /N 2000000000 /First 4 /Length 8 >>\nstream\n9 0 10 5\n"
                               "endstream\nendobj\n"),
         true, "rebuilt from the 8 objects found in the file, 4 of them in object streams"},
        {"no catalog", "%PDF-1.5\n5 0 obj\n" + HOST_Stream(kFirst) + "\nendobj\n6 0 obj\n<< /Type /XRef", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = folder.File("cut.pdf");
        HOST_WriteBytes(path, c.bytes);
        EXPECT_EQ(ErrorOf([&] { Open(path, false); }), E(HOST_ErrSysCos, HOST_ErrCosDamaged));
        if (!c.opens) {
            EXPECT_EQ(ErrorOf([&] { Open(path, true); }), E(HOST_ErrSysCos, HOST_ErrCosDamaged));
            continue;
        }
        PDDoc doc = Open(path, true);
        EXPECT_EQ(HOST_PDModel::PDDocGetNumPages(doc), 1);
        EXPECT_EQ(ReadStream(Contents(doc)), kFirst);
        EXPECT_TRUE(Mentions(Warnings(doc), c.warning));
        // A copy saved from it is a sound file of the same page.
        std::string saved = folder.File("saved.pdf");
        SaveFull(doc, saved);
        EXPECT_EQ(QpdfCheck(saved), 0);
        HOST_PDModel::PDDocClose(doc);
    }
}

// A file of another kind (text, an image, a font, an office document) is no
// PDF file: opening it says so, with or without repair, and its text names
// the file. A PDF file damaged beyond repair stays a damaged one.
TEST(HOST_DamagedFiles, AFileOfAnotherKindIsNotAPdfFile) {
    HOST_Kernel::Initialize();
    HOST_TestFolder folder;
    const std::string kinds[] = {
        "Notes for the job: call the printer on Monday.\n",
        std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
        std::string("PK\x03\x04\x14\0\x06\0", 8) + "[Content_Types].xml",
        std::string("\0\x01\0\0\0\x0c\0\x80\0\x03\0\x40", 12) + "OS/2",
    };
    for (const std::string& bytes : kinds) {
        const std::string path = folder.File("notes.txt");
        HOST_WriteBytes(path, bytes);
        for (bool repair : {false, true}) {
            EXPECT_EQ(ErrorOf([&] { Open(path, repair); }), E(HOST_ErrSysCos, HOST_ErrCosNotPDF)) << bytes;
            EXPECT_EQ(HOST_Errors::GetText(HOST_Errors::GetCurrent()), "The file is not a PDF file: " + path);
        }
    }
    const std::string damaged = folder.File("damaged.pdf");
    HOST_WriteBytes(damaged, "%PDF-1.4\n1 0 obj\n<< /Type /Pages >>\nendobj\n");
    EXPECT_EQ(ErrorOf([&] { Open(damaged, true); }), E(HOST_ErrSysCos, HOST_ErrCosDamaged));
}

// A cross-reference stream whose predictor rows are far wider than its
// entries (qpdf made buffers of two gigabytes for /Columns
// 9223372036854775807) is read with rows as wide as its entries, before qpdf
// reads the file: the document opens from its own cross-reference (nothing
// reconstructed), a warning says what was repaired, and the file itself is
// not changed. Values that agree with the entries are read as they are.
TEST(HOST_DamagedFiles, ACrossReferenceStreamIsReadWithRowsAsWideAsItsEntries) {
    HOST_Kernel::Initialize();
    HOST_TestFolder folder;
    const std::string plain = folder.File("plain.pdf"), packed = folder.File("packed.pdf");
    HOST_WriteBytes(plain, TwoStreamPage(HOST_Stream(kSecond)));
    ASSERT_EQ(std::system(("qpdf --object-streams=generate '" + plain + "' '" + packed + "'").c_str()), 0);
    const std::string written = HOST_ReadBytes(packed);
    const size_t at = written.find("/Columns ");
    ASSERT_NE(at, std::string::npos) << "qpdf writes a cross-reference stream with a predictor";
    const size_t end = written.find_first_not_of("0123456789", at + 9);
    const std::string columns = written.substr(at + 9, end - at - 9);
    struct Case {
        const char* what;
        std::string parms;
        std::string warning;  // empty: none
    } cases[] = {
        {"columns", "/Columns 9223372036854775807",
         "gives /Columns 9223372036854775807 for entries of " + columns + " bytes: read with /Columns " + columns},
        {"colours", "/Columns " + columns + " /Colors 2147483647",
         "gives /Colors 2147483647 for entries of " + columns + " bytes: read with /Colors 1"},
        {"as written", "/Columns " + columns, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = written;
        bytes.replace(at, end - at, c.parms);
        const std::string path = folder.File("columns.pdf");
        HOST_WriteBytes(path, bytes);
        PDDoc doc = Open(path, false);
        EXPECT_EQ(HOST_PDModel::PDDocGetNumPages(doc), 1);
        EXPECT_EQ(ReadStream(HOST_Cos::CosArrayGet(Contents(doc), 1)), kSecond);
        const std::vector<std::string> warnings = Warnings(doc);
        if (!c.warning.empty())
            EXPECT_TRUE(Mentions(warnings, c.warning)) << (warnings.empty() ? "no warning" : warnings[0]);
        else
            EXPECT_TRUE(warnings.empty()) << warnings[0];
        EXPECT_FALSE(Mentions(warnings, "reconstruct"));
        EXPECT_EQ(HOST_ReadBytes(path), bytes) << "the file is read, not changed";
        HOST_PDModel::PDDocClose(doc);
    }
}

namespace {

std::string Deflated(const std::string& data) {
    Pl_Buffer buffer("deflated");
    Pl_Flate flate("deflate", &buffer, Pl_Flate::a_deflate);
    flate.write(reinterpret_cast<const unsigned char*>(data.data()), data.size());
    flate.finish();
    std::unique_ptr<Buffer> bytes(buffer.getBuffer());
    return std::string(reinterpret_cast<const char*>(bytes->getBuffer()), bytes->getSize());
}

// A page (objects 1 to 4) whose file keeps object 5, a dictionary no page
// uses, in object stream 6 with the decoding parameters given; the
// cross-reference is a stream (object 7) of entries of 4 bytes.
std::string PageWithObjectStream(const std::string& parms) {
    std::string out = "%PDF-1.5\n";
    std::vector<size_t> at(8, 0);
    const std::vector<std::string> plain = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R >>",
                                            HOST_Stream(kFirst)};
    for (size_t i = 0; i < plain.size(); ++i) {
        at[i + 1] = out.size();
        out += std::to_string(i + 1) + " 0 obj\n" + plain[i] + "\nendobj\n";
    }
    const std::string packed = Deflated("5 0 << /Unused true >>");
    at[6] = out.size();
    out += "6 0 obj\n<< /Type /ObjStm /N 1 /First 4 /Filter /FlateDecode " + parms +
           " /Length " + std::to_string(packed.size()) + " >>\nstream\n" + packed + "\nendstream\nendobj\n";
    at[7] = out.size();
    std::string rows;
    auto row = [&rows](int type, size_t field, int extra) {
        rows += static_cast<char>(type);
        rows += static_cast<char>((field >> 8) & 0xFF);
        rows += static_cast<char>(field & 0xFF);
        rows += static_cast<char>(extra);
    };
    row(0, 0, 0);
    for (int i = 1; i <= 4; ++i) row(1, at[static_cast<size_t>(i)], 0);
    row(2, 6, 0);
    row(1, at[6], 0);
    row(1, at[7], 0);
    out += "7 0 obj\n<< /Type /XRef /Size 8 /W [1 2 1] /Root 1 0 R /Length " + std::to_string(rows.size()) +
           " >>\nstream\n" + rows + "\nendstream\nendobj\nstartxref\n" + std::to_string(at[7]) + "\n%%EOF\n";
    return out;
}

}  // namespace

// An object stream whose predictor rows are far wider than its data could
// decode to is read with rows of one byte, before any object is read (qpdf
// made two-gigabyte buffers for it when an object of it was read): the
// document opens and a warning says so. Rows that fit are read as written.
TEST(HOST_DamagedFiles, AnObjectStreamIsReadWithRowsNoWiderThanItsData) {
    HOST_Kernel::Initialize();
    HOST_TestFolder folder;
    for (const char* parms : {"/DecodeParms << /Predictor 12 /Columns 9223372036854775807 >>",
                              "/DecodeParms << /Predictor 12 /Columns 4 >>"}) {
        SCOPED_TRACE(parms);
        const std::string path = folder.File("objstm.pdf");
        HOST_WriteBytes(path, PageWithObjectStream(parms));
        PDDoc doc = Open(path, false);
        EXPECT_EQ(HOST_PDModel::PDDocGetNumPages(doc), 1);
        EXPECT_EQ(ReadStream(Contents(doc)), kFirst);
        const bool wide = std::string(parms).find("9223372036854775807") != std::string::npos;
        EXPECT_EQ(Mentions(Warnings(doc), "the object stream (object 6 0) gives /Columns 9223372036854775807, rows far "
                                          "wider than its data: read with /Columns 1"),
                  wide);
        HOST_PDModel::PDDocClose(doc);
    }
}
