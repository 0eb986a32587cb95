#pragma once
// What the user asked of an object comparison: the names of the four result
// layers (unique to input A, unique to input B, common, outlines), whether
// traps are dropped before the pages are compared, whether the comparison
// runs alone ("objects only": outlines are drawn around unique objects and
// the outline layer is listed), the colour of the outlines and the matching
// tolerances. Names are PDF text: single-byte text, or UTF-16BE after the
// bytes FE FF.
#include <array>
#include <string>

#include "CPDF/CPDF_Color.h"
#include "MNTF/MNTF_MatchOptions.h"

class MNTF_CompareSettings {
public:
    // The layers in the order the compare layers are made.
    enum Layer : int { kUniqueA = 0, kUniqueB = 1, kCommon = 2, kOutline = 3 };

    // All defaults: "Unique to File #1", "Unique to File #2", "Common to
    // Both", "Object Differences", traps kept, ink comparison wanted, red
    // outlines, tolerances 0.06 and 3/256 with overprint compared.
    MNTF_CompareSettings();

    const std::string& GetLayerName(int layer) const { return m_layerNames.at(static_cast<std::size_t>(layer)); }
    const std::string& GetUniqueALayerName() const { return GetLayerName(kUniqueA); }
    const std::string& GetUniqueBLayerName() const { return GetLayerName(kUniqueB); }
    const std::string& GetCommonLayerName() const { return GetLayerName(kCommon); }
    const std::string& GetOutlineLayerName() const { return GetLayerName(kOutline); }
    bool GetIgnoreTraps() const { return m_ignoreTraps; }
    bool GetObjectsOnly() const { return m_objectsOnly; }
    const CPDF_Color& GetHighlightColor() const { return m_highlightColor; }
    const MNTF_MatchOptions& GetMatchOptions() const { return m_matchOptions; }

    void SetUniqueALayerName(const std::string& name) { m_layerNames[kUniqueA] = name; }
    void SetUniqueBLayerName(const std::string& name) { m_layerNames[kUniqueB] = name; }
    void SetCommonLayerName(const std::string& name) { m_layerNames[kCommon] = name; }
    void SetOutlineLayerName(const std::string& name) { m_layerNames[kOutline] = name; }
    void SetIgnoreTraps(bool ignore) { m_ignoreTraps = ignore; }
    void SetObjectsOnly(bool objectsOnly) { m_objectsOnly = objectsOnly; }
    void SetHighlightColor(const CPDF_Color& color) { m_highlightColor = color; }
    void SetPositionTolerance(double tolerance) { m_matchOptions.SetPositionTolerance(tolerance); }
    void SetTintTolerance(double tolerance) { m_matchOptions.SetTintTolerance(tolerance); }

private:
    std::array<std::string, 4> m_layerNames;
    bool m_ignoreTraps = false;
    bool m_objectsOnly = false;
    CPDF_Color m_highlightColor;
    MNTF_MatchOptions m_matchOptions;
};

// The red of the highlight colour when nothing else was chosen: (1, 0, 0).
CPDF_Color MNTF_DefaultHighlightColor();
