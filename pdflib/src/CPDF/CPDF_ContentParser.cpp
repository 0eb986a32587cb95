/*
 * Front of the content parser: the parse itself lives in an iCPDF_ContentParserState held by
 * m_holder, and the methods here build that object or forward to it. One of the Prepare methods
 * must run first; each works out the starting graphics state and passes it to SetUp, which
 * replaces any earlier parse. After that NextOperator advances the parse and the accessors report
 * where it stands.
 */
#include "CPDF/CPDF_ContentParser.h"

#include "CPDF/CPDF_Type3Font.h"
#include "CPDF/iCPDF_CPStateBase.h"
#include "CPDF/iCPDF_ContentParserState.h"
#include "GLIB/GLIB_Exception.h"
#include "GRPH/GRPH_PathOperator.h"

CPDF_ContentParser::CPDF_ContentParser(int flags) : m_flags(flags) {}
CPDF_ContentParser::~CPDF_ContentParser() = default;
CPDF_ContentParser::CPDF_ContentParser(const CPDF_ContentParser& other) = default;
CPDF_ContentParser& CPDF_ContentParser::operator=(const CPDF_ContentParser& other) = default;

void CPDF_ContentParser::SetUp(const GLOB_StreamData& stream, const GLOB_Object& resources,
                               const CPDF_GraphicsState& initial, const FONT_ResourceContext* context,
                               const CPDF_FontCache* fontCache) {
    // The earlier parse (and the glyph procedure it ran) ends first.
    m_holder.Release();
    // The new state is constructed before Reset is entered, so without the Release above the old
    // and new parses would exist side by side for a while.
    m_holder.Reset(GLIB_NEW iCPDF_ContentParserState(m_flags, stream, resources, initial, context, fontCache));
}

void CPDF_ContentParser::PreparePage(const GLOB_StreamData& stream, const GLOB_Object& resources,
                                     const FONT_ResourceContext* context, const CPDF_FontCache* fontCache) {
    SetUp(stream, resources, CPDF_GraphicsState(), context, fontCache);
}

void CPDF_ContentParser::Prepare(const GLOB_StreamData& stream, const GLOB_Object& resources,
                                 const CPDF_GraphicsState& state, const FONT_ResourceContext* context,
                                 const CPDF_FontCache* fontCache) {
    SetUp(stream, resources, state, context, fontCache);
}

void CPDF_ContentParser::PrepareGlyph(const GLOB_StreamData& stream, const GLOB_Object& resources,
                                      const CPDF_GraphicsState& state, const GRPH_Matrix& matrix,
                                      const FONT_ResourceContext* context, const CPDF_FontCache* fontCache) {
    // The matrix goes into a copy, which leaves the caller's state as it was.
    CPDF_GraphicsState gs(state);
    gs.ConcatCTM(matrix);
    SetUp(stream, resources, gs, context, fontCache);
}

void CPDF_ContentParser::PrepareForm(const GLOB_StreamData& stream, const GLOB_Object& resources,
                                     const CPDF_GraphicsState& state, const GRPH_Matrix& matrix,
                                     const GRPH_Rect& bbox, const FONT_ResourceContext* context,
                                     const CPDF_FontCache* fontCache) {
    CPDF_GraphicsState gs(state);
    gs.ConcatCTM(matrix);
    CPDF_Path clip;
    // Three corners describe the box, the fourth being implied: a bbox from (0, 0) to (100, 50)
    // gives (0, 0), (100, 0) and (0, 50).
    clip.AddOperator(GRPH_OpRect, GRPH_Point(bbox.x0, bbox.y0), GRPH_Point(bbox.x1, bbox.y0),
                     GRPH_Point(bbox.x0, bbox.y1));
    // The box is in the form's own coordinates, so this must follow ConcatCTM. With an identity
    // state and a form matrix that scales by 2, the corner (100, 0) becomes (200, 0).
    clip.Transform(gs.GetCTM());
    clip.SetFillRule(1);
    gs.AddClipPath(clip);
    SetUp(stream, resources, gs, context, fontCache);
}

void CPDF_ContentParser::EnterGlyphProcedure(CPDF_Type3Font& font) {
    // The scope belongs to the current parse state, so call this after a Prepare method; preparing
    // again drops it along with that state.
    State().m_glyphScope = std::make_unique<CPDF_Type3GlyphScope>(font);
}

// Every access to the parse goes through this check, so using a parser before it is prepared
// throws instead of dereferencing a null holder.
iCPDF_ContentParserState& CPDF_ContentParser::State() const {
    if (m_holder.IsNull()) GLIB_THROW(CPDF_Exception, 1128037, "The content parser has not been set up");
    return *m_holder;
}

bool CPDF_ContentParser::NextOperator() { return State().NextOperator(); }
int CPDF_ContentParser::CurrentOperator() const { return State().m_currentOperator; }
std::string CPDF_ContentParser::OperatorText() const { return State().m_operatorText; }
GLOB_OperandStack CPDF_ContentParser::Operands() const { return State().m_operands; }
CPDF_GraphicsState CPDF_ContentParser::GraphicsState() const { return State().m_state; }
CPDF_GraphicsState CPDF_ContentParser::InitialGraphicsState() const { return State().m_initialState; }
// For a glyph or form this already includes the matrix given to its Prepare method.
GRPH_Matrix CPDF_ContentParser::InitialCTM() const { return State().m_initialState.GetCTM(); }
CPDF_Path CPDF_ContentParser::Path() const { return State().m_pathData; }
CPDF_TextString CPDF_ContentParser::TextString() const { return State().m_textString; }
CPDF_InlineImage CPDF_ContentParser::InlineImage() const { return State().m_inlineImage; }
CPDF_ResourcesDict CPDF_ContentParser::Resources() const { return State().m_resources; }
FONT_ResourceContext CPDF_ContentParser::ResourceContext() const { return State().m_resourceContext; }
CPDF_FontCache CPDF_ContentParser::FontCache() const { return State().m_fontCache; }
GLOB_StreamData CPDF_ContentParser::Stream() const { return State().m_stream; }
bool CPDF_ContentParser::HasFailed() const { return State().HasFailed(); }
bool CPDF_ContentParser::AtEndOfData() const { return State().AtEndOfData(); }
bool CPDF_ContentParser::HasOpenOperands() const { return State().OpenMarks() > 0; }
int CPDF_ContentParser::Offset() const { return State().GetOffset(); }
bool CPDF_ContentParser::StoppedInOperator() const { return State().InOperator(); }

const char* CPDF_ContentParser::StateName() const {
    iCPDF_CPStateBase* s = State().CurrentState();
    // The fallback covers a prepared parser without a current state; an unprepared one has already
    // thrown in State().
    return s ? s->StateName() : "No State";
}
