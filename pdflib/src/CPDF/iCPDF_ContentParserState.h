#pragma once
// The data of one parse of a content stream: a PDF-syntax lexer that collects
// operands until it meets an operator, the current graphics state with its
// stack, the path, the pending clip, the marked-content levels, the inline
// image and the text string of the last operator, and the four parser states
// of the state machine (page, path, text, inline image) with the current one.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CPDF/CPDF_Color.h"
#include "CPDF/CPDF_Font.h"
#include "CPDF/CPDF_FontCache.h"
#include "CPDF/CPDF_GraphicsState.h"
#include "CPDF/CPDF_InlineImage.h"
#include "CPDF/CPDF_Path.h"
#include "CPDF/CPDF_ResourcesDict.h"
#include "CPDF/CPDF_TextString.h"
#include "GLOB/GLOB_OperandStack.h"
#include "GLOB/GLOB_StreamData.h"
#include "GLOB/GLOB_StreamLexer.h"
#include "FONT/FONT_ResourceContext.h"
#include "TMPL/TMPL_Stack.h"

class CPDF_Type3GlyphScope;

class iCPDF_CPStateBase;

class iCPDF_ContentParserState : public GLOB_StreamLexer {
public:
    // Flags of the parse.
    enum Flags { kBuildPaths = 1, kProcessText = 2 };
    // Effects held back until the caller has seen the operator that caused them.
    enum PendingAction { kNoAction, kApplyPendingClip, kAdvanceText, kPushDictionaryMark, kClearInlineImage };
    // Arrays and dictionaries nested deeper than this are refused.
    static constexpr int kMaxNesting = 512;

    iCPDF_ContentParserState(int flags, const GLOB_StreamData& stream, const GLOB_Object& resources,
                             const CPDF_GraphicsState& initial, const FONT_ResourceContext* context,
                             const CPDF_FontCache* fontCache);
    ~iCPDF_ContentParserState() override;

    // Reads and dispatches one operator; false at the end of the stream.
    bool NextOperator();
    bool HasFailed() const { return m_stopped || IsInError(); }
    // Arrays and dictionaries opened among the current operator's operands
    // and not closed.
    int OpenMarks() const { return m_openMarks; }
    // Whether the current operator was being carried out (not its operands
    // read) when the parse last stopped.
    bool InOperator() const { return m_inOperator; }
    bool AtEndOfData() const { return GetTokenType() == EndOfData; }

    // The parse error 1128037: stops the parse.
    [[noreturn]] void RaiseError(const std::string& message);

    // The effects of pending actions, and the reading of an inline image.
    void ApplyPendingClip();
    void AdvanceText();
    void PushDictionaryMark();
    void ClearInlineImage();
    void ReadInlineImage();
    void SetPending(PendingAction action) { m_pending = action; }
    // Ends the marked-content level of a text object.
    void EndMarkedContentLevel();

    void SetCurrentState(iCPDF_CPStateBase* state) { m_current = state; }
    iCPDF_CPStateBase* CurrentState() const { return m_current; }
    iCPDF_CPStateBase* PageState() const { return m_page.get(); }
    iCPDF_CPStateBase* PathState() const { return m_path.get(); }
    iCPDF_CPStateBase* TextState() const { return m_text.get(); }
    iCPDF_CPStateBase* ImageState() const { return m_image.get(); }

    int m_currentOperator = -1;
    std::string m_operatorText;
    CPDF_GraphicsState m_initialState;
    GLOB_OperandStack m_operands;
    bool m_stopped = false;
    PendingAction m_pending = kNoAction;
    CPDF_GraphicsState m_state;
    TMPL_Stack<CPDF_GraphicsState> m_stateStack;
    CPDF_ResourcesDict m_resources;
    CPDF_Path m_pathData;
    CPDF_Path m_pendingClip;
    int m_compatibilityDepth = 0;
    TMPL_Stack<int> m_markedContentLevels;
    CPDF_InlineImage m_inlineImage;
    CPDF_TextString m_textString;
    CPDF_Color m_colorOperands;
    GLOB_StreamData m_stream;
    FONT_ResourceContext m_resourceContext;
    CPDF_FontCache m_fontCache;
    // The fonts Tf has set, by their names in the resources (which stay the
    // same for the whole stream): a stream sets its few fonts over and over,
    // and each is looked up in the resources and made once.
    std::vector<std::pair<std::string, CPDF_Font>> m_fontsByName;
    static constexpr std::size_t kMaxFontsByName = 32;
    // The Type 3 font whose glyph procedure this parse runs, while it runs.
    std::unique_ptr<CPDF_Type3GlyphScope> m_glyphScope;

private:
    void RunPending();
    // At the end of the stream: ends a text object left open.
    void CloseAtEnd();

    int m_flags;
    int m_openMarks = 0;
    bool m_inOperator = false;
    std::unique_ptr<iCPDF_CPStateBase> m_page;
    std::unique_ptr<iCPDF_CPStateBase> m_path;
    std::unique_ptr<iCPDF_CPStateBase> m_text;
    std::unique_ptr<iCPDF_CPStateBase> m_image;
    iCPDF_CPStateBase* m_current = nullptr;
};
