/*
 * Feeds damaged copies of small PDF and bare Cos files to the host, and fails when anything but a
 * HOST_Exception comes out or when documents or pages stay open. Each test writes a seed file;
 * Mutate then edits a fresh copy of it per round, opens it, walks its objects through the Cos
 * calls and closes it. The edits come from a fixed pseudo-random sequence, so a failing round
 * comes back on the next run with the same seed bytes and rounds.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "HOST/HOST_AcroSupport.h"
#include "HOST/HOST_Core.h"
#include "HOST/HOST_Cos.h"
#include "HOST/HOST_Exception.h"
#include "HOST/HOST_FileTables.h"
#include "HOST/HOST_PDModel.h"
#include "HOST_TestFiles.h"

namespace {

// Visits every object reachable from the root through the Cos calls, with a
// budget so that a damaged file cannot keep the walk going.
void Walk(CosObj obj, int depth, int& budget) {
    // The budget is shared by the whole walk, the depth belongs to one branch: with a budget of
    // 2000 the first 2000 objects are visited, and nesting stops after depth 40.
    if (depth > 40 || --budget < 0) return;
    CosType type = HOST_Cos::CosObjGetType(obj);
    if (type == CosArray) {
        for (ASInt32 i = 0; i < HOST_Cos::CosArrayLength(obj); ++i) Walk(HOST_Cos::CosArrayGet(obj, i), depth + 1, budget);
    } else if (type == CosDict || type == CosStream) {
        struct Data {
            int depth;
            int* budget;
        } data{depth, &budget};
        HOST_Cos::CosObjEnum(
            obj,
            [](CosObj, CosObj value, void* d) -> ASBool {
                auto* walk = static_cast<Data*>(d);
                // An indirect value of a dictionary or stream is passed over here, while array
                // elements above are followed either way.
                if (!HOST_Cos::CosObjIsIndirect(value)) Walk(value, walk->depth + 1, *walk->budget);
                return 1;
            },
            &data);
        if (type == CosStream) {
            // Reads at most 256 of the bytes as stored, without decoding them; what they hold is
            // not checked.
            ASStm stm = HOST_Cos::CosStreamOpenStm(obj, CosStreamUnfiltered);
            char buffer[256];
            HOST_AcroSupport::ASStmRead(buffer, 1, sizeof buffer, stm);
            HOST_AcroSupport::ASStmClose(stm);
        }
    } else if (type == CosString) {
        ASInt32 n = 0;
        HOST_Cos::CosStringValue(obj, &n);
    }
}

// Opens mutated copies of a file; each must open or fail with a host error,
// and whatever opens must answer its calls.
void Mutate(const std::string& seedFile, const std::string& work, bool bare, int rounds) {
    std::string seed = HOST_ReadBytes(seedFile);
    unsigned x = 12345;
    auto next = [&] {
        // Gives 0 to 32767 by a fixed recurrence. Two draws are joined for an offset below, so
        // that it can reach beyond the first 32768 bytes.
        x = x * 214013u + 2531011u;
        return (x >> 16) & 0x7FFF;
    };
    ASPathName path = HOST_FileTables::NewPath(work);
    for (int round = 0; round < rounds; ++round) {
        std::string bytes = seed;
        int edits = 1 + next() % 8;
        for (int e = 0; e < edits; ++e) {
            size_t at = bytes.empty() ? 0 : (next() * 32768u + next()) % bytes.size();
            switch (next() % 4) {
            case 0: bytes[at] = static_cast<char>(next()); break;
            case 1: bytes.erase(at, next() % 64); break;
            // Up to 15 copies of one character out of 11 that PDF syntax uses, which unbalances
            // brackets, strings and references.
            case 2: bytes.insert(at, std::string(next() % 16, static_cast<char>("0 /<>[]()R\n"[next() % 11]))); break;
            case 3: bytes.resize(at); break;
            }
        }
        // An edit may have broken the first 11 bytes; the header is put back because the open
        // below names that same prefix.
        if (bare && bytes.compare(0, 11, "%VornPrefs-") != 0) bytes = "%VornPrefs-1.0\n" + bytes;
        HOST_WriteBytes(work, bytes);
        try {
            if (bare) {
                CosDocOpenParamsRec open{sizeof open, 1, 0, path, "%VornPrefs-"};
                CosDoc doc = HOST_Cos::CosDocOpenWithParams(&open);
                // A host error in the walk must not skip the close after it, or the count of open
                // documents at the end would not be zero.
                try {
                    int budget = 2000;
                    Walk(HOST_Cos::CosDocGetRoot(doc), 0, budget);
                } catch (const HOST_Exception&) {
                }
                HOST_Cos::CosDocClose(doc);
            } else {
                PDDoc doc = HOST_PDModel::PDDocOpenEx(path, 0, nullptr, nullptr, 1);
                try {
                    int budget = 2000;
                    Walk(HOST_Cos::CosDocGetRoot(HOST_PDModel::PDDocGetCosDoc(doc)), 0, budget);
                    ASInt32 pages = HOST_PDModel::PDDocGetNumPages(doc);
                    for (ASInt32 i = 0; i < pages && i < 10; ++i) {
                        PDPage page = HOST_PDModel::PDDocAcquirePage(doc, i);
                        ASFixedRect box;
                        HOST_PDModel::PDPageGetCropBox(page, &box);
                        HOST_PDModel::PDPageGetRotate(page);
                        HOST_PDModel::PDPageRelease(page);
                    }
                } catch (const HOST_Exception&) {
                }
                HOST_PDModel::PDDocClose(doc);
            }
        } catch (const HOST_Exception&) {
        }
    }
    HOST_AcroSupport::ASFileSysReleasePath(0, path);
    EXPECT_EQ(HOST_Cos::CountOpenDocs(), 0u);
    EXPECT_EQ(HOST_PDModel::CountAcquiredPages(), 0u);
}

int Rounds() {
    const char* env = std::getenv("HOST_MUTATION_ROUNDS");
    // Unset gives 150 rounds; text that is no number gives 0 by atoi, and then no copy is opened.
    return env ? std::atoi(env) : 150;
}

TEST(HOST_Robustness, MutatedPDFFilesOpenOrFailWithAHostError) {
    HOST_TestFolder folder;
    HOST_MakePDF(folder.File("seed.pdf"), 3);
    Mutate(folder.File("seed.pdf"), folder.File("work.pdf"), false, Rounds());
    // With object streams the same edits hit compressed objects and a cross-reference stream
    // instead of plain text.
    HOST_MakePDF(folder.File("seed2.pdf"), 3, [](QPDFWriter& w) { w.setObjectStreamMode(qpdf_o_generate); });
    Mutate(folder.File("seed2.pdf"), folder.File("work2.pdf"), false, Rounds());
}

TEST(HOST_Robustness, MutatedBareFilesOpenOrFailWithAHostError) {
    HOST_TestFolder folder;
    std::string seed = folder.File("seed.prefs");
    {
        // The seed document is closed within this block, since Mutate expects no open document
        // when it ends.
        CosDoc doc = HOST_Cos::CosDocCreate(0);
        CosObj root = HOST_Cos::CosDocGetRoot(doc);
        CosObj prefs = HOST_Cos::CosNewDict(doc, 1, 0);
        HOST_Cos::CosDictPut(root, HOST_Core::ASAtomFromString("VORN_Preferences"), prefs);
        for (int i = 0; i < 20; ++i) {
            std::string key = "Key" + std::to_string(i);
            HOST_Cos::CosDictPut(prefs, HOST_Core::ASAtomFromString(key.c_str()),
                                 i % 2 ? HOST_Cos::CosNewInteger(doc, 0, i) : HOST_Cos::CosNewString(doc, 0, "text", 4));
        }
        ASFile file = 0;
        ASPathName p = HOST_FileTables::NewPath(seed);
        HOST_AcroSupport::ASFileSysOpenFile(0, p, 7, &file);
        CosDocSaveParamsRec save{sizeof save, "%VornPrefs-1.3"};
        HOST_Cos::CosDocSaveToFile(doc, file, 11, &save);
        HOST_AcroSupport::ASFileClose(file);
        HOST_AcroSupport::ASFileSysReleasePath(0, p);
        HOST_Cos::CosDocClose(doc);
    }
    Mutate(seed, folder.File("work.prefs"), true, Rounds());
}

}  // namespace
