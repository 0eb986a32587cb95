#pragma once
// Helpers for the colour tests: a memory document, objects from PDF syntax,
// and the code and message of a thrown exception.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "../GLOB/GLOB_TestUtil.h"
#include "GLIB/GLIB_Exception.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "GLOB/GLOB_Object.h"
#include "GLOB/GLOB_StreamData.h"

class CPDF_ColorDocTest : public ::testing::Test {
protected:
    GLOB_Object P(const std::string& text) { return doc.ParseObject(text); }
    GLOB_Object Stream(const std::string& bytes, const std::string& dict) {
        return doc.NewStream(GLOB_StreamData(bytes), doc.ParseObject(dict));
    }
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
};

template <class T>
std::string DumpText(const T& value) {
    std::ostringstream os;
    value.Dump(os);
    return os.str();
}
