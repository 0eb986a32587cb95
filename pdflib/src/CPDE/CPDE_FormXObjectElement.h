#pragma once
// A form XObject painted with Do and kept as a form.
#include "CPDE/CPDE_ElementBase.h"
#include "CPDE/CPDE_XObjectRef.h"
#include "CPDF/CPDF_Form.h"

class CPDE_FormXObjectElement : public CPDE_ElementBase {
public:
    CPDE_FormXObjectElement() = default;
    CPDE_FormXObjectElement(const std::string& name, const GLOB_Object& form, const CPDF_GraphicsState& state,
                            const CPDF_MarksList& marks, const CPDE_SharedResources& resources);

    const CPDE_XObjectRef& Reference() const { return m_ref; }
    CPDF_Form XObject() const { return CPDF_Form(m_ref.Object()); }

    // /BBox mapped by /Matrix, and by the CTM too in page space.
    GRPH_Rect BoundingBox(bool inPageSpace) const override;
    std::ostream& Dump(std::ostream& os) const override;
    void Write(GLOB_ObjectWriterBase& writer, CPDF_ResourcesDict& resources, CPDF_WrittenStateStack& stack,
               CPDF_MarksList& openMarks) const override;
    CPDE_ElementBase* Clone() const override;

private:
    CPDE_XObjectRef m_ref;
};
