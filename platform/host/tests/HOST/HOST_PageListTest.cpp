// Pages of long documents found as they are asked for: in page order for
// every shape of tree, the same as reading the tree whole, and read whole
// (mended where needed) as soon as the tree turns out not to be regular.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>

#include <string>

#include "HOST/HOST_AcroSupport.h"
#include "HOST/HOST_Cos.h"
#include "HOST/HOST_DocWarnings.h"
#include "HOST/HOST_FileSource.h"
#include "HOST/HOST_FileTables.h"
#include "HOST/HOST_Kernel.h"
#include "HOST/HOST_PDModel.h"
#include "HOST/HOST_PageList.h"
#include "HOST_PageTree.h"
#include "HOST_TestErrors.h"
#include "HOST_TestFiles.h"

namespace {

PDDoc OpenDoc(const std::string& path) {
    ASPathName name = HOST_FileTables::NewPath(path);
    PDDoc doc = HOST_PDModel::PDDocOpenEx(name, 0, nullptr, nullptr, 0);
    HOST_AcroSupport::ASFileSysReleasePath(0, name);
    return doc;
}

int WidthOf(PDDoc doc, int index) {
    PDPage page = HOST_PDModel::PDDocAcquirePage(doc, index);
    ASFixedRect box{};
    HOST_PDModel::PDPageGetMediaBox(page, &box);
    HOST_PDModel::PDPageRelease(page);
    return (box.right - box.left) / 65536;
}

std::vector<std::string> DocumentWarnings(PDDoc doc) {
    const HOST_Table* table = HOST_Kernel::FindTable("DocWarnings", HOST_DOCWARNINGS_VERSION);
    if (!table) return {};
    auto count = table->GetAs<HOST_PROC_CosDocGetWarningCount>(HOST_SEL_CosDocGetWarningCount);
    auto get = table->GetAs<HOST_PROC_CosDocGetWarning>(HOST_SEL_CosDocGetWarning);
    CosDoc cos = HOST_PDModel::PDDocGetCosDoc(doc);
    std::vector<std::string> out;
    for (ASInt32 i = 0; i < count(cos); ++i) {
        char text[512];
        get(cos, i, text, sizeof text);
        out.emplace_back(text);
    }
    return out;
}

}  // namespace

// Pages asked for out of order, under flat, deep and wide trees: each is the
// page at its place, and its index is found back from its object.
TEST(HOST_PageList, PagesOfLongDocumentsAreFoundAtTheirPlaces) {
    HOST_Kernel::Initialize();
    HOST_TestFolder folder;
    for (int fanout : {0, 3, 40}) {
        std::string path = folder.File("tree.pdf");
        HOST_WriteBytes(path, HOST_PageTreePdf({1200, fanout}));
        PDDoc doc = OpenDoc(path);
        EXPECT_EQ(HOST_PDModel::PDDocGetNumPages(doc), 1200) << fanout;
        for (int i : {7, 0, 1199, 600, 1, 599, 1198}) {
            EXPECT_EQ(WidthOf(doc, i), 100 + i) << fanout;
            PDPage page = HOST_PDModel::PDDocAcquirePage(doc, i);
            EXPECT_EQ(HOST_PDModel::PDPageNumFromCosObj(HOST_PDModel::PDPageGetCosObj(page)), i) << fanout;
            HOST_PDModel::PDPageRelease(page);
        }
        EXPECT_EQ(host_test::ErrorOf([&] { HOST_PDModel::PDDocAcquirePage(doc, 1200); }),
                  host_test::E(HOST_ErrSysPDDoc, HOST_ErrPDBadPage));
        CosObj root = HOST_Cos::CosDocGetRoot(HOST_PDModel::PDDocGetCosDoc(doc));
        EXPECT_EQ(HOST_PDModel::PDPageNumFromCosObj(root), -1);
        HOST_PDModel::PDDocClose(doc);
    }
}

// A regular tree is never read whole, however far it is walked; an
// irregular one is read whole once the walk meets what is wrong with it.
TEST(HOST_PageList, OnlyIrregularTreesAreReadWhole) {
    HOST_TestFolder folder;
    struct Case {
        const char* what;
        HOST_PageTreeShape shape;
        long long firstCount;  // what the root claims
        bool whole;            // read whole once walked to the end
    } cases[] = {
        {"regular flat", {1200, 0}, 1200, false},
        {"regular deep", {1200, 2}, 1200, false},
        {"count too high", {1200, 10, 1300}, 1300, true},
        {"count too low", {1200, 10, 1100}, 1100, true},
        {"node listed twice", {1200, 10, -1, true}, 1200, true},
    };
    for (const Case& c : cases) {
        std::string path = folder.File("tree.pdf");
        HOST_WriteBytes(path, HOST_PageTreePdf(c.shape));
        QPDF q;
        q.setSuppressWarnings(true);
        q.processInputSource(std::make_shared<HOST_FileSource>(path));
        int reads = 0;
        HOST_PageList list(q, [&] {
            ++reads;
            try {
                q.updateAllPagesCache();
            } catch (std::exception&) {
                // A tree listing a node twice: qpdf refuses it; the pages
                // stay as it found them.
            }
        });
        EXPECT_EQ(list.Count(), c.firstCount) << c.what;
        EXPECT_EQ(reads, 0) << c.what;
        EXPECT_EQ(list.At(5).getKey("/MediaBox").getArrayItem(2).getIntValue(), 105) << c.what;
        EXPECT_EQ(list.IndexOf(q.getRoot().getObjGen()), -1) << c.what;  // walks to the end
        EXPECT_EQ(reads, c.whole ? 1 : 0) << c.what;
        EXPECT_EQ(list.ReadWhole(), c.whole) << c.what;
        if (!c.whole || c.shape.rootCount >= 0) {
            EXPECT_EQ(list.Count(), 1200) << c.what;
        }
    }
}

// A long document whose tree lists a node twice: once the walk meets the
// repeated node the tree is repaired as on opening a small one, with the
// warning, and every page is still found.
TEST(HOST_PageList, ARepeatedNodeInALongDocumentIsRepaired) {
    HOST_Kernel::Initialize();
    HOST_TestFolder folder;
    std::string path = folder.File("repeat.pdf");
    HOST_WriteBytes(path, HOST_PageTreePdf({1200, 10, -1, true}));
    PDDoc doc = OpenDoc(path);
    EXPECT_EQ(HOST_PDModel::PDDocGetNumPages(doc), 1200);
    EXPECT_EQ(WidthOf(doc, 1199), 1299);
    CosObj root = HOST_Cos::CosDocGetRoot(HOST_PDModel::PDDocGetCosDoc(doc));
    EXPECT_EQ(HOST_PDModel::PDPageNumFromCosObj(root), -1);
    bool warned = false;
    for (const std::string& w : DocumentWarnings(doc)) warned = warned || w.find("listed again") != std::string::npos;
    EXPECT_TRUE(warned);
    EXPECT_EQ(HOST_PDModel::PDDocGetNumPages(doc), 1200);
    EXPECT_EQ(WidthOf(doc, 0), 100);
    EXPECT_EQ(WidthOf(doc, 1199), 1299);
    HOST_PDModel::PDDocClose(doc);
}

// The file source reads as qpdf's own does: lines ended by CR, LF or both
// (several in a row skipped), a last line without an end, reads across the
// window's edge, seeks from every origin and a byte put back.
TEST(HOST_FileSource, ReadsLinesBytesAndSeeksLikeAFile) {
    HOST_TestFolder folder;
    std::string path = folder.File("bytes.bin");
    std::string bytes = "one\r\ntwo\n\n\rthree\rfour";
    std::string big(70000, 'x');
    big[65535] = '\n';
    HOST_WriteBytes(path, bytes + big + "end");
    HOST_FileSource in(path);
    EXPECT_EQ(in.readLine(100), "one");
    EXPECT_EQ(in.tell(), 5);
    EXPECT_EQ(in.readLine(100), "two");
    EXPECT_EQ(in.tell(), 11);
    EXPECT_EQ(in.readLine(100), "three");
    in.seek(-4, SEEK_END);
    EXPECT_EQ(in.findAndSkipNextEOL(), static_cast<qpdf_offset_t>(bytes.size() + big.size() + 3));
    in.seek(static_cast<qpdf_offset_t>(bytes.size()), SEEK_SET);
    EXPECT_EQ(in.findAndSkipNextEOL(), static_cast<qpdf_offset_t>(bytes.size() + 65535));
    char buffer[8] = {};
    in.seek(-2, SEEK_CUR);
    EXPECT_EQ(in.read(buffer, 4), 4u);
    EXPECT_EQ(std::string(buffer, 4), "x\nxx");
    EXPECT_EQ(in.getLastOffset(), static_cast<qpdf_offset_t>(bytes.size() + 65534));
    in.unreadCh('x');
    EXPECT_EQ(in.read(buffer, 8), 8u);
    EXPECT_EQ(std::string(buffer, 1), "x");
    in.seek(-3, SEEK_END);
    EXPECT_EQ(in.read(buffer, 8), 3u);
    EXPECT_EQ(std::string(buffer, 3), "end");
    EXPECT_EQ(in.read(buffer, 8), 0u);
    EXPECT_THROW(in.seek(-1, SEEK_SET), std::exception);
    EXPECT_EQ(host_test::ErrorOf([&] { HOST_FileSource missing(folder.File("missing.pdf")); }),
              host_test::E(HOST_ErrSysCos, HOST_ErrCosReadFailed));
}

// Files smaller than the window, and a file that grows while it is open,
// read to their end wherever reading starts.
TEST(HOST_FileSource, SmallFilesAndFilesThatGrowReadToTheirEnd) {
    HOST_TestFolder folder;
    for (std::size_t size : {std::size_t(1), std::size_t(4095), std::size_t(4097), std::size_t(20000)}) {
        std::string path = folder.File("small.bin");
        std::string bytes;
        for (std::size_t i = 0; i < size; ++i) bytes += static_cast<char>('a' + i % 26);
        HOST_WriteBytes(path, bytes);
        HOST_FileSource in(path);
        std::string all(size + 10, '\0');
        EXPECT_EQ(in.read(all.data(), all.size()), size);
        EXPECT_EQ(all.substr(0, size), bytes);
        in.seek(-1, SEEK_END);
        char last = 0;
        EXPECT_EQ(in.read(&last, 1), 1u);
        EXPECT_EQ(last, bytes.back());
        // Bytes appended after opening are read too.
        std::ofstream(path, std::ios::binary | std::ios::app) << std::string(70000, 'z') << "tail";
        in.seek(static_cast<qpdf_offset_t>(size) + 70000, SEEK_SET);
        char tail[8] = {};
        EXPECT_EQ(in.read(tail, 8), 4u) << size;
        EXPECT_EQ(std::string(tail, 4), "tail");
        in.seek(0, SEEK_SET);
        EXPECT_EQ(in.read(all.data(), size), size);
        EXPECT_EQ(all.substr(0, size), bytes);
    }
}

// Reads at the end of the file answer at once, however often they come (qpdf
// reads there repeatedly while it looks for a file's last lines); bytes
// appended at that end are read once the file's end is asked for again.
TEST(HOST_FileSource, ReadsAtTheEndAskTheFileOnceAndSeeItGrowAfterASeekToTheEnd) {
    HOST_TestFolder folder;
    for (std::size_t size : {std::size_t(100), std::size_t(4096), std::size_t(20000)}) {
        std::string path = folder.File("end.bin");
        HOST_WriteBytes(path, std::string(size, 'a'));
        HOST_FileSource in(path);
        std::string all(size + 10, '\0');
        EXPECT_EQ(in.read(all.data(), all.size()), size);
        const std::size_t reads = in.FileReads();
        char c = 0;
        for (int i = 0; i < 5; ++i) {
            in.seek(static_cast<qpdf_offset_t>(size), SEEK_SET);
            EXPECT_EQ(in.read(&c, 1), 0u) << size;
            in.seek(static_cast<qpdf_offset_t>(size), SEEK_SET);
            EXPECT_EQ(in.findAndSkipNextEOL(), static_cast<qpdf_offset_t>(size)) << size;
        }
        EXPECT_EQ(in.FileReads(), reads) << size;
        std::ofstream(path, std::ios::binary | std::ios::app) << "b\nc";
        in.seek(0, SEEK_END);
        EXPECT_EQ(in.tell(), static_cast<qpdf_offset_t>(size + 3));
        in.seek(static_cast<qpdf_offset_t>(size), SEEK_SET);
        char tail[8] = {};
        EXPECT_EQ(in.read(tail, sizeof tail), 3u) << size;
        EXPECT_EQ(std::string(tail, 3), "b\nc");
    }
}

// Reads that jump back and forth across a file larger than the blocks kept
// in memory (as a walk reads the objects of a long document), short ones and
// long ones (stream data), return the file's bytes wherever they start and
// end, and positions read before are served without reading the file again
// while their blocks are kept.
TEST(HOST_FileSource, ReadsThatJumpAroundReturnTheFilesBytes) {
    HOST_TestFolder folder;
    std::string path = folder.File("jumps.bin");
    std::string bytes(700000, '\0');
    std::uint32_t x = 12345;
    for (char& c : bytes) {
        x = x * 214013u + 2531011u;
        c = static_cast<char>((x >> 16) & 0xFF);
    }
    HOST_WriteBytes(path, bytes);
    HOST_FileSource in(path);
    std::string got(50000, '\0');
    for (int i = 0; i < 3000; ++i) {
        x = x * 214013u + 2531011u;
        const std::size_t at = (x >> 8) % bytes.size();
        const std::size_t length = 1 + (x >> 4) % (i % 10 == 0 ? got.size() : 5000);
        in.seek(static_cast<qpdf_offset_t>(at), SEEK_SET);
        const std::size_t expected = std::min(length, bytes.size() - at);
        ASSERT_EQ(in.read(got.data(), length), expected) << at;
        ASSERT_EQ(got.compare(0, expected, bytes, at, expected), 0) << at << " " << length;
    }
    // Two places far apart, read in turn: each is read from the file once.
    const std::size_t reads = in.FileReads();
    for (int i = 0; i < 100; ++i) {
        for (qpdf_offset_t at : {qpdf_offset_t(1000), qpdf_offset_t(600000)}) {
            in.seek(at, SEEK_SET);
            ASSERT_EQ(in.read(got.data(), 100), 100u);
            ASSERT_EQ(got.compare(0, 100, bytes, static_cast<std::size_t>(at), 100), 0);
        }
    }
    EXPECT_LE(in.FileReads() - reads, 2u);
}
