#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "HOST/HOST_AcroSupport.h"
#include "HOST/HOST_Cos.h"
#include "HOST/HOST_DocStore.h"
#include "HOST/HOST_FileTables.h"
#include "HOST/HOST_PDModel.h"
#include "HOST/HOST_StreamSpill.h"
#include "HOST_TestErrors.h"
#include "HOST_TestFiles.h"

namespace HOST_StreamSpillTest_cases {

using host_test::A;

namespace {

// $TMPDIR set for the scope.
struct TempDir {
    explicit TempDir(const std::string& path) {
        const char* old = std::getenv("TMPDIR");
        had = old != nullptr;
        if (had) before = old;
        ::setenv("TMPDIR", path.c_str(), 1);
    }
    ~TempDir() {
        if (had)
            ::setenv("TMPDIR", before.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    bool had = false;
    std::string before;
};

std::string Read(CosObj stream, ASInt32 mode) { return HOST_ReadStm(HOST_Cos::CosStreamOpenStm(stream, mode)); }

std::string Text(size_t size, int seed) {
    std::string text;
    text.reserve(size);
    for (size_t i = 0; i < size; ++i) text += static_cast<char>('a' + (i * 7 + i / 13 + static_cast<size_t>(seed)) % 26);
    return text;
}

struct Made {
    std::string key;
    std::string text;   // the decoded bytes
    std::string raw;    // the bytes as stored
};

// Streams of sizes around the threshold, stored as given and encoded by the
// host, put in the catalogue so that a save writes them.
std::vector<Made> MakeStreams(CosDoc cos) {
    const size_t sizes[] = {100, HOST_StreamSpill::kSpillFrom - 1, HOST_StreamSpill::kSpillFrom, 70000};
    std::vector<Made> made;
    int n = 0;
    for (size_t size : sizes) {
        for (bool flate : {false, true}) {
            Made m{std::to_string(n), Text(size, n), {}};
            m.key.insert(0, 1, 'S');
            ++n;
            auto shared = std::make_shared<std::string>(m.text);
            ASStm source = HOST_FileTables::NewMemoryStream(shared);
            CosObj attrs = HOST_Cos::CosNewDict(cos, 0, 0);
            if (flate) HOST_Cos::CosDictPut(attrs, A("Filter"), HOST_Cos::CosNewName(cos, 0, A("FlateDecode")));
            CosObj s = HOST_Cos::CosNewStream(cos, 1, source, -1, flate ? 1 : 0, attrs, HOST_Cos::CosNewNull(), -1);
            HOST_AcroSupport::ASStmClose(source);
            HOST_Cos::CosDictPut(HOST_Cos::CosDocGetRoot(cos), A(m.key.c_str()), s);
            m.raw = Read(s, CosStreamUnfiltered);
            made.push_back(std::move(m));
        }
    }
    return made;
}

void CheckStreams(CosDoc cos, const std::vector<Made>& made) {
    for (const Made& m : made) {
        SCOPED_TRACE(m.key);
        CosObj s = HOST_Cos::CosDictGet(HOST_Cos::CosDocGetRoot(cos), A(m.key.c_str()));
        EXPECT_EQ(Read(s, CosStreamDecoded), m.text);
        EXPECT_EQ(Read(s, CosStreamUnfiltered), m.raw);
        EXPECT_EQ(HOST_Cos::CosStreamLength(s), static_cast<ASInt32>(m.raw.size()));
        // The dictionary tells the length as it does for data in memory.
        EXPECT_EQ(HOST_Cos::CosIntegerValue(HOST_Cos::CosDictGet(s, A("Length"))), static_cast<ASInt32>(m.raw.size()));
    }
}

void Save(PDDoc doc, const std::string& path) {
    PDDocSaveParamsRec rec{};
    rec.size = sizeof rec;
    rec.saveFlags = PDSaveFull;
    ASPathName p = HOST_FileTables::NewPath(path);
    rec.newPath = p;
    HOST_PDModel::PDDocSaveWithParams(doc, &rec);
    HOST_AcroSupport::ASFileSysReleasePath(0, p);
}

}  // namespace

// The data of large new streams goes to a temporary file that has no name
// in its folder (nothing is left behind), and reads back the same, raw and
// decoded, from the document and from its saved file; small streams stay in
// memory. Where no file can be made the data stays in memory, just as well.
TEST(HOST_StreamSpill, LargeNewStreamsAreKeptInAFileAndReadBackTheSame) {
    HOST_TestFolder folder;
    struct Case {
        const char* name;
        std::string tmpdir;
        bool spills;
    };
    const Case cases[] = {
        {"a folder for temporary files", folder.File("tmp"), true},
        {"no such folder", folder.File("missing"), false},
    };
    std::filesystem::create_directory(folder.File("tmp"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp(c.tmpdir);
        PDDoc doc = HOST_PDModel::PDDocCreate();
        CosDoc cos = HOST_PDModel::PDDocGetCosDoc(doc);
        const std::vector<Made> made = MakeStreams(cos);
        long long large = 0;
        for (const Made& m : made)
            if (m.raw.size() >= HOST_StreamSpill::kSpillFrom) large += static_cast<long long>(m.raw.size());
        const HOST_StreamSpill& spill = *HOST_DocStore::GetCosDoc(cos).spill;
        EXPECT_EQ(spill.Size(), c.spills ? large : 0);
        EXPECT_EQ(spill.Usable(), c.spills);
        if (c.spills) {
            EXPECT_TRUE(std::filesystem::is_empty(c.tmpdir));
        }
        CheckStreams(cos, made);

        const std::string path = folder.File(c.spills ? "spilled.pdf" : "kept.pdf");
        Save(doc, path);
        HOST_PDModel::PDDocClose(doc);
        QPDF q;
        q.processFile(path.c_str());
        for (const Made& m : made) {
            SCOPED_TRACE(m.key);
            std::shared_ptr<Buffer> data = q.getRoot().getKey("/" + m.key).getStreamData(qpdf_dl_all);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize()), m.text);
        }
    }
}

}  // namespace HOST_StreamSpillTest_cases
