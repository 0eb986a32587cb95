#pragma once
// Walks one content stream with the content parser and sorts every operator
// into one of eleven operations (a path painted, a form, an image, an inline
// image, a shading, text, any other operator, the start of the content, a
// colour space, a colour, a pattern colour). Names of XObjects, patterns and
// shadings are resolved from the resources; what cannot be resolved is
// skipped with a warning. The walker knows nothing of inks.
#include <string>

#include "CPDF/CPDF_Color.h"
#include "CPDF/CPDF_ColorSpace.h"
#include "CPDF/CPDF_ContentParser.h"
#include "CPDF/CPDF_GraphicsState.h"
#include "CPDF/CPDF_InlineImage.h"
#include "CPDF/CPDF_ResourcesDict.h"
#include "GLOB/GLOB_Object.h"
#include "GLOB/GLOB_StreamData.h"
#include "GSTA/GSTA_Accum.h"

class CSEP_ContentColorMapper {
public:
    CSEP_ContentColorMapper() = default;
    CSEP_ContentColorMapper(const CSEP_ContentColorMapper&) = delete;
    CSEP_ContentColorMapper& operator=(const CSEP_ContentColorMapper&) = delete;

    virtual ~CSEP_ContentColorMapper() = default;
    virtual void PaintPath(int op) {}
    virtual void DoForm(const std::string& name, const GLOB_Object& form) {}
    virtual void DoImage(const std::string& name, const GLOB_Object& image) {}
    virtual void InlineImage(const CPDF_InlineImage& image) {}
    virtual void PaintShading(const std::string& name, const GLOB_Object& shading) {}
    virtual void ShowText(int op) {}
    virtual void OtherOperator(int op) {}
    virtual void BeginContent(const CPDF_GraphicsState& initialState) {}
    virtual void SetColorSpace(const CPDF_ColorSpace& space, int kind) {}
    virtual void SetColor(const CPDF_Color& color, int kind) {}
    virtual void SetPattern(const std::string& name, const GLOB_Object& pattern, int kind) {}

    // True when the end of the content was reached.
    bool Walk(const GLOB_StreamData& content, const CPDF_ResourcesDict& resources,
              const CPDF_GraphicsState& initialState);

    GSTA_Accum& Accum() { return m_accum; }

protected:
    CPDF_ContentParser& Parser() { return m_parser; }
    const CPDF_ContentParser& Parser() const { return m_parser; }
    // The name operand on top of the stack ("" when the top is no name).
    std::string LastName() const;

private:
    CPDF_ContentParser m_parser;
    GSTA_Accum m_accum;
    CPDF_ResourcesDict m_resources;
};
