#pragma once
// Turns one content stream (of a page, a form or a Type 3 glyph) into one
// DeviceGray content stream per ink of the job in a single pass: every
// colour becomes, ink by ink, the gray level 1 - tint, and painting
// operators are rewritten per ink so that an object that does not touch an
// ink (overprint on, no colorant of that ink) builds its path and clip there
// but paints nothing. Forms, images, Indexed and named Pattern spaces,
// patterns and shadings are referred to by names recorded in the resource
// cache, which the resource separator then makes per ink.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CSEP/CSEP_ColorSeparator.h"
#include "CSEP/CSEP_ContentColorMapper.h"
#include "CSEP/CSEP_ResourceCache.h"
#include "CSEP/CSEP_SepJob.h"
#include "GLOB/GLOB_ObjectMultiWriter.h"

class CSEP_ContentSeparator : public CSEP_ContentColorMapper {
public:
    // Paint flags of an ink.
    enum { kStrokes = 1, kFills = 2 };

    CSEP_ContentSeparator() = default;
    ~CSEP_ContentSeparator() override = default;

    void SetJob(const CSEP_SepJob& job);
    // Glyph procedures start with d0 or d1 and take their colour from the
    // text: no initial gray levels are written for them.
    void SetWritesInitialColors(bool on) { m_writesInitialColors = on; }
    bool Run(const GLOB_StreamData& content, const CPDF_ResourcesDict& resources,
             const CPDF_GraphicsState& initialState, std::vector<GLOB_Object>& outputs, CSEP_ResourceCache& cache);

    void PaintPath(int op) override;
    void DoForm(const std::string& name, const GLOB_Object& form) override;
    void DoImage(const std::string& name, const GLOB_Object& image) override;
    void InlineImage(const CPDF_InlineImage& image) override;
    void PaintShading(const std::string& name, const GLOB_Object& shading) override;
    void ShowText(int op) override;
    void OtherOperator(int op) override;
    void BeginContent(const CPDF_GraphicsState& initialState) override;
    void SetColorSpace(const CPDF_ColorSpace& space, int kind) override;
    void SetColor(const CPDF_Color& color, int kind) override;
    void SetPattern(const std::string& name, const GLOB_Object& pattern, int kind) override;

    // The paint flags of ink i (for tests).
    int InkFlags(unsigned ink) const { return m_stacks.at(ink).back().first; }
    void SetPaintFlags(const CPDF_ColorSpace& space, int kind, const CPDF_GraphicsState& state, bool fromObject);
    void UpdatePaintFlags(int kind);
    void UpdateAllPaintFlags();
    void WriteTextRenderModes(int mode);
    std::string NameForResource(int kind, const std::string& name, const GLOB_Object& object,
                                const CPDF_GraphicsState& state);
    static bool SameSeparationState(const CPDF_GraphicsState& a, const CPDF_GraphicsState& b);

private:
    void SetPaintFlagsAt(const CPDF_ColorSpace& space, int kind, const CPDF_GraphicsState& state, bool fromObject,
                         int depth);
    void SetFlag(unsigned ink, int bit, bool on);
    bool Paints(unsigned ink, int bit) const { return (m_stacks[ink].back().first & bit) != 0; }
    void SelectAll() { m_writer->SelectOutput(GLOB_ObjectMultiWriter::AllOutputs); }
    void SelectInk(unsigned ink) { m_writer->SelectOutput(static_cast<int>(ink)); }
    void WriteOperandsAndOperator();
    void WriteGrayLevels(const char* op);
    GLOB_Object ViewAlternate(const GLOB_Object& xobject) const;
    CSEP_ColorSeparator& Separator(int kind) { return kind == 0 ? m_fill : m_stroke; }

    // Per ink a stack of {paint flags, text render mode written}.
    std::vector<std::vector<std::pair<int32_t, int32_t>>> m_stacks;
    CSEP_ColorSeparator m_fill;
    CSEP_ColorSeparator m_stroke;
    CPDF_Color m_tints{1};
    CSEP_SepJob m_job;
    std::unique_ptr<GLOB_ObjectMultiWriter> m_writer;
    CPDF_ResourcesDict m_resources;
    CSEP_ResourceCache* m_cache = nullptr;
    unsigned m_inks = 0;
    bool m_writesInitialColors = true;
};
