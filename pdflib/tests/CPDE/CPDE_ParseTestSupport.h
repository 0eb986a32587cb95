#pragma once
// Small documents in memory for the tests of the element parser, writer and
// processors: resources with forms, patterns and images made from text, and
// the elements of a content stream pulled through a parser.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_ElementParser.h"
#include "CPDE/CPDE_PathElement.h"
#include "CPDE/CPDE_TextObjectElement.h"
#include "CPDF/CPDF_ContentOperator.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "GLOB/GLOB_StreamData.h"

class CPDE_ParseTest : public ::testing::Test {
protected:
    GLOB_Doc m_doc = GLOB_Memory_Impl::NewDoc();
    GLOB_Object m_resources = m_doc.NewDict(4, true);

    GLOB_Object Stream(const std::string& dict, const std::string& data) {
        return m_doc.NewStream(GLOB_StreamData(data), m_doc.ParseObject(dict));
    }
    // Files an object in a category of the test resources.
    void Put(const std::string& category, const std::string& name, const GLOB_Object& value) {
        GLOB_Object dict;
        if (!m_resources.Lookup(category, dict)) {
            dict = m_doc.NewDict(2);
            m_resources.PutKey(category, dict);
        }
        dict.PutKey(name, value);
    }
    GLOB_Object Form(const std::string& content, const std::string& extra = "", GLOB_Object resources = GLOB_Object()) {
        GLOB_Object f = Stream("<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] " + extra + " >>", content);
        if (!resources.IsNullHandle()) f.PutKey("Resources", resources);
        return f;
    }
    // A tiling pattern of cells [0 0 10 10] stepped by (xstep, ystep).
    GLOB_Object Tiling(const std::string& content, int paintType, double xstep, double ystep,
                       const std::string& extra = "") {
        return Stream("<< /Type /Pattern /PatternType 1 /PaintType " + std::to_string(paintType) +
                          " /TilingType 1 /BBox [0 0 10 10] /XStep " + std::to_string(xstep) + " /YStep " +
                          std::to_string(ystep) + " /Resources << >> " + extra + " >>",
                      content);
    }
    GLOB_Object Image(const std::string& dict, const std::string& samples) {
        return Stream("<< /Type /XObject /Subtype /Image " + dict + " >>", samples);
    }

    using Setup = std::function<void(CPDE_ElementParser&)>;
    std::vector<CPDE_Element> Parse(const std::string& content, const Setup& setup = nullptr) {
        CPDE_ElementParser parser(GLOB_StreamData(content), m_resources, CPDF_ContentParser::kAll);
        if (setup) setup(parser);
        std::vector<CPDE_Element> out;
        while (parser.ParseNext()) out.push_back(parser.Current());
        return out;
    }
    static std::vector<int> Types(const std::vector<CPDE_Element>& elements) {
        std::vector<int> t;
        for (const CPDE_Element& e : elements) t.push_back(e.Type());
        return t;
    }
};
