#pragma once
// Test fixture that swallows trace lines, so that the FATAL traces of
// expected failures stay off the test output.
#include <gtest/gtest.h>

#include "GLIB/GLIB_Trace.h"

class GLIB_QuietTraceTest : public ::testing::Test {
protected:
    void SetUp() override { m_old = GLIB_SetTraceHandler([](int, const wchar_t*, const char*, int) {}); }
    void TearDown() override { GLIB_SetTraceHandler(m_old); }
    GLIB_TraceHandler m_old = nullptr;
};
