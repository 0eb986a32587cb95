/*
 * Builds colour spaces from short PDF text for the colour-utility tests and compares the resulting
 * colours within a tolerance. The fixture parses each space into its inherited document. Where a
 * space needs a stream or an existing space, it parses an array with a null placeholder and fills
 * that slot before constructing the space. The free functions turn colours into plain vectors, so
 * that a failed comparison can print both sides.
 */
#pragma once
// Colour spaces of every family for the colour-utility tests, built in one
// memory document: process and spot Separations, DeviceN spaces with a
// calculator tint transform, Indexed, ICCBased and CIE-based spaces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CPDF/CPDF_Color.h"
#include "CPDF/CPDF_ColorSpace.h"
#include "CPDF_ColorTestUtil.h"

class CPDF_ColorUtilsTest : public CPDF_ColorDocTest {
protected:
    CPDF_ColorSpace Space(const std::string& text) { return CPDF_ColorSpace(P(text)); }

    // [/Separation name alternate type2(C1 = alternate colour)].
    CPDF_ColorSpace Separation(const std::string& name, const std::string& alternate, const std::string& c1) {
        // C0 needs as many numbers as the alternate space has components, and alternates other
        // than RGB and Gray get four.
        std::string c0 = alternate == "/DeviceRGB" ? "[0 0 0]" : alternate == "/DeviceGray" ? "[0]" : "[0 0 0 0]";
        return Space("[/Separation /" + name + " " + alternate + " << /FunctionType 2 /Domain [0 1] /C0 " + c0 +
                     " /C1 " + c1 + " /N 1 >> ]");
    }

    // [/DeviceN [names] alternate calculator].
    CPDF_ColorSpace DeviceN(const std::string& names, const std::string& alternate, const std::string& program,
                            const std::string& domain, const std::string& range) {
        GLOB_Object array = P("[/DeviceN [" + names + "] " + alternate + " null]");
        // A stream cannot be written inside an array's text, so the calculator replaces the null
        // at index 3, the tint transform.
        array.PutAt(3, Stream(program, "<< /FunctionType 4 /Domain " + domain + " /Range " + range + " >>"));
        return CPDF_ColorSpace(array);
    }

    // Cyan and a spot whose full tint is (0, 0.9, 0.5, 0) in DeviceCMYK.
    CPDF_ColorSpace CyanAndSpot(const std::string& spot = "Spot") {
        // For tints c and s the stack goes c s s, c s 0.9s, c 0.9s s, c 0.9s 0.5s, and then 0 is
        // added for black.
        return DeviceN("/Cyan /" + spot, "/DeviceCMYK", "{ dup 0.9 mul exch 0.5 mul 0 }", "[0 1 0 1]",
                       "[0 1 0 1 0 1 0 1]");
    }

    CPDF_ColorSpace ICCBased(const std::string& dict) {
        GLOB_Object array = P("[/ICCBased null]");
        array.PutAt(1, Stream("", dict));
        return CPDF_ColorSpace(array);
    }

    CPDF_ColorSpace Indexed(const std::string& base, const std::string& hexLookup, int hival) {
        // hival is the highest index, so the table needs (hival + 1) times the base's component
        // count in bytes.
        return Space("[/Indexed " + base + " " + std::to_string(hival) + " <" + hexLookup + ">]");
    }

    CPDF_ColorSpace Indexed(const CPDF_ColorSpace& base, const std::string& hexLookup, int hival) {
        GLOB_Object array = P("[/Indexed null " + std::to_string(hival) + " <" + hexLookup + ">]");
        // Passing the base as an object allows bases that hold streams, such as DeviceN, which
        // text cannot express.
        array.PutAt(1, base.GetObject(&doc));
        return CPDF_ColorSpace(array);
    }
};

inline CPDF_Color Colour(std::vector<double> values) { return CPDF_Color(values); }

inline std::vector<double> Components(const CPDF_Color& c) {
    return std::vector<double>(c.GetComponents(), c.GetComponents() + c.NumComponents());
}

// The colour has exactly the expected components, each within tolerance.
inline ::testing::AssertionResult ColourNear(const CPDF_Color& actual, const std::vector<double>& expected,
                                             double tolerance = 1e-6) {
    std::vector<double> got = Components(actual);
    bool same = got.size() == expected.size();
    // The size test comes first and keeps the index within both vectors. A NaN component fails the
    // comparison, so it never counts as near.
    for (size_t i = 0; same && i < got.size(); ++i) same = std::abs(got[i] - expected[i]) <= tolerance;
    if (same) return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "got (";
    for (double v : got) failure << " " << v;
    failure << " ), expected (";
    for (double v : expected) failure << " " << v;
    return failure << " )";
}
