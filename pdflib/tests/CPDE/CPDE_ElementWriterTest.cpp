// The element writer (stream and page writers, ProcSets, optional-content
// links, the rewriting of forms that use optional content, resources of
// pages that share them), the tee writer and the content-stream processor.
#include <gtest/gtest.h>

#include "CPDE/CPDE_ContentStreamProcessor.h"
#include "CPDE/CPDE_ElementWriter.h"
#include "CPDE/CPDE_FormXObjectElement.h"
#include "CPDE/CPDE_TeeWriter.h"
#include "CPDE_ParseTestSupport.h"
#include "CPDF/CPDF_Form.h"
#include "CPDF/CPDF_Mark.h"
#include "CPDF/CPDF_Page.h"

namespace {

// Fixture for round trips: content is parsed into elements, the elements are written out again,
// and the tests look at the resulting text, the resource dictionary or the page. Writers add their
// resources to the dictionary handle they were given, so a test can read the result through its
// own handle after Close.
class ElementWriterTest : public CPDE_ParseTest {
protected:
    // Writes the elements into a fresh stream of the test document; returns
    // the content and leaves the resources in `resources`.
    std::string WriteAll(const std::vector<CPDE_Element>& elements, GLOB_Object& resources) {
        // The caller's handle is pointed at a fresh dictionary before the writer gets it, so both
        // name the same object and what the writer adds is visible after the return.
        resources = m_doc.NewDict(1, true);
        GLOB_StreamData out(GLOB_Object(), GLOB_Object(), 0);
        CPDE_ElementWriter writer(out, resources);
        for (const CPDE_Element& e : elements) writer.Write(e);
        writer.Close();
        // The second Close puts a repeated call under every test that uses this helper; if it
        // added output or broke the stream, the text read below would show it.
        writer.Close();
        return writer.GetStreamData().ReadRaw();
    }
    // Returns the names in stored order, so comparisons against the result check the order of the
    // ProcSet array as well as its content.
    static std::vector<std::string> ProcSets(const GLOB_Object& resources) {
        std::vector<std::string> names;
        GLOB_Object a = resources.Get("ProcSet");
        for (int i = 0; i < a.Length(); ++i) names.push_back(a.GetAt(i).GetName());
        return names;
    }
    // A page under a /Pages node that holds the resources it inherits.
    CPDF_Page InheritingPage(const std::string& content, GLOB_Object& parentResources) {
        // Both inherited subdictionaries start empty, so an entry that a page writer puts into the
        // shared dictionary by mistake shows up as a key count above zero.
        parentResources = m_doc.ParseObject("<< /XObject << >> /Properties << >> >>");
        GLOB_Object pages = m_doc.ParseObject("<< /Type /Pages /Count 2 >>");
        GLOB_Object kids = m_doc.NewArray(2);
        pages.PutKey("Resources", parentResources);
        GLOB_Object page = m_doc.ParseObject("<< /Type /Page /MediaBox [0 0 100 100] >>");
        // The page has no Resources of its own; this link is the way it reaches the dictionary
        // held by the Pages node.
        page.PutKey("Parent", pages);
        page.PutKey("Contents", Stream("<< >>", content));
        kids.PutAt(0, page);
        pages.PutKey("Kids", kids);
        return CPDF_Page(page);
    }
};

// Pass-through stage that logs its id for each element it sees. The log is a borrowed pointer that
// copies and clones share, so entries arrive in the test's vector even when a chain runs a clone;
// the vector must outlive them all.
class Recorder : public CPDE_ElementProcessorBase {
public:
    Recorder(std::vector<int>* log, int id) : m_log(log), m_id(id) {}
    void ProcessElement(CPDE_Element& e) override {
        m_log->push_back(m_id);
        // Without this call the stages behind this one would get nothing, and the test of inserted
        // processors would find no path in the output.
        PassToNext(e);
    }
    CPDE_ElementProcessorBase* Clone() const override { return new Recorder(*this); }
    std::vector<int>* m_log;
    int m_id;
};

// Ends the chain for every element by not calling PassToNext, so the stages behind it get no
// elements.
class DropAll : public CPDE_ElementProcessorBase {
public:
    void ProcessElement(CPDE_Element&) override {}
    CPDE_ElementProcessorBase* Clone() const override { return new DropAll(*this); }
};

}  // namespace

TEST_F(ElementWriterTest, EmptyStreamSetsTheDefaultsAndTheProcSet) {
    GLOB_Object res;
    std::string text = WriteAll({}, res);
    // Some text is written even without elements, yet it paints nothing: parsing it back on the
    // next line gives an empty list.
    EXPECT_FALSE(text.empty());
    EXPECT_TRUE(Parse(text).empty());
    EXPECT_EQ(ProcSets(res), std::vector<std::string>{"PDF"});
}

TEST_F(ElementWriterTest, ProcSetsOfTextAndImages) {
    // The length constructor is needed for the sample: a plain literal holding a zero byte would
    // end at that byte and give empty data. The palette has the single entry 0, which is the index
    // this sample selects.
    Put("XObject", "Ix", Image("/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace [/Indexed /DeviceRGB 0 <000000>]",
                               std::string(1, '\0')));
    // Three elements cover the three additions: the text gives Text, the inline gray image ImageB
    // and the indexed image ImageI, behind the PDF entry that even an empty stream gets.
    auto e = Parse("BT (x) Tj ET BI /W 1 /H 1 /BPC 8 /CS /G ID \x80 EI /Ix Do");
    ASSERT_EQ(e.size(), 3u);
    GLOB_Object res;
    WriteAll(e, res);
    EXPECT_EQ(ProcSets(res), (std::vector<std::string>{"PDF", "Text", "ImageB", "ImageI"}));
}

TEST_F(ElementWriterTest, OptionalContentGroupsOfAnotherDocumentAreCopiedOnce) {
    // The group lives in a second document, so its dictionary cannot be referenced from the stream
    // written into m_doc and has to be copied there.
    GLOB_Doc source = GLOB_Memory_Impl::NewDoc();
    GLOB_Object indirect = source.NewDict(2, true);
    indirect.PutKey("Type", source.NewName("OCG"));
    indirect.PutKey("Name", source.NewString("Layer"));
    GLOB_Object props = source.NewDict(1);
    props.PutKey("oc1", indirect);
    GLOB_Object res = source.NewDict(1, true);
    res.PutKey("Properties", props);
    // Both rectangles sit inside one BDC/EMC pair, so two elements carry the same group.
    CPDE_ElementParser parser(GLOB_StreamData("/OC /oc1 BDC 0 0 1 1 re f 2 2 1 1 re f EMC"), res,
                              CPDF_ContentParser::kAll);
    std::vector<CPDE_Element> e;
    while (parser.ParseNext()) e.push_back(parser.Current());
    ASSERT_EQ(e.size(), 2u);

    GLOB_Object written;
    WriteAll(e, written);
    GLOB_Object properties = written.Get("Properties");
    // Two elements with one group must give one entry; a copy made per element would count 2 here.
    ASSERT_EQ(properties.CountKeys(), 1);
    GLOB_KeyValueList entries;
    properties.GetKeyValues(entries);
    // Comparing the implementations shows that the entry belongs to the target document and is not
    // a reference back into the source.
    EXPECT_EQ(entries[0].second.GetDoc().GetImpl(), m_doc.GetImpl());
    EXPECT_EQ(entries[0].second.GetString("Name"), "Layer");
    // The element's mark now names the copy.
    EXPECT_EQ(e[0].Marks().At(0).GetProperties(), entries[0].second);
}

// "OC" marks without a properties dictionary (no operand, or a name the
// resources do not hold) are written as they are.
TEST_F(ElementWriterTest, OptionalContentMarksWithoutPropertiesAreKept) {
    GLOB_Doc source = GLOB_Memory_Impl::NewDoc();
    GLOB_Object res = source.NewDict(1, true);
    res.PutKey("Properties", source.NewDict(0));
    // The first content has no operand at all; the second names an entry that the empty Properties
    // dictionary lacks. Both still yield one element with one mark, and the writer must cope with
    // that mark having no dictionary to copy.
    for (const char* content : {"/OC BMC 0 0 1 1 re f EMC", "/OC /missing BDC 0 0 1 1 re f EMC"}) {
        CPDE_ElementParser parser(GLOB_StreamData(content), res, CPDF_ContentParser::kAll);
        std::vector<CPDE_Element> e;
        while (parser.ParseNext()) e.push_back(parser.Current());
        ASSERT_EQ(e.size(), 1u) << content;
        ASSERT_EQ(e[0].Marks().Count(), 1u) << content;
        GLOB_Object written;
        const std::string text = WriteAll(e, written);
        EXPECT_NE(text.find("/OC"), std::string::npos) << content << ": " << text;
        EXPECT_NE(text.find("re"), std::string::npos) << content << ": " << text;
    }
}

TEST_F(ElementWriterTest, InsertedProcessorsRunInOrderBeforeTheWriter) {
    std::vector<int> log;
    GLOB_StreamData out(GLOB_Object(), GLOB_Object(), 0);
    CPDE_ElementWriter writer(out, m_doc.NewDict(1, true));
    // The return value is the position in the chain: the first insertion lands at 0 and the second
    // at 1, behind the first rather than in front of it.
    EXPECT_EQ(CPDE_InsertWriterProcessor(writer, Recorder(&log, 1)), 0);
    EXPECT_EQ(CPDE_InsertWriterProcessor(writer, Recorder(&log, 2)), 1);
    // Two of the five stages are the recorders; the remaining three belong to the writer and run
    // after them.
    EXPECT_EQ(writer.Chain().Count(), 5);
    for (const CPDE_Element& e : Parse("0 0 1 1 re f")) writer.Write(e);
    writer.Close();
    // A single path is written, so each recorder logs once, and the order of the ids is the order
    // of the stages.
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
    EXPECT_NE(writer.GetStreamData().ReadRaw().find("re"), std::string::npos);
}

TEST_F(ElementWriterTest, PageWritersLeaveSharedResourcesAlone) {
    Put("XObject", "Im", Image("/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", "\x80"));
    // Parsed once and written in both rounds of the loop, so the first writer must leave the
    // elements fit for the second.
    std::vector<CPDE_Element> e = Parse("/Im Do");
    for (int flags : {CPDE_ElementWriter::kIndexAll, CPDE_ElementWriter::kNewIndexedResources}) {
        GLOB_Object parentResources;
        // Every round needs a new page and parent, because closing the writer changes the page's
        // contents and resources.
        CPDF_Page page = InheritingPage("0 0 1 1 re f", parentResources);
        CPDE_ElementWriter writer(page, 0, GLOB_Object(), GLOB_Object(), GLOB_Object(), flags);
        for (const CPDE_Element& x : e) writer.Write(x);
        writer.Close();
        // The image must not land in the inherited dictionary, where other pages under the same
        // node would see it too; it belongs in the page's own Resources, checked next.
        EXPECT_EQ(parentResources.Get("XObject").CountKeys(), 0) << flags;
        GLOB_Object own = page.GetObject().Get("Resources");
        ASSERT_EQ(own.GetType(), GLOB_TypeDict) << flags;
        EXPECT_EQ(own.Get("XObject").CountKeys(), 1) << flags;
        // 2047 keeps what the page used, 4095 only what the stream uses.
        EXPECT_EQ(own.Known("Properties"), flags == CPDE_ElementWriter::kIndexAll) << flags;
        // Reading the page back shows that the image's name resolves through the new resources and
        // that the image comes first, in place of the original path.
        CPDE_ElementParser reread(page, CPDF_ContentParser::kAll);
        ASSERT_TRUE(reread.ParseNext());
        EXPECT_EQ(reread.Current().Type(), CPDE_ImageXObjectType);
    }
}

// A page without resources, neither its own nor inherited, is parsed with
// empty ones, and a page writer gives it the dictionary it wrote.
TEST_F(ElementWriterTest, PageWithoutResourcesGetsTheWrittenOnes) {
    // There is neither a Resources key nor a Parent to inherit one from, so parser and writer both
    // start with nothing.
    GLOB_Object pageObject = m_doc.ParseObject("<< /Type /Page /MediaBox [0 0 100 100] >>");
    pageObject.PutKey("Contents", Stream("<< >>", "0 0 1 1 re f 1 0 0 RG 0 0 m 5 5 l S"));
    CPDF_Page page(pageObject);
    std::vector<CPDE_Element> elements;
    CPDE_ElementParser parser(page, CPDF_ContentParser::kAll);
    while (parser.ParseNext()) elements.push_back(parser.Current());
    ASSERT_EQ(Types(elements), (std::vector<int>{CPDE_PathType, CPDE_PathType}));
    CPDE_ElementWriter writer(page, 0, GLOB_Object(), GLOB_Object(), GLOB_Object(), CPDE_ElementWriter::kIndexAll);
    for (const CPDE_Element& e : elements) writer.Write(e);
    writer.Close();
    ASSERT_EQ(pageObject.Get("Resources").GetType(), GLOB_TypeDict);
    CPDE_ElementParser reread(page, CPDF_ContentParser::kAll);
    std::vector<CPDE_Element> again;
    while (reread.ParseNext()) again.push_back(reread.Current());
    EXPECT_EQ(Types(again), Types(elements));
}

TEST_F(ElementWriterTest, TeeWriterRewritesThePageFromWhatReachesIt) {
    GLOB_Object parentResources;
    CPDF_Page page = InheritingPage("0 0 10 10 re f 20 20 5 5 re S", parentResources);
    GLOB_Object oldContents = page.GetContents();
    {
        CPDE_ElementParser parser(page, CPDF_ContentParser::kAll);
        // Order matters: DropAll stands before the tee, so no element reaches the tee and the page
        // must keep its old contents and gain no Resources.
        parser.AddProcessor(DropAll());
        parser.AddProcessor(CPDE_TeeWriter(page, 0, GLOB_Object(), GLOB_Object(), GLOB_Object(),
                                           CPDE_TeeWriter::kNewIndexedResources));
        parser.ParseAll();
    }
    EXPECT_EQ(page.GetContents(), oldContents);
    EXPECT_FALSE(page.GetObject().Known("Resources"));

    // Declared outside the block so the elements outlive the parser. The page is checked after the
    // block, when the parser and the processors it holds are gone and the rewritten contents must
    // be in place.
    std::vector<CPDE_Element> passed;
    {
        CPDE_ElementParser parser(page, CPDF_ContentParser::kAll);
        parser.AddProcessor(CPDE_TeeWriter(page, 0, GLOB_Object(), GLOB_Object(), GLOB_Object(),
                                           CPDE_TeeWriter::kNewIndexedResources));
        while (parser.ParseNext()) passed.push_back(parser.Current());
    }
    // The tee hands on what it writes, so the parser still delivers both paths to the loop.
    EXPECT_EQ(Types(passed), (std::vector<int>{CPDE_PathType, CPDE_PathType}));
    EXPECT_NE(page.GetContents(), oldContents);
    EXPECT_TRUE(page.GetObject().Known("Resources"));
    CPDE_ElementParser again(page, CPDF_ContentParser::kAll);
    std::vector<CPDE_Element> reread;
    while (again.ParseNext()) reread.push_back(again.Current());
    ASSERT_EQ(Types(reread), Types(passed));
    // The second path was stroked with S; finding that operator again shows that the painting mode
    // survived, which the type comparison above cannot tell.
    EXPECT_EQ(reread[1].AsPath()->PaintOperator(), CPDF_Op_S);
}

TEST_F(ElementWriterTest, AssigningATeeWriterClosesItsStream) {
    GLOB_Object parentResources;
    CPDF_Page page = InheritingPage("0 0 10 10 re f", parentResources);
    GLOB_Object oldContents = page.GetContents();
    CPDE_TeeWriter tee(page, 0, GLOB_Object(), GLOB_Object(), GLOB_Object(), CPDE_TeeWriter::kNewIndexedResources);
    for (CPDE_Element& e : Parse("1 1 2 2 re f")) tee.ProcessElement(e);
    // Processing an element has opened a writer; without one, the assignment below would have
    // nothing to close and the test would prove nothing.
    ASSERT_TRUE(tee.HasWriter());
    // The new tee has seen no element and so has no writer. Assigning it must finish the old
    // stream first: the changed page contents show that the output was stored and not thrown away.
    tee = CPDE_TeeWriter(page, 0, GLOB_Object(), GLOB_Object(), GLOB_Object(), CPDE_TeeWriter::kNewIndexedResources);
    EXPECT_FALSE(tee.HasWriter());
    EXPECT_NE(page.GetContents(), oldContents);
}

TEST_F(ElementWriterTest, FormsThatUseOptionalContentAreRewritten) {
    GLOB_Object ocg = m_doc.NewDict(2, true);
    ocg.PutKey("Type", m_doc.NewName("OCG"));
    GLOB_Object formRes = m_doc.NewDict(1);
    GLOB_Object props = m_doc.NewDict(1);
    props.PutKey("oc", ocg);
    formRes.PutKey("Properties", props);
    GLOB_Object inner = Form("/OC /oc BDC 0 0 1 1 re f EMC", "", formRes);
    GLOB_Object outerRes = m_doc.NewDict(1);
    GLOB_Object outerX = m_doc.NewDict(1);
    outerX.PutKey("In", inner);
    outerRes.PutKey("XObject", outerX);
    outerRes.PutKey("Properties", props);
    // The outer form reaches the optional content through the nested one as well as through its
    // own Properties. The OPI entry is there to show that keys beyond content and resources
    // survive the rewriting.
    GLOB_Object outer = Form("/In Do", "/OPI << /1.3 << >> >>", outerRes);
    Put("XObject", "Out", outer);
    GLOB_Object plain = Form("0 0 1 1 re f");
    Put("XObject", "Plain", plain);

    auto e = Parse("/Out Do /Plain Do");
    ASSERT_EQ(e.size(), 2u);
    GLOB_Object res;
    WriteAll(e, res);
    // The written stream paints a rewritten copy of the outer form and the
    // plain form itself.
    GLOB_KeyValueList written;
    res.Get("XObject").GetKeyValues(written);
    ASSERT_EQ(written.size(), 2u);
    // The order of the keys is not assumed: whichever entry is not the plain form is taken as the
    // rewritten one. If neither were plain, the next check would fail.
    CPDF_Form rewritten(written[0].second == plain ? written[1].second : written[0].second);
    EXPECT_TRUE(written[0].second == plain || written[1].second == plain);
    EXPECT_NE(rewritten.GetObject(), outer);
    EXPECT_TRUE(rewritten.HasOPI());
    EXPECT_EQ(rewritten.GetBBox().x1, 10);
    // The nested form was rewritten too.
    GLOB_Object nested = rewritten.GetResources().GetXObjectDict();
    ASSERT_EQ(nested.CountKeys(), 1);
    GLOB_KeyValueList entries;
    nested.GetKeyValues(entries);
    // A new outer form that still pointed at the old inner one would pass the checks above, so the
    // nested object is compared by identity.
    EXPECT_NE(entries[0].second, inner);
}

TEST_F(ElementWriterTest, TilingPatternsOfFillsAndImageMasksAreRewritten) {
    Put("Pattern", "T", Tiling("0 0 5 5 re f", 1, 10, 10));
    Put("Pattern", "S", m_doc.ParseObject("<< /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceGray "
                                          "/Coords [0 0 1 0] /Function << /FunctionType 2 /Domain [0 1] /N 1 >> >> >>"));
    Put("XObject", "M", Image("/Width 1 /Height 1 /ImageMask true", std::string(1, '\0')));
    Put("XObject", "I", Image("/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", "\x80"));
    // The tiling pattern stays the current fill for the first three elements: a path filled and
    // stroked by B, an image mask painted in the fill color, and an image with colors of its own.
    // The fourth switches to a shading pattern.
    auto e = Parse("/Pattern cs /T scn 0 G 0 0 1 1 re B /M Do /I Do /Pattern cs /S scn 0 0 1 1 re f");
    ASSERT_EQ(e.size(), 4u);
    GLOB_Object oldPattern = e[0].GraphicsState().GetFillPattern().GetObject();
    GLOB_Object shadingPattern = e[3].GraphicsState().GetFillPattern().GetObject();
    CPDE_ContentStreamProcessor csp(m_doc, GLOB_Object(), GLOB_Object(), FONT_ResourceContext());
    // Copied before the dispatch, which changes the elements in place, so that the stroke color
    // can be compared with its earlier value.
    CPDF_GraphicsState stroke = e[0].GraphicsState();
    for (CPDE_Element& x : e) x.Dispatch(csp);
    EXPECT_NE(e[0].GraphicsState().GetFillPattern().GetObject(), oldPattern);
    EXPECT_EQ(e[0].GraphicsState().GetStrokeColor(), stroke.GetStrokeColor());
    EXPECT_NE(e[1].GraphicsState().GetFillPattern().GetObject(), oldPattern);
    // The image still carries the tiling pattern in its state but does not paint with it, so the
    // pattern stays the old object, unlike for the mask.
    EXPECT_EQ(e[2].GraphicsState().GetFillPattern().GetObject(), oldPattern);
    // A shading pattern has no content stream to rewrite, so the same object must remain.
    EXPECT_EQ(e[3].GraphicsState().GetFillPattern().GetObject(), shadingPattern);
}

TEST_F(ElementWriterTest, RawXObjectsCarryTheirResources) {
    // The subtype is neither Image nor Form, so the parser delivers a raw element.
    GLOB_Object odd = Stream("<< /Type /XObject /Subtype /Foo >>", "");
    Put("XObject", "Odd", odd);
    auto e = Parse("/Odd Do");
    ASSERT_EQ(Types(e), std::vector<int>{CPDE_RawType});
    GLOB_Object res;
    std::string text = WriteAll(e, res);
    GLOB_Object xobjects = res.Get("XObject");
    ASSERT_EQ(xobjects.CountKeys(), 1);
    GLOB_KeyList keys;
    xobjects.GetKeys(keys);
    // The name is taken from the written dictionary and not assumed to be Odd; what counts is that
    // the Do operator uses the same key under which the object is stored.
    EXPECT_NE(text.find("/" + keys[0] + " Do"), std::string::npos) << text;
    EXPECT_EQ(xobjects.Get(keys[0]), odd);
}
