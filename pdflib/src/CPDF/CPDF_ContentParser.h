#pragma once
// A pull parser of one content stream (a page's contents, a form, a pattern
// cell, a glyph procedure): each NextOperator reads one operator and applies
// it to a complete graphics state; the caller then reads what the parser
// holds after it (code, operands, graphics state, path, text string, inline
// image). Effects the caller must not see yet (the clip of W and W*, the
// advance after text, the clearing of an inline image) apply at the start
// of the next operator.
#include <cstdint>
#include <string>

#include "CPDF/CPDF_ContentOperator.h"
#include "CPDF/CPDF_FontCache.h"
#include "CPDF/CPDF_GraphicsState.h"
#include "CPDF/CPDF_InlineImage.h"
#include "CPDF/CPDF_Path.h"
#include "CPDF/CPDF_ResourcesDict.h"
#include "CPDF/CPDF_TextString.h"
#include "GLOB/GLOB_OperandStack.h"
#include "GLOB/GLOB_StreamData.h"
#include "GRPH/GRPH_Rect.h"
#include "FONT/FONT_ResourceContext.h"
#include "TMPL/TMPL_ReferenceCountPointer.h"

class CPDF_Type3Font;

class iCPDF_ContentParserState;

class CPDF_ContentParser {
public:
    // Flags: build paths (1), process text (2).
    enum Flags { kBuildPaths = 1, kProcessText = 2, kAll = 3 };

    explicit CPDF_ContentParser(int flags = kAll);
    ~CPDF_ContentParser();
    CPDF_ContentParser(const CPDF_ContentParser& other);
    CPDF_ContentParser& operator=(const CPDF_ContentParser& other);

    int GetFlags() const { return m_flags; }
    void SetFlags(int flags) { m_flags = flags; }

    // Set-ups; each starts a fresh parse. Without a resource context or font
    // cache the parse makes its own; given ones are shared.
    void PreparePage(const GLOB_StreamData& stream, const GLOB_Object& resources,
                     const FONT_ResourceContext* context = nullptr, const CPDF_FontCache* fontCache = nullptr);
    void Prepare(const GLOB_StreamData& stream, const GLOB_Object& resources, const CPDF_GraphicsState& state,
                 const FONT_ResourceContext* context = nullptr, const CPDF_FontCache* fontCache = nullptr);
    // The state's CTM is concatenated with the matrix (CTM = matrix × CTM).
    void PrepareGlyph(const GLOB_StreamData& stream, const GLOB_Object& resources, const CPDF_GraphicsState& state,
                      const GRPH_Matrix& matrix, const FONT_ResourceContext* context = nullptr,
                      const CPDF_FontCache* fontCache = nullptr);
    // As PrepareGlyph, and the bounding box, mapped to the page, is added to the clip.
    void PrepareForm(const GLOB_StreamData& stream, const GLOB_Object& resources, const CPDF_GraphicsState& state,
                     const GRPH_Matrix& matrix, const GRPH_Rect& bbox, const FONT_ResourceContext* context = nullptr,
                     const CPDF_FontCache* fontCache = nullptr);
    // Marks this parse as running a glyph procedure of the font, for as long
    // as the parse lives: a font whose procedures use it too deeply ends in 1128032.
    void EnterGlyphProcedure(CPDF_Type3Font& font);

    bool IsPrepared() const { return !m_holder.IsNull(); }
    // One operator read and dispatched; false at the end of the stream.
    bool NextOperator();

    int CurrentOperator() const;
    int GetOperator() const { return CurrentOperator(); }
    std::string GetOperatorName() const { return OperatorText(); }
    GLOB_OperandStack GetOperands() const { return Operands(); }
    CPDF_GraphicsState GetGraphicsState() const { return GraphicsState(); }
    CPDF_GraphicsState GetInitialGraphicsState() const { return InitialGraphicsState(); }
    CPDF_InlineImage GetInlineImage() const { return InlineImage(); }
    std::string OperatorText() const;
    GLOB_OperandStack Operands() const;
    CPDF_GraphicsState GraphicsState() const;
    CPDF_GraphicsState InitialGraphicsState() const;
    GRPH_Matrix InitialCTM() const;
    CPDF_Path Path() const;
    CPDF_TextString TextString() const;
    CPDF_InlineImage InlineImage() const;
    CPDF_ResourcesDict Resources() const;
    FONT_ResourceContext ResourceContext() const;
    CPDF_FontCache FontCache() const;
    GLOB_StreamData Stream() const;
    bool HasFailed() const;
    bool AtEndOfData() const;
    // Whether the operands of the current operator hold an array or a
    // dictionary that was opened and never closed (bytes that are no
    // operands of it were read as such).
    bool HasOpenOperands() const;
    // Where the parse is in the stream's decoded data (-1 at its end).
    int Offset() const;
    // Whether the last call of NextOperator ended (by an exception) while it
    // carried out its operator (a resource the operator names), not while it
    // read the stream.
    bool StoppedInOperator() const;
    // The name of the current parser state's context ("Page Description", ...).
    const char* StateName() const;

private:
    void SetUp(const GLOB_StreamData& stream, const GLOB_Object& resources, const CPDF_GraphicsState& initial,
               const FONT_ResourceContext* context, const CPDF_FontCache* fontCache);
    iCPDF_ContentParserState& State() const;

    int m_flags;
    TMPL_ReferenceCountPointer<iCPDF_ContentParserState> m_holder;
};
