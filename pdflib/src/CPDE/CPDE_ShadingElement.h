/*
 * Ties a shading to the graphics state, marks and resources it was painted with, so that it can be
 * measured and written like other elements.
 */
#pragma once
// A shading painted with sh: its resource name where it was found and the shading.
#include <string>

#include "CPDE/CPDE_ElementBase.h"
#include "CPDF/CPDF_Shading.h"

class CPDE_ShadingElement : public CPDE_ElementBase {
public:
    CPDE_ShadingElement() = default;
    CPDE_ShadingElement(const std::string& name, const CPDF_Shading& shading, const CPDF_GraphicsState& state,
                        const CPDF_MarksList& marks, const CPDE_SharedResources& resources);

    const std::string& Name() const { return m_name; }
    CPDF_Shading GetShading() const { return m_shading; }

    // The sh operator paints an area directly, with no path or paint operator to derive this from.
    bool IsFilled() const override { return true; }
    GRPH_Rect BoundingBox(bool inPageSpace) const override;
    std::ostream& Dump(std::ostream& os) const override;
    void Write(GLOB_ObjectWriterBase& writer, CPDF_ResourcesDict& resources, CPDF_WrittenStateStack& stack,
               CPDF_MarksList& openMarks) const override;
    CPDE_ElementBase* Clone() const override;

private:
    // Serves Name and Dump; Write does not use it.
    std::string m_name;
    CPDF_Shading m_shading;
};
