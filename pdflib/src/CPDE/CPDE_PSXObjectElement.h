/*
 * Declares the page element for a PostScript XObject, which is handed out as a plain object
 * because nothing here looks inside it.
 */
#pragma once
// A PostScript XObject painted with Do.
#include "CPDE/CPDE_ElementBase.h"
#include "CPDE/CPDE_XObjectRef.h"

class CPDE_PSXObjectElement : public CPDE_ElementBase {
public:
    CPDE_PSXObjectElement() = default;
    CPDE_PSXObjectElement(const std::string& name, const GLOB_Object& xobject, const CPDF_GraphicsState& state,
                          const CPDF_MarksList& marks, const CPDE_SharedResources& resources);

    const CPDE_XObjectRef& Reference() const { return m_ref; }
    GLOB_Object XObject() const { return m_ref.Object(); }

    // The extent is not worked out, so an empty box does not mean that the object paints nothing.
    GRPH_Rect BoundingBox(bool) const override { return GRPH_Rect(); }
    std::ostream& Dump(std::ostream& os) const override;
    void Write(GLOB_ObjectWriterBase& writer, CPDF_ResourcesDict& resources, CPDF_WrittenStateStack& stack,
               CPDF_MarksList& openMarks) const override;
    CPDE_ElementBase* Clone() const override;

private:
    CPDE_XObjectRef m_ref;
};
