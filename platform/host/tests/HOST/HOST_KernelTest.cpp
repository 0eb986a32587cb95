/*
 * Tests the host's tables, atoms, error codes, callbacks and text objects by calling them in
 * process. The first case takes an extension's path: the Core table yields one procedure that
 * makes an atom of a name and another that finds a table by that atom; the other cases call the
 * host's classes directly. These calls take no context object, so the cases share what they make.
 * A case that needs a text to be unknown, as with "Kernel_NeverMade", relies on nothing else in
 * the program making it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "HOST/HOST_ASExtra.h"
#include "HOST/HOST_AcroSupport.h"
#include "HOST/HOST_Core.h"
#include "HOST/HOST_Errors.h"
#include "HOST/HOST_Exception.h"
#include "HOST/HOST_Kernel.h"

namespace {

// Asks for a version below the 0x70000 that the other tables are asked for. The result is a
// pointer that callers check before they use it.
const HOST_Table* Core() { return HOST_Kernel::FindTable("Core", 0x50000); }

TEST(HOST_Kernel, TablesAreFoundByNameAndVersionThroughCore) {
    const HOST_Table* core = Core();
    ASSERT_NE(core, nullptr);
    EXPECT_STREQ(core->name, "Core");
    HOST_HandshakeRec rec = HOST_Kernel::MakeHandshakeRec(HOST_Kernel::NewExtension("Tarvik.api"));
    EXPECT_EQ(rec.handshakeVersion, 0x20000u);
    EXPECT_EQ(rec.coreTable, core);

    // From here on tables are looked up through these two entries alone, so the test also shows
    // that the entries are filled and work together.
    auto atomFromString = core->GetAs<HOST_PROC_ASAtomFromString>(HOST_SEL_ASAtomFromString);
    auto getHFT = core->GetAs<HOST_PROC_ASExtensionMgrGetHFT>(HOST_SEL_ASExtensionMgrGetHFT);
    for (const char* name : {"AcroSupport", "Cos", "PDModel", "ASExtra"}) {
        const HOST_Table* t = getHFT(atomFromString(name), 0x70000);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_STREQ(t->name, name);
        EXPECT_EQ(getHFT(atomFromString(name), 0x20002), t) << "an older version is served by the newer table";
    }
    // A version above the table's own gives null, not the nearest older table: 0x70000 was served
    // above, 0x80000 is not.
    EXPECT_EQ(getHFT(atomFromString("AcroSupport"), 0x80000), nullptr);
    EXPECT_EQ(getHFT(atomFromString("NoSuchTable"), 0x10000), nullptr);
    // Entries that no caller uses are absent.
    EXPECT_EQ(core->Get(12), nullptr);
    EXPECT_EQ(core->Get(14), nullptr);
    EXPECT_EQ(core->Get(1000), nullptr);
}

TEST(HOST_Kernel, AtomsAreStableAndTheNullAtomIsNeverMade) {
    ASAtom a = HOST_Core::ASAtomFromString("Kernel_AtomTest");
    EXPECT_EQ(HOST_Core::ASAtomFromString("Kernel_AtomTest"), a);
    EXPECT_NE(a, ASAtomNull);
    EXPECT_STREQ(HOST_Core::ASAtomGetString(a), "Kernel_AtomTest");
    ASAtom found = ASAtomNull;
    EXPECT_TRUE(HOST_Core::ASAtomExistsForString("Kernel_AtomTest", &found));
    EXPECT_EQ(found, a);
    // Cleared because it still holds the atom found above; the last check of it would otherwise
    // fail even when a failed lookup leaves it alone.
    found = ASAtomNull;
    EXPECT_FALSE(HOST_Core::ASAtomExistsForString("Kernel_NeverMade", &found));
    EXPECT_EQ(found, ASAtomNull);
    EXPECT_THROW(HOST_Core::ASAtomGetString(ASAtomNull), HOST_Exception);
    // The text handed out stays in place while more atoms are made.
    const char* text = HOST_Core::ASAtomGetString(a);
    // Enough new atoms to make a store grow; one that moved its texts while growing would leave
    // the pointer taken above dangling.
    for (int i = 0; i < 2000; ++i) HOST_Core::ASAtomFromString(("Kernel_More" + std::to_string(i)).c_str());
    EXPECT_STREQ(text, "Kernel_AtomTest");
}

// Texts that share their length, their first and their last eight bytes
// (or differ only in one byte of a short text) are distinct atoms, however
// often they are looked up in turn; a name looked up with its slash gets
// the atom of the text without it.
TEST(HOST_Kernel, LookalikeTextsAreDistinctAtoms) {
    std::vector<std::string> texts;
    for (char c = 'a'; c <= 'z'; ++c) {
        // For 'a' this is 26 bytes, "Kernel_L" at the front and "_SameEnd" at the back; only the
        // byte at index 17 differs from one letter to the next. A hash or comparison of length and
        // ends alone would merge all 26.
        texts.push_back(std::string("Kernel_Lookalike_") + c + "_SameEnd");
        texts.push_back(std::string("Kn") + c);
    }
    std::vector<ASAtom> atoms;
    for (const std::string& t : texts) atoms.push_back(HOST_Core::ASAtomFromString(t.c_str()));
    // Long and short texts alternate in the list, so each lookup follows one of another text, and
    // later rounds meet whatever earlier ones left remembered.
    for (int round = 0; round < 3; ++round)
        for (size_t i = 0; i < texts.size(); ++i) {
            ASSERT_EQ(HOST_Core::ASAtomFromString(texts[i].c_str()), atoms[i]) << texts[i];
            ASSERT_EQ(HOST_Core::AtomFromName("/" + texts[i]), atoms[i]) << texts[i];
            ASSERT_STREQ(HOST_Core::ASAtomGetString(atoms[i]), texts[i].c_str());
        }
    EXPECT_EQ(std::set<ASAtom>(atoms.begin(), atoms.end()).size(), texts.size());
}

TEST(HOST_Kernel, RaiseThrowsTheCodeAndFramesNest) {
    ASErrorCode code = HOST_Errors::Build(4, 3, 40);
    EXPECT_EQ(HOST_Errors::System(code), 3);
    EXPECT_EQ(HOST_Errors::Number(code), 40);
    int depth = HOST_Core::GetFrameDepth();
    // The frame is pushed by hand and the raise leaves as a C++ exception that does not pop it.
    // The catch block has to, or the depth would stay one too high.
    HOST_Core::ASPushExceptionFrame(nullptr, nullptr);
    try {
        HOST_Core::ASRaise(code);
        FAIL();
    } catch (const HOST_Exception& e) {
        HOST_Core::ASPopExceptionFrame();
        EXPECT_EQ(e.GetCode(), code);
        EXPECT_EQ(HOST_Core::ASGetExceptionErrorCode(), code);
    }
    EXPECT_EQ(HOST_Core::GetFrameDepth(), depth);
}

TEST(HOST_Kernel, RegisteredErrorsKeepTheirTextsAndKnownCodesHaveOne) {
    // The same text registered twice gives two codes; texts are not merged, so a code identifies
    // its registration.
    ASErrorCode a = HOST_AcroSupport::ASRegisterErrorString(4, "Out of Memory\n\nTry again");
    ASErrorCode b = HOST_AcroSupport::ASRegisterErrorString(4, "Out of Memory\n\nTry again");
    EXPECT_NE(a, b);
    char buffer[512];
    EXPECT_STREQ(HOST_AcroSupport::ASGetErrorString(a, buffer, sizeof buffer), "Out of Memory\n\nTry again");
    HOST_AcroSupport::ASGetErrorString(HOST_Errors::Error(HOST_ErrSysPDDoc, HOST_ErrPDBadPassword), buffer,
                                       sizeof buffer);
    EXPECT_STREQ(buffer, "The password is not correct");
    // Eight bytes hold seven characters and the closing NUL, so the text is cut after "Out of "
    // and still terminated.
    char small[8];
    HOST_AcroSupport::ASGetErrorString(a, small, sizeof small);
    EXPECT_STREQ(small, "Out of ");
}

TEST(HOST_Kernel, CallbacksConfigurationAndExtensionFileName) {
    int dummy = 0;
    // The address only serves as a value to be found again; it is never called.
    ASCallback cb = HOST_Core::ASCallbackCreate(1, &dummy);
    EXPECT_NE(cb, 0u);
    EXPECT_EQ(HOST_Kernel::GetCallbackProc(cb), &dummy);
    HOST_Core::ASCallbackDestroy(cb);
    EXPECT_EQ(HOST_Kernel::GetCallbackProc(cb), nullptr);

    EXPECT_EQ(HOST_Core::ASGetConfiguration(HOST_Core::ASAtomFromString("CanEdit")) & 0xFFFF, 1u);
    EXPECT_EQ(HOST_Core::ASGetConfiguration(HOST_Core::ASAtomFromString("Kernel_Unknown")), 0u);

    ASExtension ext = HOST_Kernel::NewExtension("Selmor.api");
    char buffer[260];
    HOST_Core::ASExtensionGetFileName(ext, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "Selmor.api");
    char small[4];
    HOST_Core::ASExtensionGetFileName(ext, small, sizeof small);
    EXPECT_STREQ(small, "Sel");
}

TEST(HOST_Kernel, TextObjectsEncodeAndOwnTheirText) {
    ASText t = HOST_ASExtra::ASTextNew();
    // One character for each case of the encodings: U+00E9 is the byte E9 in ANSI and two bytes in
    // UTF-8, the euro sign is 80 and three bytes, and the last has no ANSI byte and becomes a
    // question mark.
    HOST_ASExtra::SetText(t, L"Caf\u00e9 \u20ac \u4e2d");
    EXPECT_STREQ(HOST_ASExtra::ASTextGetEncoded(t, HOST_TEXT_ANSI), "Caf\xe9 \x80 ?");
    EXPECT_STREQ(HOST_ASExtra::ASTextGetEncoded(t, HOST_TEXT_UTF8), "Caf\xc3\xa9 \xe2\x82\xac \xe4\xb8\xad");
    HOST_ASExtra::ASTextDestroy(t);
    // The old handle value is still in t, but it no longer names a text, so using it raises
    // instead of reading freed text.
    EXPECT_THROW(HOST_ASExtra::ASTextGetEncoded(t, HOST_TEXT_ANSI), HOST_Exception);
}

}  // namespace
