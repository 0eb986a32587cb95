#pragma once
#include <gtest/gtest.h>

#include <string>

#include "../GLOB/GLOB_TestUtil.h"
#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_Memory_Impl.h"
#include "CPDF/CPDF_NameConstants.h"
#include "GLOB/GLOB_Memory_Impl.h"

// A new memory document of pages with an empty page tree.
inline CPDF_Doc CPDF_NewTestDoc() { return CPDF_Memory_Impl::NewDocument(); }

// Parses one object of PDF syntax in the document.
inline GLOB_Object CPDF_Parse(GLOB_Doc& doc, const std::string& text) { return doc.ParseObject(text); }

// Adds `n` pages with the media box [0 0 612 792].
inline void CPDF_AddPages(CPDF_Doc& doc, int n) {
    for (int i = 0; i < n; ++i) doc.CreatePage(1 << 20, GRPH_Rect(0, 0, 612, 792));
}

// The CPDF exception's code and message.
#define CPDF_EXPECT_THROW_MSG(stmt, code, message) GLOB_EXPECT_THROW_MSG(stmt, code, message)
