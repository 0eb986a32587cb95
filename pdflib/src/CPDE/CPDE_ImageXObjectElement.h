/*
 * Declares the page element for an image XObject, which adds to the image base class a named
 * reference to an object that may be shared with other elements. Parameters, mask kind and samples
 * are read through that reference on demand.
 */
#pragma once
// An image XObject painted with Do.
#include "CPDE/CPDE_ImageElementBase.h"
#include "CPDE/CPDE_XObjectRef.h"
#include "CPDF/CPDF_Image.h"

class CPDE_ImageXObjectElement : public CPDE_ImageElementBase {
public:
    CPDE_ImageXObjectElement() = default;
    CPDE_ImageXObjectElement(const std::string& name, const GLOB_Object& image, const CPDF_GraphicsState& state,
                             const CPDF_MarksList& marks, const CPDE_SharedResources& resources);

    const CPDE_XObjectRef& Reference() const { return m_ref; }
    // Returns a new wrapper around the referenced object on each call, so callers should keep the
    // result when they need several answers from it.
    CPDF_Image XObject() const { return CPDF_Image(m_ref.Object()); }
    // Both are the same object of the same document.
    bool IsSameXObject(const CPDE_ImageXObjectElement& other) const;

    CPDF_ImageParams GetParams() const override;
    bool IsImageMask() const override;
    bool HasMask() const override;
    GLOB_Object GetShapeImage(GLOB_Doc& target) const override;
    GLOB_StreamData GetStreamData() const override;
    std::ostream& Dump(std::ostream& os) const override;
    void Write(GLOB_ObjectWriterBase& writer, CPDF_ResourcesDict& resources, CPDF_WrittenStateStack& stack,
               CPDF_MarksList& openMarks) const override;
    CPDE_ElementBase* Clone() const override;

private:
    // The only data this class adds to its base.
    CPDE_XObjectRef m_ref;
};
