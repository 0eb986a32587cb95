#pragma once
#include <gtest/gtest.h>

#include <string>

#include "../GLOB/GLOB_TestUtil.h"
#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_Memory_Impl.h"
#include "CPDF/CPDF_NameConstants.h"
#include "GLOB/GLOB_Memory_Impl.h"

// A memory back end whose catalog is an ordinary indirect dictionary made on
// first use. (The memory document's own catalog record has no entry storage
// yet, so that tests do not depend on it.)
class CPDF_TestBackEnd : public GLOB_Memory_Impl {
public:
    GLOB_Object GetRoot() override {
        if (!m_haveCatalog) {
            GLOB_Object catalog = NewDict(4, true);
            catalog.PutName("Type", "Catalog");
            AttachObject(catalog);  // kept alive by the back end itself
            m_words[0] = catalog.GetWord(0);
            m_words[1] = catalog.GetWord(1);
            m_words[2] = catalog.GetWord(2);
            m_haveCatalog = true;
            return catalog;
        }
        return GLOB_Object(this, m_words[0], m_words[1], m_words[2]);
    }

private:
    bool m_haveCatalog = false;
    uint32_t m_words[3] = {0, 0, 0};
};

// A new document of pages over a test back end, with an empty page tree.
inline CPDF_Doc CPDF_NewTestDoc() {
    CPDF_Doc doc(new CPDF_TestBackEnd(), new CPDF_Memory_Impl());
    doc.NewDocument();
    return doc;
}

// Parses one object of PDF syntax in the document.
inline GLOB_Object CPDF_Parse(GLOB_Doc& doc, const std::string& text) { return doc.ParseObject(text); }

// Adds `n` pages with the media box [0 0 612 792].
inline void CPDF_AddPages(CPDF_Doc& doc, int n) {
    for (int i = 0; i < n; ++i) doc.CreatePage(1 << 20, GRPH_Rect(0, 0, 612, 792));
}

// The CPDF exception's code and message.
#define CPDF_EXPECT_THROW_MSG(stmt, code, message) GLOB_EXPECT_THROW_MSG(stmt, code, message)
