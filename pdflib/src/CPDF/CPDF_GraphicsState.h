#pragma once
// The complete PDF graphics state of one point in a content stream: a small
// value handle on two shared copy-on-write records, the state core and the
// text state. Copying a state copies two pointers; a setter first makes the
// core private to its handle, then writes one field.
//
// Note the two assignments: Assign shares both records, operator= shares the
// core only and keeps this handle's own text state.
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "CPDF/CPDF_TextState.h"
#include "CPDF/iCPDF_GraphicsStateCore.h"
#include "TMPL/TMPL_RefCountPrivateBase.h"

class CPDF_FontCache;
class CPDF_Path;
class CPDF_ResourcesDict;
class CPDF_WrittenStateStack;
class FONT_ResourceContext;
class GLOB_ObjectWriterBase;

class CPDF_GraphicsState : public TMPL_RefCountPrivateBase<iCPDF_GraphicsStateCore> {
public:
    // Flags of WriteDifferences: the groups of parameters an element uses.
    // kWriteTextFromLine goes with kWriteText for text shown by ' and ",
    // which starts from the line matrix rather than the text matrix (it is
    // not part of kWriteAll).
    enum WriteFlags {
        kWriteStroke = 1,
        kWriteFill = 2,
        kWriteText = 4,
        kWriteAll = 0xFFFF,
        kWriteTextFromLine = 0x10000
    };

    CPDF_GraphicsState() = default;
    CPDF_GraphicsState(const CPDF_GraphicsState& other) = default;
    // Shares the other's core; this handle keeps its text state.
    CPDF_GraphicsState& operator=(const CPDF_GraphicsState& other);
    ~CPDF_GraphicsState() = default;
    // Shares the other's core and text state.
    void Assign(const CPDF_GraphicsState& other);

    // Every core field to its default, and the text state reset.
    void Reset();
    void MakeUnique() { TMPL_RefCountPrivateBase::MakeUnique(); }
    bool SharesCoreWith(const CPDF_GraphicsState& other) const { return SharesRecordWith(other); }
    const iCPDF_GraphicsStateCore& Core() const { return Read(); }

    // The text state, changed in place through its own setters.
    CPDF_TextState& TextState() { return m_textState; }
    const CPDF_TextState& TextState() const { return m_textState; }
    void SetTextState(const CPDF_TextState& textState) { m_textState = textState; }

    // Readers.
    const GRPH_Matrix& GetCTM() const { return Read().m_ctm; }
    const CPDF_PathList& GetClipPathList() const { return Read().m_clipPaths; }
    bool GetStrokeOverprint() const { return Read().m_strokeOverprint; }
    bool GetFillOverprint() const { return Read().m_fillOverprint; }
    int32_t GetOverprintMode() const { return Read().m_overprintMode; }
    const GLOB_Object& GetBlackGeneration() const { return Read().m_blackGeneration; }
    const CPDF_DashPattern& GetDashPattern() const { return Read().m_dashPattern; }
    double GetFlatness() const { return Read().m_flatness; }
    const GLOB_Object& GetHalftone() const { return Read().m_halftone; }
    int32_t GetHalftonePhaseX() const { return Read().m_halftonePhaseX; }
    int32_t GetHalftonePhaseY() const { return Read().m_halftonePhaseY; }
    int32_t GetLineCap() const { return Read().m_lineCap; }
    int32_t GetLineJoin() const { return Read().m_lineJoin; }
    double GetLineWidth() const { return Read().m_lineWidth; }
    double GetMiterLimit() const { return Read().m_miterLimit; }
    bool GetStrokeAdjustment() const { return Read().m_strokeAdjustment; }
    double GetSmoothness() const { return Read().m_smoothness; }
    const GLOB_Object& GetTransfer() const { return Read().m_transfer; }
    const GLOB_Object& GetUndercolorRemoval() const { return Read().m_undercolorRemoval; }
    const GLOB_Object& GetBlendMode() const { return Read().m_blendMode; }
    const GLOB_Object& GetSoftMask() const { return Read().m_softMask; }
    double GetStrokeAlpha() const { return Read().m_strokeAlpha; }
    double GetFillAlpha() const { return Read().m_fillAlpha; }
    bool GetAlphaIsShape() const { return Read().m_alphaIsShape; }
    bool GetTextKnockout() const { return Read().m_textKnockout; }
    const CPDF_ColorSpace& GetFillColorSpace() const { return Read().m_fillColorSpace; }
    const CPDF_Color& GetFillColor() const { return Read().m_fillColor; }
    const CPDF_Pattern& GetFillPattern() const { return Read().m_fillPattern; }
    const CPDF_ColorSpace& GetStrokeColorSpace() const { return Read().m_strokeColorSpace; }
    const CPDF_Color& GetStrokeColor() const { return Read().m_strokeColor; }
    const CPDF_Pattern& GetStrokePattern() const { return Read().m_strokePattern; }
    const std::string& GetRenderingIntent() const { return Read().m_renderingIntent; }

    // Setters; each stores its argument without validation.
    void SetCTM(const GRPH_Matrix& m);
    // CTM := m × CTM.
    void ConcatCTM(const GRPH_Matrix& m);
    void ResetClipPath();
    void AddClipPath(const CPDF_Path& path);
    void AddClipPaths(const CPDF_PathList& paths);
    void SetClipPathList(const CPDF_PathList& paths);
    // Also drops the side's pattern; the colour stays.
    void SetFillColorSpace(const CPDF_ColorSpace& cs);
    void SetFillColor(const CPDF_Color& color);
    void SetFillPattern(const CPDF_Pattern& pattern);
    void SetStrokeColorSpace(const CPDF_ColorSpace& cs);
    void SetStrokeColor(const CPDF_Color& color);
    void SetStrokePattern(const CPDF_Pattern& pattern);
    void SetStrokeOverprint(bool v);
    void SetFillOverprint(bool v);
    void SetOverprintMode(int32_t v);
    void SetBlackGeneration(const GLOB_Object& v);
    void SetUndercolorRemoval(const GLOB_Object& v);
    void SetTransfer(const GLOB_Object& v);
    void SetHalftone(const GLOB_Object& v);
    void SetHalftonePhase(int32_t x, int32_t y);
    void SetRenderingIntent(const std::string& intent);
    void SetDashPattern(const CPDF_DashPattern& dash);
    void SetFlatness(double v);
    void SetLineCap(int32_t v);
    void SetLineJoin(int32_t v);
    void SetLineWidth(double v);
    void SetMiterLimit(double v);
    void SetStrokeAdjustment(bool v);
    void SetSmoothness(double v);
    void SetBlendMode(const GLOB_Object& v);
    void SetSoftMask(const GLOB_Object& v);
    void SetStrokeAlpha(double v);
    void SetFillAlpha(double v);
    void SetAlphaIsShape(bool v);
    void SetTextKnockout(bool v);

    // Applies a graphics-state parameter dictionary; bad entries are traced
    // as warnings and skipped or clamped.
    void ApplyExtGState(const GLOB_Object& dict, CPDF_FontCache* fontCache = nullptr,
                        const FONT_ResourceContext* resourceContext = nullptr);
    // A new dictionary of the scratch document with the entries that describe
    // this state (all, or those that differ from `other`).
    GLOB_Object MakeExtGState(bool all, const CPDF_GraphicsState& other) const;

    // Writes the operators that bring the stream from the top of `stack` to
    // this state, for the parameter groups in `flags`, and updates the stack.
    void WriteDifferences(GLOB_ObjectWriterBase& writer, CPDF_ResourcesDict& resources, CPDF_WrittenStateStack& stack,
                          int flags) const;
    // Writes the stroking or non-stroking colour, with its colour space when asked.
    void WriteColor(bool stroke, bool writeColorSpace, GLOB_ObjectWriterBase& writer,
                    CPDF_ResourcesDict& resources) const;

    // Whole states: cores and text states.
    bool IsEqual(const CPDF_GraphicsState& other) const;
    // Whether the two paint the stroke (or the fill) alike for certain: the
    // same device colour space family (Gray, RGB or CMYK), the same colour
    // bit for bit, overprint, overprint mode and transfer. False for other
    // families, whose colours are told apart by their callers.
    bool HasSameDevicePaint(const CPDF_GraphicsState& other, bool stroke) const;
    // The line width in device space (minimum, maximum).
    void DeviceLineWidth(double& minimum, double& maximum) const;
    std::ostream& Dump(std::ostream& os) const;

    // The shared default objects.
    static const GLOB_Object& IdentityFunction();
    static const GLOB_Object& DefaultBlackGeneration();
    static const GLOB_Object& DefaultUndercolorRemoval();
    static const GLOB_Object& DefaultTransfer();
    static const GLOB_Object& DefaultFunction() { return DefaultTransfer(); }
    // Names other parts of the system use for the defaults and a new state.
    static const GLOB_Object& NewBlackGeneration() { return DefaultBlackGeneration(); }
    static const GLOB_Object& NewUndercolorRemoval() { return DefaultUndercolorRemoval(); }
    static CPDF_GraphicsState NewCoreHolder() { return CPDF_GraphicsState(); }
    static const GLOB_Object& DefaultHalftone();
    // Whether obj is the shared default object (an identity test).
    static bool IsDefaultObject(const GLOB_Object& obj, const GLOB_Object& def);

private:
    void WriteTextDifferences(GLOB_ObjectWriterBase& writer, CPDF_ResourcesDict& resources,
                              CPDF_WrittenStateStack& stack, int flags) const;

    CPDF_TextState m_textState;
};

// Graphics states handed to elements that callers keep (the compare and
// the merge hold a whole page of them). A state whose core has exactly the
// values of one of the last few handed out is given that one's core, so
// that the kept elements of a page share a record per distinct state
// instead of each holding a copy, and the parser's own core, no longer
// shared, is changed in place by the next operator.
class CPDF_StateCoreShare {
public:
    // Gives the state the core of a recent one of the same values, or keeps
    // its core among the recent ones; its text state stays its own.
    void Share(CPDF_GraphicsState& state);

private:
    static constexpr std::size_t kRecent = 8;
    // Each entry holds a core only: its text state is one of its own.
    std::vector<CPDF_GraphicsState> m_recent;
    std::size_t m_next = 0;
};

std::ostream& operator<<(std::ostream& os, const CPDF_GraphicsState& state);
