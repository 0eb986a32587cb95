#include <gtest/gtest.h>

#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "GLOB/GLOB_Object.h"

TEST(GLOB_Object, Smoke) {
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    GLOB_Object d = doc.NewDict(0);
    d.PutInteger("A", 1);
    EXPECT_EQ(d.GetInteger(std::string("A")), 1);
}
