/*
 * Writes parameter sets and trap details to temporary files, reads them back and compares the
 * results. The cases separate two kinds of failure: a readable file that holds the other kind of
 * content returns false and leaves the message alone, while a file that cannot be opened or used
 * returns false with a message. Each test starts the host first and builds its objects in the
 * scratch document.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "GLOB/GLOB_ObjectFactory.h"
#include "TPDF/TPDF_TrapParamsFile.h"
#include "TPDF_PageFixture.h"

namespace {

// Binary mode keeps the bytes as they are on disk, without newline translation. A file that cannot
// be opened gives an empty string, which then fails the header check.
std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(TrapParamsFile, ParameterSetRoundTripsWithItsHeader) {
    TPDF_StartHost();
    GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
    TPDF_TrappingParameters set(&scratch);
    set.SetTrapWidth(0.35);
    set.SetBlackFillOverprint(true);
    set.SetTextGrouping(1);
    TPDF_TempFile file(".vtp");
    // The preset text shows whether a call touched the message; an empty string could not tell
    // "not written" from "cleared".
    std::string error = "unchanged";
    ASSERT_TRUE(TPDF_WriteTrapParamsFile(file.Spec(), set, &error));
    EXPECT_EQ(error, "unchanged");
    // The host writes the header with the minor version of the save flags.
    const std::string text = FileText(file.Path());
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test. The digit after the dot is left open.
    EXPECT_EQ(text.rfind("%VornTrapParams-1.", 0), 0u) << text.substr(0, 20);
    EXPECT_EQ(text.find("%PDF"), std::string::npos);

    TPDF_TrappingParameters back;
    ASSERT_TRUE(TPDF_ReadTrapParamsFile(file.Spec(), back, &error));
    EXPECT_TRUE(back.IsEqual(set));
    // The set was read into a default-constructed object, yet its dictionary must belong to the
    // scratch document, the same one that set was built on.
    EXPECT_EQ(back.GetObject().GetImpl(), scratch.GetImpl());
    EXPECT_EQ(error, "unchanged");

    // The other kind of file has no parameter set: false, no message.
    GLOB_Object details;
    EXPECT_FALSE(TPDF_ReadTrapDetailsFile(file.Spec(), details, &error));
    EXPECT_EQ(error, "unchanged");
}

TEST(TrapParamsFile, DetailsFileRoundTrips) {
    TPDF_StartHost();
    GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
    const GLOB_Object details = scratch.ParseObject("<< /CD << /Cyan << /ND 0.61 >> >> /TO [/Cyan] >>");
    TPDF_TempFile file(".vtd");
    ASSERT_TRUE(TPDF_WriteTrapDetailsFile(file.Spec(), details));
    GLOB_Object back;
    ASSERT_TRUE(TPDF_ReadTrapDetailsFile(file.Spec(), back));
    EXPECT_TRUE(GLOB_Object::IsEqual(back, details));
    std::string error = "unchanged";
    TPDF_TrappingParameters set;
    // This mirrors the check in the first test: a details file has no parameter set, which is a
    // plain false and not an error with a message.
    EXPECT_FALSE(TPDF_ReadTrapParamsFile(file.Spec(), set, &error));
    EXPECT_EQ(error, "unchanged");
}

TEST(TrapParamsFile, FilesThatCannotBeReadGiveMessages) {
    TPDF_StartHost();
    TPDF_TempFile missing(".vtp");
    std::string error;
    TPDF_TrappingParameters set;
    EXPECT_FALSE(TPDF_ReadTrapParamsFile(missing.Spec(), set, &error));
    // Only the start of the message is fixed. The reason after the colon is left open and is
    // printed when the check fails.
    EXPECT_EQ(error.rfind("Failed to open COS parameter file " + missing.Path() + ": ", 0), 0u) << error;

    TPDF_TempFile text(".txt");
    {
        // The inner scope closes the stream, so the text is on disk before the reader opens the
        // file.
        std::ofstream out(text.Path());
        out << "this is not an object file\n";
    }
    // The previous failure left a message with the same beginning, so without clearing it the next
    // check could look at an old text.
    error.clear();
    EXPECT_FALSE(TPDF_ReadTrapParamsFile(text.Spec(), set, &error));
    EXPECT_EQ(error.rfind("Failed to open COS parameter file " + text.Path() + ": ", 0), 0u) << error;
    GLOB_Object details;
    EXPECT_FALSE(TPDF_ReadTrapDetailsFile(text.Spec(), details, nullptr));

    // A folder that does not exist cannot take a file.
    const GFIL_FileSpec nowhere = GFIL_CreateFileSpec("/nonexistent-folder-tpdf/x.vtp");
    error.clear();
    GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
    EXPECT_FALSE(TPDF_WriteTrapParamsFile(nowhere, TPDF_TrappingParameters(&scratch), &error));
    EXPECT_EQ(error.rfind("Failed to open COS parameter file ", 0), 0u) << error;
    // The message pointer is optional: the same failure with a null pointer must still return
    // false.
    EXPECT_FALSE(TPDF_WriteTrapParamsFile(nowhere, TPDF_TrappingParameters(&scratch), nullptr));
}

// A parameter set that is not a dictionary cannot be used: false with a
// message naming the file, instead of a set whose every getter fails.
TEST(TrapParamsFile, AValueThatIsNotADictionaryIsRefused) {
    TPDF_StartHost();
    const std::string path = TPDF_TestData("trap_params_not_dict.vtp");
    const GFIL_FileSpec file = GFIL_CreateFileSpec(path);
    std::string error;
    TPDF_TrappingParameters set;
    EXPECT_FALSE(TPDF_ReadTrapParamsFile(file, set, &error));
    EXPECT_EQ(error.rfind("Failed to create trap info from file " + path + ": ", 0), 0u) << error;
    EXPECT_FALSE(TPDF_ReadTrapParamsFile(file, set));
    // The details of the same file are a dictionary: read as they are.
    GLOB_Object details;
    // The refused read above filled the message, so it is emptied to show that this successful
    // read adds none.
    error.clear();
    EXPECT_TRUE(TPDF_ReadTrapDetailsFile(file, details, &error));
    EXPECT_EQ(details.GetType(), GLOB_TypeDict);
    EXPECT_TRUE(error.empty()) << error;
}
