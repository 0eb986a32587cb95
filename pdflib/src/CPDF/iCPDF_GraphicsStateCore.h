#pragma once
// The record of the graphics state without its text state: every device-
// independent and device-dependent parameter, the current colours with their
// colour spaces and patterns. Shared copy-on-write between CPDF_GraphicsState
// handles.
#include <cstdint>
#include <string>

#include "CPDF/CPDF_Color.h"
#include "CPDF/CPDF_ColorSpace.h"
#include "CPDF/CPDF_DashPattern.h"
#include "CPDF/CPDF_PathList.h"
#include "CPDF/CPDF_Pattern.h"
#include "GLOB/GLOB_Object.h"
#include "GRPH/GRPH_Matrix.h"

class iCPDF_GraphicsStateCore {
public:
    // A core with every parameter at its default.
    iCPDF_GraphicsStateCore();

    // Field by field within the tolerances of the graphics state (the text
    // state takes no part).
    bool IsEqual(const iCPDF_GraphicsStateCore& other) const;
    // Field by field exactly: numbers bit for bit, colours value for value,
    // objects, colour spaces, patterns and clipping paths the same ones. Two
    // cores of the same values can stand for each other wherever they are
    // read or written. A field added here must be added there too.
    bool HasSameValues(const iCPDF_GraphicsStateCore& other) const;

    GRPH_Matrix m_ctm;
    CPDF_PathList m_clipPaths;
    bool m_strokeOverprint = false;
    bool m_fillOverprint = false;
    int32_t m_overprintMode = 0;
    GLOB_Object m_blackGeneration;
    CPDF_DashPattern m_dashPattern;
    double m_flatness = 1.0;
    GLOB_Object m_halftone;
    int32_t m_halftonePhaseX = 0;
    int32_t m_halftonePhaseY = 0;
    int32_t m_lineCap = 0;
    int32_t m_lineJoin = 0;
    double m_lineWidth = 1.0;
    double m_miterLimit = 10.0;
    bool m_strokeAdjustment = false;
    double m_smoothness = 0.02;
    GLOB_Object m_transfer;
    GLOB_Object m_undercolorRemoval;
    GLOB_Object m_blendMode;
    GLOB_Object m_softMask;
    double m_strokeAlpha = 1.0;
    double m_fillAlpha = 1.0;
    bool m_alphaIsShape = false;
    bool m_textKnockout = true;
    CPDF_ColorSpace m_fillColorSpace;
    CPDF_Color m_fillColor;
    CPDF_Pattern m_fillPattern;
    CPDF_ColorSpace m_strokeColorSpace;
    CPDF_Color m_strokeColor;
    CPDF_Pattern m_strokePattern;
    std::string m_renderingIntent = "RelativeColorimetric";
};
