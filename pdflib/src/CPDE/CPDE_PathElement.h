#pragma once
// A path with its painting operator and, when it clips, its clipping operator
// (W or W*); the painting operator decides the path's fill rule. A blend
// code marks the steps of a blend (0 none, positive a step, negative the
// last step).
#include <cstdint>

#include "CPDE/CPDE_ElementBase.h"
#include "CPDF/CPDF_Path.h"

class CPDE_PathElement : public CPDE_ElementBase {
public:
    CPDE_PathElement();
    CPDE_PathElement(int paintOperator, int clipOperator, const CPDF_Path& path, const CPDF_GraphicsState& state,
                     const CPDF_MarksList& marks, const CPDE_SharedResources& resources);

    const CPDF_Path& GetPath() const { return m_path; }
    int PaintOperator() const { return m_paintOperator; }
    int ClipOperator() const { return m_clipOperator; }
    void SetPath(const CPDF_Path& path);
    void SetPaintOperator(int code);
    void SetClipOperator(int code) { m_clipOperator = static_cast<std::int16_t>(code); }

    void SetBlendCode(int n) { m_blendCode = n; }
    void SetBlendCodeNegated(int n) { m_blendCode = -n; }
    void ClearBlendCode() { m_blendCode = 0; }
    int BlendCode() const { return m_blendCode < 0 ? -m_blendCode : m_blendCode; }
    int RawBlendCode() const { return m_blendCode; }

    // Whether the painting operator closes the path itself (b, b*, s).
    bool IsClosingPaint() const;
    bool ClosesBeforeStroke() const { return IsClosingPaint(); }
    // 1 nonzero, 2 even-odd, 0 none: of the painting and the clipping operator.
    int FillRule() const;
    int ClipRule() const;
    static const char* BlendKindName(int kind);

    bool IsStroked() const override;
    bool IsFilled() const override;
    bool IsClipping() const override;
    GRPH_Rect BoundingBox(bool inPageSpace) const override;
    std::ostream& Dump(std::ostream& os) const override;
    void Write(GLOB_ObjectWriterBase& writer, CPDF_ResourcesDict& resources, CPDF_WrittenStateStack& stack,
               CPDF_MarksList& openMarks) const override;
    CPDE_ElementBase* Clone() const override;

private:
    void ApplyFillRule();

    CPDF_Path m_path;
    // Operator codes are small: two of them and the blend code fill eight
    // bytes, and a kept page holds one path element per painted path.
    std::int16_t m_paintOperator;
    std::int16_t m_clipOperator = -1;
    std::int32_t m_blendCode = 0;
};
