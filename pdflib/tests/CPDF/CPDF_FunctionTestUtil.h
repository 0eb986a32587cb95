#pragma once
// Helpers shared by the function tests: a memory document to build function
// objects in, one-input evaluation, and the code and text of a CPDF exception.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "CPDF/CPDF_Function.h"
#include "CPDF_TestObjects.h"
#include "GLIB/GLIB_Exception.h"
#include "GLOB/GLOB_Memory_Impl.h"

namespace cpdf_test {

// The code and text of the CPDF exception thrown by f.
template <class F>
std::pair<int, std::string> Failure(F f) {
    try {
        f();
    } catch (const CPDF_Exception& e) {
        return {e.GetCode(), e.GetDeveloperMessageNarrow()};
    }
    return {0, "no exception"};
}

// A fixture with a memory document, reading functions from PDF-syntax text.
class FunctionDocTest : public ::testing::Test {
protected:
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    CPDF_Function Read(const std::string& text) { return CPDF_Function(Obj(doc, text)); }
    // Output `output` of a one-input function at x.
    double Eval(const CPDF_Function& f, double x, int output = 0) {
        double in[1] = {x};
        std::vector<double> out(static_cast<size_t>(f.GetNumOutputs()));
        f.Evaluate(in, out.data(), 1);
        return out[static_cast<size_t>(output)];
    }
};

}  // namespace cpdf_test
