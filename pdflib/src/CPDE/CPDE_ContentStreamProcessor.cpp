/*
 * Rewrites content that lives in streams of its own while the elements that use it pass by. A
 * handler picks out the form or tiling pattern of its element, and RewriteContent runs a fresh
 * parser and writer over that stream and hands back the new stream with its resources.
 * RewriteContent also puts a copy of the processor, one level deeper, into the new parser's chain,
 * so a form inside a form comes back to FormXObject. The copies share one count of rewrites, while
 * the depth belongs to each copy. Every handler ends by passing its element on, rewritten or not.
 */
#include "CPDE/CPDE_ContentStreamProcessor.h"

#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_ElementParser.h"
#include "CPDE/CPDE_ElementWriter.h"
#include "CPDE/CPDE_FormXObjectElement.h"
#include "CPDE/CPDE_ImageElementBase.h"
#include "CPDE/CPDE_TextObjectElement.h"
#include "CPDF/CPDF_ColorSpace.h"
#include "CPDF/CPDF_Form.h"
#include "CPDF/CPDF_TilingPattern.h"
#include "GLIB/GLIB_Exception.h"

// Both predicates start out set, so FormXObject and RewriteTilingPattern call Test without a null
// check. The three parser predicates start out null, which RewriteContent reads as "not set".
CPDE_ContentStreamProcessor::CPDE_ContentStreamProcessor(const GLOB_Doc& target, const GLOB_Object& streamDict,
                                                         const GLOB_Object& filter,
                                                         const FONT_ResourceContext& context)
    : m_target(target),
      m_streamDict(streamDict),
      m_filter(filter),
      m_context(context),
      m_formPredicate(CPDE_ElementParser::FlattenAll().Clone()),
      m_patternPredicate(ProcessAllTilingPatterns().Clone()) {}

void CPDE_ContentStreamProcessor::AddProcessor(const CPDE_ElementProcessorBase& processor) {
    // The processor is stored as a clone, so later changes to the caller's object have no effect
    // here. Copies of this processor share the stored clones rather than clone them again.
    m_processors.emplace_back(processor.Clone());
}

void CPDE_ContentStreamProcessor::SetFormPredicate(const CPDE_PredicateBase<CPDE_Element>& predicate) {
    // Only this object's pointer is replaced: a copy made earlier goes on using the predicate it
    // was copied with.
    m_formPredicate.reset(predicate.Clone());
}

void CPDE_ContentStreamProcessor::SetPatternPredicate(const CPDE_PredicateBase<CPDF_Pattern>& predicate) {
    m_patternPredicate.reset(predicate.Clone());
}

void CPDE_ContentStreamProcessor::SetParserPredicate1(const CPDE_PredicateBase<CPDE_Element>& predicate) {
    m_parserPredicate1.reset(predicate.Clone());
}

void CPDE_ContentStreamProcessor::SetParserFlattenPredicate(const CPDE_PredicateBase<CPDE_Element>& predicate) {
    m_parserFlattenPredicate.reset(predicate.Clone());
}

void CPDE_ContentStreamProcessor::SetParserPredicate3(const CPDE_PredicateBase<CPDE_Element>& predicate) {
    m_parserPredicate3.reset(predicate.Clone());
}

// The copy takes over the depth and points to the same rewrite counter, so cloning does not give a
// fresh allowance.
CPDE_ElementProcessorBase* CPDE_ContentStreamProcessor::Clone() const {
    return new CPDE_ContentStreamProcessor(*this);
}

void CPDE_ContentStreamProcessor::FormXObject(CPDE_Element& element) {
    // A refused form is still passed on, with its old stream.
    if (!m_formPredicate->Test(element)) {
        PassToNext(element);
        return;
    }
    CPDF_Form form = element.AsFormXObject()->XObject();
    if (form.GetObject().GetType() != GLOB_TypeStream) {
        PassToNext(element);
        return;
    }
    // A form without resources of its own is parsed with those of the element, since its content
    // still needs names looked up.
    CPDF_ResourcesDict source = element.Resources();
    if (form.HasResources()) source = CPDF_ResourcesDict(form.GetObject().Get("Resources"), 0);
    GLOB_StreamData written;
    CPDF_ResourcesDict resources;
    RewriteContent(form.GetStream(), source, written, resources);
    // The element is not touched until the new stream is complete, so an exception thrown by
    // RewriteContent leaves it as it was.
    GLOB_Object stream = m_target.CopyDictEntries(written, m_streamDict);
    CPDF_Form rewritten(form.GetBBox(), form.GetMatrix(), stream);
    rewritten.SetResources(resources);
    rewritten.CopyAttributesFrom(form);
    // The new element keeps the old name, graphics state and marks, so only the stream and its
    // resources differ for whoever comes next in the chain.
    element = CPDE_Element::MakeFormXObject(element.AsFormXObject()->Reference().Name(), stream,
                                            element.GraphicsState(), element.Marks(), resources);
    PassToNext(element);
}

void CPDE_ContentStreamProcessor::Path(CPDE_Element& element) {
    // Only the colours the path paints with are looked at: a path that is filled but not stroked
    // keeps its stroke pattern as it is.
    element.SetGraphicsState(RewritePatterns(element.GraphicsState(), element.IsFilled(), element.IsStroked()));
    PassToNext(element);
}

void CPDE_ContentStreamProcessor::TextObject(CPDE_Element& element) {
    for (const CPDE_Element& sub : element.AsTextObject()->SubElements()) {
        if (sub.Type() != CPDE_TextStringType) continue;
        CPDE_Element s = sub;
        s.SetGraphicsState(RewritePatterns(s.GraphicsState(), s.IsFilled(), s.IsStroked()));
    }
    PassToNext(element);
}

void CPDE_ContentStreamProcessor::ImageXObject(CPDE_Element& element) { ProcessImage(element); }
void CPDE_ContentStreamProcessor::InlineImage(CPDE_Element& element) { ProcessImage(element); }

void CPDE_ContentStreamProcessor::ProcessImage(CPDE_Element& element) {
    // An image mask is painted in the current fill colour, so its fill pattern matters and its
    // stroke pattern does not. Other images bring their own colours and skip this.
    if (element.AsImage()->GetParams().IsImageMask())
        element.SetGraphicsState(RewritePatterns(element.GraphicsState(), true, false));
    PassToNext(element);
}

CPDF_GraphicsState CPDE_ContentStreamProcessor::RewritePatterns(const CPDF_GraphicsState& state, bool fill,
                                                               bool stroke) {
    CPDF_GraphicsState copy(state);
    // Pattern type 1 is a tiling pattern, the kind with a content stream. Shading patterns are
    // type 2 and stay unchanged.
    if (fill && copy.GetFillColorSpace().GetType() == CPDF_CST_Pattern && !copy.GetFillPattern().IsNull() &&
        copy.GetFillPattern().GetPatternType() == 1) {
        CPDF_Pattern p = copy.GetFillPattern();
        RewriteTilingPattern(p);
        copy.SetFillPattern(p);
    }
    // Fill and stroke are handled separately, so one pattern used for both is rewritten twice and
    // counts twice towards kMaxRewrites.
    if (stroke && copy.GetStrokeColorSpace().GetType() == CPDF_CST_Pattern && !copy.GetStrokePattern().IsNull() &&
        copy.GetStrokePattern().GetPatternType() == 1) {
        CPDF_Pattern p = copy.GetStrokePattern();
        RewriteTilingPattern(p);
        copy.SetStrokePattern(p);
    }
    return copy;
}

// The argument is both input and result: it is left alone when the predicate refuses it or its
// object is not a stream, and the caller then sets the same pattern again.
void CPDE_ContentStreamProcessor::RewriteTilingPattern(CPDF_Pattern& pattern) {
    if (!m_patternPredicate->Test(pattern)) return;
    CPDF_TilingPattern t = pattern.GetTilingPattern();
    if (t.GetObject().GetType() != GLOB_TypeStream) return;
    GLOB_StreamData written;
    CPDF_ResourcesDict resources;
    RewriteContent(t.GetContentStream(), t.GetResources(), written, resources);
    GLOB_Object stream = m_target.CopyDictEntries(written, m_streamDict);
    CPDF_TilingPattern rewritten(t.GetPaintType(), t.GetTilingType(), t.GetBBox(), t.GetSpacing(), resources, stream);
    // The matrix is not among the constructor's arguments, so it has to be carried over here, or
    // the cells would lose their placement.
    rewritten.SetMatrix(t.GetMatrix());
    pattern = CPDF_Pattern(rewritten.GetObject());
}

void CPDE_ContentStreamProcessor::RewriteContent(const GLOB_StreamData& source,
                                                 const CPDF_ResourcesDict& sourceResources, GLOB_StreamData& output,
                                                 CPDF_ResourcesDict& outputResources) {
    // The outermost processor has depth 0, so depths 0 to 31 may rewrite and a stream met at depth
    // 32 throws.
    if (m_depth >= kMaxNesting)
        GLIB_THROW(CPDF_Exception, 1128037,
                   "Error parsing page contents in state nesting: forms and patterns nested more than "
                       << kMaxNesting << " levels deep");
    // The counter is raised before the test and never reset: the 100000th rewrite still goes
    // through and the next one throws, whichever copy asks for it.
    if (++*m_rewrites > kMaxRewrites)
        GLIB_THROW(CPDF_Exception, 1128037,
                   "Error parsing page contents in state nesting: more than " << kMaxRewrites
                                                                            << " forms and patterns rewritten");
    CPDE_ElementParser parser(source, sourceResources.GetObject(), CPDF_GraphicsState(), CPDF_ContentParser::kAll,
                              &m_context, nullptr);
    if (m_parserPredicate1) parser.SetPredicate1(*m_parserPredicate1);
    if (m_parserFlattenPredicate) parser.SetFlattenPredicate(*m_parserFlattenPredicate);
    if (m_parserPredicate3) parser.SetPredicate3(*m_parserPredicate3);
    // The extra processors are added before the nested copy, and the copy must be there for forms
    // and patterns inside this content to be rewritten too.
    for (const auto& p : m_processors) parser.AddProcessor(*p);
    CPDE_ContentStreamProcessor nested(*this);
    // Only the copy goes deeper. This object's depth stays the same, so sibling forms in one
    // stream all start from the same level.
    ++nested.m_depth;
    parser.AddProcessor(nested);
    GLOB_StreamData stream(m_filter, GLOB_Object(), 1);
    GLOB_Object dict = m_target.NewDict(1, true);
    CPDE_ElementWriter writer(stream, dict, CPDE_ElementWriter::kIndexAll);
    while (parser.ParseNext()) writer.Write(parser.Current());
    // The writer is closed before its stream and resources are taken, so both describe the
    // finished content.
    writer.Close();
    output = writer.GetStreamData();
    outputResources = writer.GetElementContext();
}
