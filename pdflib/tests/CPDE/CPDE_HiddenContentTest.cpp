// Optional content as a reader shows it when the document opens: the states
// of the default configuration, membership dictionaries and their
// expressions, and a parser that delivers only what those states show.
#include <gtest/gtest.h>

#include "CPDE/CPDE_TextObjectElement.h"
#include "CPDF/CPDF_OptContentVisibility.h"
#include "CPDE_ParseTestSupport.h"

namespace {

class CPDE_HiddenContentTest : public CPDE_ParseTest {
protected:
    void SetUp() override {
        m_on = Group("Art");
        m_off = Group("Notes");
        m_unlisted = Group("Stray");
        Put("Properties", "On", m_on);
        Put("Properties", "Off", m_off);
        Put("Properties", "Stray", m_unlisted);
        Configure("<< /OFF [{off}] >>");
    }
    GLOB_Object Group(const std::string& name) {
        GLOB_Object g = m_doc.NewDict(2, true);
        g.PutName("Type", "OCG");
        g.PutString("Name", name);
        return g;
    }
    // The document's optional-content properties: both groups listed, and
    // the default configuration given.
    void Configure(const std::string& config) {
        GLOB_Object props = m_doc.NewDict(2);
        GLOB_Object groups = m_doc.NewArray(2);
        groups.PutAt(0, m_on);
        groups.PutAt(1, m_off);
        props.PutKey("OCGs", groups);
        props.PutKey("D", Obj(config));
        m_doc.GetRoot().PutKey("OCProperties", props);
    }
    // An object whose text names the groups as {on}, {off} and {stray}.
    GLOB_Object Obj(std::string text) {
        for (const char* name : {"on", "off", "stray"})
            for (std::size_t at; (at = text.find(std::string("{") + name + "}")) != std::string::npos;)
                text.replace(at, std::string(name).size() + 2, std::string("/group_") + name);
        return Substitute(m_doc.ParseObject(text));
    }
    // The object with each name /group_X replaced by the group X.
    GLOB_Object Substitute(GLOB_Object o) {
        if (o.GetType() == GLOB_TypeName) {
            const std::string n = o.GetName();
            if (n == "group_on") return m_on;
            if (n == "group_off") return m_off;
            if (n == "group_stray") return m_unlisted;
        } else if (o.GetType() == GLOB_TypeArray) {
            for (int i = 0; i < o.Length(); ++i) o.PutAt(i, Substitute(o.GetAt(i)));
        } else if (o.GetType() == GLOB_TypeDict) {
            GLOB_KeyList keys;
            o.GetKeys(keys);
            for (const std::string& k : keys) o.PutKey(k, Substitute(o.Get(k)));
        }
        return o;
    }
    bool Visible(const std::string& property) {
        return CPDF_OptContentVisibility(m_doc).IsVisible(Obj(property));
    }
    // The left edges of the boxes and the texts that a parser with the
    // document's visibility delivers.
    std::string Delivered(const std::string& content) {
        std::string out;
        for (const CPDE_Element& e : Parse(content, [this](CPDE_ElementParser& p) {
                 p.SetVisibility(CPDF_OptContentVisibility(m_doc));
             })) {
            if (!out.empty()) out += ' ';
            if (e.Type() == CPDE_TextObjectType)
                out += "text" + std::to_string(e.AsTextObject()->Count());
            else
                out += std::to_string(static_cast<int>(e.BoundingBox(true).x0));
        }
        return out;
    }
    GLOB_Object m_on, m_off, m_unlisted;
};

TEST_F(CPDE_HiddenContentTest, GroupsAndMembershipsAsTheDefaultConfigurationSetsThem) {
    struct Case {
        const char* config;
        const char* property;
        bool visible;
    } cases[] = {
        {"<< /OFF [{off}] >>", "{on}", true},
        {"<< /OFF [{off}] >>", "{off}", false},
        {"<< /OFF [{off} {stray}] >>", "{stray}", true},  // not listed in /OCGs: shown
        {"<< /BaseState /OFF >>", "{on}", false},
        {"<< /BaseState /OFF /ON [{on}] >>", "{on}", true},
        {"<< /BaseState /OFF /ON [{on}] /OFF [{on}] >>", "{on}", false},
        {"<< /BaseState /Unchanged >>", "{off}", true},
        {"<< /OFF [{off}] >>", "<< /Type /OCMD /OCGs [{on} {off}] >>", true},  // AnyOn
        {"<< /OFF [{off}] >>", "<< /Type /OCMD /OCGs [{on} {off}] /P /AllOn >>", false},
        {"<< /OFF [{off}] >>", "<< /Type /OCMD /OCGs [{on} {off}] /P /AnyOff >>", true},
        {"<< /OFF [{off}] >>", "<< /Type /OCMD /OCGs [{on} {off}] /P /AllOff >>", false},
        {"<< /OFF [{off}] >>", "<< /Type /OCMD /OCGs {off} >>", false},
        {"<< /OFF [{off}] >>", "<< /Type /OCMD /OCGs [] >>", true},
        // A visibility expression wins over the groups and their policy.
        {"<< /OFF [{off}] >>", "<< /Type /OCMD /OCGs [{on}] /VE [/And {on} [/Not {off}]] >>", true},
        {"<< /OFF [{off}] >>", "<< /Type /OCMD /OCGs [{on}] /VE [/And {on} {off}] >>", false},
        {"<< /OFF [{off}] >>", "<< /Type /OCMD /VE [/Or {off} [/Not [/Not {off}]]] >>", false},
        {"<< /OFF [{off}] >>", "<< /Type /OCMD /VE [/Xor {off}] >>", true},
        {"<< /OFF [{off}] >>", "<< /Type /Other >>", true},
    };
    for (const Case& c : cases) {
        Configure(c.config);
        EXPECT_EQ(Visible(c.property), c.visible) << c.config << " " << c.property;
    }
    // A group copied out of the document has the state of the listed groups
    // equal to it; when two equal groups disagree, it is shown.
    Configure("<< /OFF [{off}] >>");
    GLOB_Doc other = GLOB_Memory_Impl::NewDoc();
    EXPECT_FALSE(CPDF_OptContentVisibility(m_doc).IsVisible(other.Copy(m_off, 1)));
    EXPECT_TRUE(CPDF_OptContentVisibility(m_doc).IsVisible(other.Copy(m_on, 1)));
    m_on.PutString("Name", "Notes");
    EXPECT_TRUE(CPDF_OptContentVisibility(m_doc).IsVisible(other.Copy(m_off, 1)));
    m_on.PutString("Name", "Art");
    // Nothing is hidden without optional-content properties, or when they
    // cannot be read.
    m_doc.GetRoot().Remove("OCProperties");
    EXPECT_FALSE(CPDF_OptContentVisibility(m_doc).HidesAnything());
    EXPECT_TRUE(Visible("{off}"));
    m_doc.GetRoot().PutKey("OCProperties", m_doc.ParseObject("<< /OCGs 5 /D [1 2] >>"));
    EXPECT_TRUE(Visible("{off}"));
}

// An expression nested too deep to be read counts as visible, whatever the
// number of negations around its end.
TEST_F(CPDE_HiddenContentTest, DeeplyNestedExpressionsCountAsVisible) {
    for (int depth : {200, 201}) {
        std::string deep = "{off}";
        for (int i = 0; i < depth; ++i) deep = "[/Not " + deep + "]";
        EXPECT_TRUE(Visible("<< /Type /OCMD /VE " + deep + " >>")) << depth;
    }
}

// A parser with the document's visibility delivers nothing of what the
// reader hides, whatever paints it: paths, text, images, shadings, forms
// (flattened or not, hidden by marks around them or by their own /OC), and
// text strings of a text object shown in part.
TEST_F(CPDE_HiddenContentTest, TheParserDeliversOnlyWhatIsShown) {
    Put("XObject", "Fm", Form("0 0 5 5 re f"));
    GLOB_Object formOff = Form("0 0 5 5 re f");
    formOff.PutKey("OC", m_off);
    Put("XObject", "FmOff", formOff);
    Put("Properties", "Either", Obj("<< /Type /OCMD /OCGs [{off}] >>"));
    Put("XObject", "Im", Image("/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", "\x80"));
    Put("Shading", "Sh", Obj("<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 1 0] "
                               "/Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >>"));
    Put("Font", "F1", Obj("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
    struct Case {
        const char* content;
        const char* delivered;
    } cases[] = {
        {"/OC /On BDC 10 0 5 5 re f EMC /OC /Off BDC 20 0 5 5 re f EMC 30 0 5 5 re f", "10 30"},
        {"/OC /Off BDC /OC /On BDC 20 0 5 5 re f EMC EMC", ""},
        {"/OC /On BDC /Span BMC /OC /Off BDC 20 0 5 5 re f EMC EMC 40 0 5 5 re f EMC", "40"},
        {"/OC /Stray BDC 50 0 5 5 re f EMC", "50"},
        {"/OC /Either BDC 60 0 5 5 re f EMC", ""},
        {"/OC /Off BDC q 1 0 0 1 70 0 cm /Im Do Q q 1 0 0 1 80 0 cm /Fm Do Q /Sh sh EMC", ""},
        {"q 1 0 0 1 70 0 cm /Im Do Q q 1 0 0 1 90 0 cm /FmOff Do Q", "70"},
        {"BT /F1 10 Tf 0 0 Td (shown) Tj /OC /Off BDC (hidden) Tj EMC ET", "text1"},
        {"/OC /Off BDC BT /F1 10 Tf 0 0 Td (hidden) Tj ET EMC", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Delivered(c.content), c.delivered) << c.content;
    // Forms read in place: what they hide inside, and what their own /OC
    // hides, is not delivered either.
    Put("XObject", "Inner", Form("/OC /Off BDC 0 0 5 5 re f EMC 1 0 0 1 2 0 cm 0 0 5 5 re f"));
    Put("Properties", "Off", m_off);  // the form shares the page's resources
    auto flattened = [this](const std::string& content) {
        std::string out;
        for (const CPDE_Element& e : CPDE_ParseTest::Parse(content, [this](CPDE_ElementParser& p) {
                 p.SetVisibility(CPDF_OptContentVisibility(m_doc));
                 p.SetFlattenPredicate(CPDE_ElementParser::FlattenAll());
             }))
            out += (out.empty() ? "" : " ") + std::to_string(static_cast<int>(e.BoundingBox(true).x0));
        return out;
    };
    EXPECT_EQ(flattened("q 1 0 0 1 10 0 cm /Inner Do Q"), "12");
    // A form whose patterns are read into a copy of its resources (drawn
    // under a scale): its groups still have their states.
    GLOB_Object resources = m_doc.NewDict(2);
    GLOB_Object properties = m_doc.NewDict(1);
    properties.PutKey("Off", m_off);
    resources.PutKey("Properties", properties);
    resources.PutKey("Pattern", Obj("<< /P0 << /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceGray "
                                    "/Coords [0 0 1 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] "
                                    "/N 1 >> >> >> >>"));
    Put("XObject", "Patterned", Form("/OC /Off BDC 0 0 5 5 re f EMC 1 0 0 1 3 0 cm 0 0 5 5 re f", "", resources));
    EXPECT_EQ(flattened("q 2 0 0 2 10 0 cm /Patterned Do Q"), "16");
    EXPECT_EQ(flattened("q 1 0 0 1 10 0 cm /FmOff Do Q q 1 0 0 1 30 0 cm /Fm Do Q"), "30");
    // Without a visibility everything is delivered.
    EXPECT_EQ(Types(CPDE_ParseTest::Parse("/OC /Off BDC 20 0 5 5 re f EMC")).size(), 1u);
}

}  // namespace
