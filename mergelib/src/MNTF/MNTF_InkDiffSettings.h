#pragma once
// What the user asked of an ink comparison: the name of the group layer under
// which the ink layers hang, the pattern of an ink layer's name, whether
// traps are dropped, the tint tolerance of two rendered pixels, the highest
// rendering resolution and the colour of the difference masks. Texts are
// PDF text (single-byte, or UTF-16BE after FE FF).
#include <string>

#include "CPDF/CPDF_Color.h"

class MNTF_InkDiffSettings {
public:
    // "Ink Differences"; "%ink", three blanks, "(", the plus-minus sign of
    // the ANSI code page, "%diff%)"; traps kept; 3/256; 150 dpi; red.
    MNTF_InkDiffSettings();

    const std::string& GetLayerName() const { return m_layerName; }
    const std::string& GetLayerNameFormat() const { return m_layerNameFormat; }
    bool GetIgnoreTraps() const { return m_ignoreTraps; }
    double GetTolerance() const { return m_tolerance; }
    double GetResolution() const { return m_resolution; }
    const CPDF_Color& GetHighlightColor() const { return m_highlightColor; }

    void SetLayerName(const std::string& name) { m_layerName = name; }
    void SetLayerNameFormat(const std::string& format) { m_layerNameFormat = format; }
    void SetIgnoreTraps(bool ignore) { m_ignoreTraps = ignore; }
    void SetTolerance(double tolerance) { m_tolerance = tolerance; }
    void SetResolution(double resolution) { m_resolution = resolution; }
    void SetHighlightColor(const CPDF_Color& color) { m_highlightColor = color; }

    // The name of one ink layer: the first "%ink" of the format becomes the
    // ink name ("?" when it is empty), then the first "%diff" the difference
    // text ("0" when it is empty); later placeholders stay as they are. The
    // result is single-byte text when every character is below 128, else
    // UTF-16BE text after FE FF.
    std::string FormatLayerName(const std::string& ink, const std::string& difference) const;

private:
    std::string m_layerName;
    std::string m_layerNameFormat;
    bool m_ignoreTraps = false;
    double m_tolerance;
    double m_resolution;
    CPDF_Color m_highlightColor;
};

// Wide text as PDF text: single-byte text in the ANSI code page when every
// character is below 128, else UTF-16BE after FE FF.
std::string MNTF_ToPdfText(const std::wstring& text);
