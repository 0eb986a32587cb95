/*
 * Runs the host's path, file, stream, error code and Cos document calls against real files and
 * checks what a caller gets back. Tests that need files write them into a HOST_TestFolder, turn
 * the name into a path handle with MakePath, and release that handle when done. File calls report
 * failure as a returned error code, while path creation, stream reads and Cos opens throw
 * HOST_Exception. BindingCode joins the two ways by mapping either kind of code to the number the
 * binding would report.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "HOST/HOST_AcroSupport.h"
#include "HOST/HOST_Core.h"
#include "HOST/HOST_Cos.h"
#include "HOST/HOST_Errors.h"
#include "HOST/HOST_Exception.h"
#include "HOST/HOST_FileTables.h"
#include "HOST_TestFiles.h"

namespace {

// The caller owns the returned handle and gives it back with ASFileSysReleasePath; closing a file
// or document opened from it does not replace that release.
ASPathName MakePath(const std::string& text) {
    return HOST_AcroSupport::ASFileSysCreatePathName(HOST_AcroSupport::ASGetDefaultFileSys(),
                                                     HOST_Core::ASAtomFromString("Cstring"), text.c_str(), nullptr);
}

TEST(HOST_AcroSupport, PathsAndDeviceIndependentTexts) {
    ASFileSys fs = HOST_AcroSupport::ASGetDefaultFileSys();
    // Counted before the first path is made and compared with the count at the end, so paths left
    // by other tests in the same process do not matter.
    size_t paths = HOST_FileTables::CountPaths();
    ASPathName p = MakePath("/some/folder/file.pdf");
    char* text = HOST_AcroSupport::ASFileSysDIPathFromPath(fs, p, 0);
    EXPECT_STREQ(text, "/some/folder/file.pdf");
    HOST_AcroSupport::ASfree(text);
    // A relative path is resolved against the folder that holds p, not against p itself: file.pdf
    // is dropped and Help/guide.pdf is put after /some/folder/.
    ASPathName help = HOST_AcroSupport::ASFileSysPathFromDIPath(fs, "Help/guide.pdf", p);
    char* helpText = HOST_AcroSupport::ASFileSysDIPathFromPath(fs, help, 0);
    EXPECT_STREQ(helpText, "/some/folder/Help/guide.pdf");
    HOST_AcroSupport::ASfree(helpText);
    // Empty text with no base path gives the null handle, so there is nothing to release and the
    // count below still balances.
    EXPECT_EQ(HOST_AcroSupport::ASFileSysPathFromDIPath(fs, "", 0), 0u);
    HOST_AcroSupport::ASFileSysReleasePath(fs, help);
    // File system 0 is accepted here too; the count on the next line shows that the path was
    // really released.
    HOST_AcroSupport::ASFileSysReleasePath(0, p);
    EXPECT_EQ(HOST_FileTables::CountPaths(), paths);
    EXPECT_THROW(HOST_AcroSupport::ASFileSysCreatePathName(fs, HOST_Core::ASAtomFromString("NoSuchType"), "/x", nullptr),
                 HOST_Exception);
}

TEST(HOST_AcroSupport, FilesOpenWithErrorCodesAndSetTheirEndOnlyWhenNothingWasSaved) {
    HOST_TestFolder folder;
    ASFileSys fs = HOST_AcroSupport::ASGetDefaultFileSys();
    ASFile file = 0;
    ASPathName missing = MakePath(folder.File("missing"));
    ASErrorCode error = HOST_AcroSupport::ASFileSysOpenFile(fs, missing, ASFILE_READ, &file);
    EXPECT_EQ(HOST_Errors::System(error), HOST_ErrSysFile);
    EXPECT_EQ(HOST_Errors::Number(error), HOST_ErrFileNotFound);
    EXPECT_EQ(file, 0u);
    ASPathName dir = MakePath(folder.Path());
    // Mode 7 creates a missing file, yet on a folder it still fails, with a number of its own.
    EXPECT_EQ(HOST_Errors::Number(HOST_AcroSupport::ASFileSysOpenFile(fs, dir, 7, &file)), HOST_ErrFileIsFolder);

    // Mode 7 creates the file; a pending end of file empties it on close.
    ASSERT_EQ(HOST_AcroSupport::ASFileSysOpenFile(fs, missing, 7, &file), 0);
    // Written by name and not through the open handle, so that the file has content to lose.
    // Without this the empty read after the close would prove nothing.
    HOST_WriteBytes(folder.File("missing"), "content");
    HOST_AcroSupport::ASFileSetEOF(file, 0);
    // This is a handle separate from the one the file was opened with and needs its own release;
    // missing stays valid and is used again below.
    ASPathName again = HOST_AcroSupport::ASFileAcquirePathName(file);
    char* text = HOST_AcroSupport::ASFileSysDIPathFromPath(HOST_AcroSupport::ASFileGetFileSys(file), again, 0);
    EXPECT_EQ(std::string(text), folder.File("missing"));
    HOST_AcroSupport::ASfree(text);
    HOST_AcroSupport::ASFileSysReleasePath(fs, again);
    EXPECT_EQ(HOST_AcroSupport::ASFileClose(file), 0);
    EXPECT_EQ(HOST_ReadBytes(folder.File("missing")), "");
    EXPECT_NE(HOST_AcroSupport::ASFileClose(file), 0) << "a second close reports an error";

    ASFileSysItemPropsRec props{};
    props.size = sizeof props;
    EXPECT_EQ(HOST_AcroSupport::ASFileSysGetItemProps(fs, missing, &props), 0);
    EXPECT_TRUE(props.isThere);
    EXPECT_EQ(props.type, kASFileObjTypeFile);
    EXPECT_TRUE(props.modDateKnown);
    EXPECT_GE(props.modDate.year, 2000);
    ASPathName none = MakePath(folder.File("none"));
    props.size = sizeof props;
    // The record still holds isThere from the successful call, so the check below shows that a
    // failing call writes the record as well.
    EXPECT_NE(HOST_AcroSupport::ASFileSysGetItemProps(fs, none, &props), 0);
    EXPECT_FALSE(props.isThere);
    for (ASPathName p : {missing, dir, none}) HOST_AcroSupport::ASFileSysReleasePath(fs, p);
}

TEST(HOST_AcroSupport, StreamsReadInItemsUntilTheEnd) {
    struct Source {
        int left = 10;
    } source;
    ASStm stm = HOST_AcroSupport::ASProcStmRdOpen(
        [](char* buffer, ASInt32 size, void* data) -> ASInt32 {
            auto* s = static_cast<Source*>(data);
            if (s->left == 0 || size <= 0) return 0;
            buffer[0] = 'x';
            --s->left;
            return 1;  // one byte per call: the stream asks again until it has enough
        },
        &source);
    char buffer[8];
    // The result counts items, not bytes. Of the 10 bytes, 4 items of 2 take 8, the next read asks
    // for 8 and gets the remaining 2, and the last gets 0.
    EXPECT_EQ(HOST_AcroSupport::ASStmRead(buffer, 2, 4, stm), 4);
    EXPECT_EQ(HOST_AcroSupport::ASStmRead(buffer, 1, 8, stm), 2);
    EXPECT_EQ(HOST_AcroSupport::ASStmRead(buffer, 1, 8, stm), 0);
    HOST_AcroSupport::ASStmClose(stm);
    EXPECT_THROW(HOST_AcroSupport::ASStmRead(buffer, 1, 8, stm), HOST_Exception);
}

// The binding turns host codes into its own codes by error system and number;
// the host's codes are chosen so that each failure lands where it belongs.
int BindingCode(ASErrorCode code) {
    // The system has to be looked at before the number, because numbers repeat between systems: 4
    // gives 1127007 in system 1, 1127011 in system 2 and 1127004 in system 3. The values are
    // written as literals, so a changed HOST_Err constant can show up as a failure in the table
    // test.
    int s = HOST_Errors::System(code), n = HOST_Errors::Number(code);
    if (s == 1) return n == 1 || n == 3 ? 1127005 : n == 4 ? 1127007 : n == 5 ? 1127008 : n == 27 ? 1127003 : 1127011;
    if (s == 2) return n == 1 || n == 3 ? 1127005 : 1127011;
    if (s == 3) return n == 4 ? 1127004 : n == 29 ? 1127007 : (n >= 39 && n <= 41) ? 1127003 : 1127011;
    return 1127011;
}

TEST(HOST_AcroSupport, HostCodesLandOnTheBindingsCodes) {
    struct Case {
        int system, number, expected;
    } cases[] = {
        {HOST_ErrSysPDDoc, HOST_ErrPDBadPassword, 1127003},  {HOST_ErrSysPDDoc, HOST_ErrPDNeedPassword, 1127003},
        {HOST_ErrSysPDDoc, HOST_ErrPDNoPermission, 1127003}, {HOST_ErrSysCos, HOST_ErrCosEncrypted, 1127003},
        {HOST_ErrSysCos, HOST_ErrCosDamaged, 1127005},       {HOST_ErrSysCos, HOST_ErrCosBadHeader, 1127005},
        {HOST_ErrSysCosSyntax, HOST_ErrSyntaxError, 1127005}, {HOST_ErrSysPDDoc, HOST_ErrPDOpenFailed, 1127004},
        {HOST_ErrSysCos, HOST_ErrCosWriteFailed, 1127007},   {HOST_ErrSysPDDoc, HOST_ErrPDSaveFailed, 1127007},
        {HOST_ErrSysCos, HOST_ErrCosReadFailed, 1127008},    {HOST_ErrSysCos, HOST_ErrCosBadObject, 1127011},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BindingCode(HOST_Errors::Error(c.system, c.number)), c.expected) << c.system << "/" << c.number;
}

TEST(HOST_AcroSupport, CosLevelOpenOfAnEncryptedFileIsASecurityError) {
    HOST_TestFolder folder;
    std::string path = folder.File("locked.pdf");
    HOST_MakePDF(path, 1, [](QPDFWriter& w) {
        // Both passwords are set and the permissions are granted, so the open below fails for want
        // of a password, not for a denied permission.
        w.setR6EncryptionParameters("pw", "pw2", true, true, true, true, true, true, qpdf_r3p_full, true);
    });
    ASPathName p = MakePath(path);
    CosDocOpenParamsRec open{sizeof open, 1, 0, p, "%PDF-"};
    try {
        HOST_Cos::CosDocOpenWithParams(&open);
        FAIL();
    } catch (const HOST_Exception& e) {
        // Compared after mapping, so either an encrypted file error of the Cos system or a
        // password error of the PDDoc system would pass.
        EXPECT_EQ(BindingCode(e.GetCode()), 1127003);
    }
    HOST_AcroSupport::ASFileSysReleasePath(0, p);
}

TEST(HOST_AcroSupport, BareFilesWithHugeObjectNumbersAreWrittenCompactly) {
    HOST_TestFolder folder;
    std::string path = folder.File("sparse.prefs");
    std::string body = "%VornPrefs-1.0\n2000000000 0 obj\n<< /A 1 /B null >>\nendobj\n";
    // Taken before the table is appended, since startxref must give the offset of the word xref.
    // The entry's offset 15 is the length of the header line with its newline, so a header of
    // another length needs another offset.
    size_t xref = body.size();
    body += "xref\n0 1\n0000000000 65535 f \n2000000000 1\n0000000015 00000 n \ntrailer\n<< /Size 2000000001 /Root "
            "2000000000 0 R >>\nstartxref\n" +
            std::to_string(xref) + "\n%%EOF\n";
    HOST_WriteBytes(path, body);
    ASPathName p = MakePath(path);
    CosDocOpenParamsRec open{sizeof open, 1, 0, p, "%VornPrefs-"};
    CosDoc doc = HOST_Cos::CosDocOpenWithParams(&open);
    CosObj root = HOST_Cos::CosDocGetRoot(doc);
    EXPECT_EQ(HOST_Cos::CosIntegerValue(HOST_Cos::CosDictGet(root, HOST_Core::ASAtomFromString("A"))), 1);
    // A key whose value is null counts as known here, although PDF treats such an entry as absent;
    // it must also survive the save and the second open.
    EXPECT_TRUE(HOST_Cos::CosDictKnown(root, HOST_Core::ASAtomFromString("B")));
    CosDocSaveParamsRec save{sizeof save, "%VornPrefs-1.3"};
    HOST_Cos::CosDocSaveWithParams(doc, 0, 11, &save);
    HOST_Cos::CosDocClose(doc);
    // A table with a 20-byte row for every number up to 2000000000 would take about 40 GB, so a
    // small file shows that the gaps are not filled.
    EXPECT_LT(HOST_ReadBytes(path).size(), 1000u);
    // The same parameters serve again: the path is still held, and the new header 1.3 still begins
    // with the expected prefix.
    CosDoc again = HOST_Cos::CosDocOpenWithParams(&open);
    EXPECT_TRUE(HOST_Cos::CosDictKnown(HOST_Cos::CosDocGetRoot(again), HOST_Core::ASAtomFromString("B")));
    HOST_Cos::CosDocClose(again);
    HOST_AcroSupport::ASFileSysReleasePath(0, p);
}

}  // namespace

namespace {

TEST(HOST_AcroSupport, APDFOpenedAtTheCosLevelIsSavedAsAPDFOfTheHeadersVersion) {
    HOST_TestFolder folder;
    std::string path = folder.File("objstm.pdf");
    // Forces object streams into the source file, so that the save has something to unpack.
    HOST_MakePDF(path, 2, [](QPDFWriter& w) { w.setObjectStreamMode(qpdf_o_generate); });
    ASPathName p = MakePath(path);
    CosDocOpenParamsRec open{sizeof open, 0, 0, p, "%PDF-"};
    CosDoc doc = HOST_Cos::CosDocOpenWithParams(&open);
    CosObj root = HOST_Cos::CosDocGetRoot(doc);
    EXPECT_EQ(HOST_Cos::CosObjGetType(HOST_Cos::CosDictGet(root, HOST_Core::ASAtomFromString("Pages"))), CosDict);
    CosDocSaveParamsRec save{sizeof save, "%PDF-1.4"};
    HOST_Cos::CosDocSaveWithParams(doc, 0, 11, &save);
    HOST_Cos::CosDocClose(doc);
    std::string bytes = HOST_ReadBytes(path);
    EXPECT_EQ(bytes.substr(0, 8), "%PDF-1.4");
    // The search in raw bytes is enough, because an object stream's own dictionary is written
    // uncompressed and would show its type.
    EXPECT_EQ(bytes.find("/ObjStm"), std::string::npos) << "no object streams before 1.5";
    HOST_AcroSupport::ASFileSysReleasePath(0, p);
}

}  // namespace
