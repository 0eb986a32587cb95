#pragma once
#include <gtest/gtest.h>

#include <string>

#include "../GLOB/GLOB_TestUtil.h"
#include "../COSF/COSF_TestSupport.h"
#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_Memory_Impl.h"
#include "CPDF/CPDF_NameConstants.h"
#include "CPDF/CPDF_PDFL_Impl.h"
#include "GLOB/GLOB_Memory_Impl.h"

// The back ends that the document tests run over: memory documents, and
// documents of the substitute host (pages made through its PDModel layer).
enum class CPDF_TestBackEnd { Memory, Host };

inline CPDF_TestBackEnd& CPDF_CurrentTestBackEnd() {
    static CPDF_TestBackEnd current = CPDF_TestBackEnd::Memory;
    return current;
}

// A new document of pages with an empty page tree, over the current back end.
inline CPDF_Doc CPDF_NewTestDoc() {
    if (CPDF_CurrentTestBackEnd() == CPDF_TestBackEnd::Memory) return CPDF_Memory_Impl::NewDocument();
    COSF_UseSubstituteHost();
    CPDF_Doc doc;
    CPDF_PDFL_NewDoc(doc);
    doc.NewDocument();
    return doc;
}

// A fixture whose documents are made over the back end of the test's
// parameter; the derived fixture's members are made after the switch.
class CPDF_BackEndTest : public ::testing::TestWithParam<CPDF_TestBackEnd> {
protected:
    CPDF_BackEndTest() { CPDF_CurrentTestBackEnd() = GetParam(); }
    ~CPDF_BackEndTest() override { CPDF_CurrentTestBackEnd() = CPDF_TestBackEnd::Memory; }
    bool OverHost() const { return GetParam() == CPDF_TestBackEnd::Host; }
};

inline std::string CPDF_TestBackEndName(const ::testing::TestParamInfo<CPDF_TestBackEnd>& info) {
    return info.param == CPDF_TestBackEnd::Memory ? "Memory" : "Host";
}

#define CPDF_INSTANTIATE_BACK_ENDS(Fixture)                                                             \
    INSTANTIATE_TEST_SUITE_P(BackEnds, Fixture,                                                         \
                             ::testing::Values(CPDF_TestBackEnd::Memory, CPDF_TestBackEnd::Host), \
                             CPDF_TestBackEndName)

// Parses one object of PDF syntax in the document.
inline GLOB_Object CPDF_Parse(GLOB_Doc& doc, const std::string& text) { return doc.ParseObject(text); }

// Adds `n` pages with the media box [0 0 612 792].
inline void CPDF_AddPages(CPDF_Doc& doc, int n) {
    for (int i = 0; i < n; ++i) doc.CreatePage(1 << 20, GRPH_Rect(0, 0, 612, 792));
}

// The CPDF exception's code and message.
#define CPDF_EXPECT_THROW_MSG(stmt, code, message) GLOB_EXPECT_THROW_MSG(stmt, code, message)
