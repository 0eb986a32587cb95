/*
 * Declares a small value type that stands for one page-content element of any kind, so that
 * parsers, processors and writers can exchange elements without knowing their classes.
 * Construction from an object is private, so outside code starts from a factory or an empty
 * handle. After that it can ask for the class, work on the common context, or dispatch to a
 * processor. The object lives as long as some handle refers to it.
 */
#pragma once
// The value through which all code passes page-content elements: a type code
// and a shared element object. Copies share the object; the factories make
// each kind of element.
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "CPDE/CPDE_ElementBase.h"
#include "CPDE/CPDE_ElementType.h"
#include "CPDF/CPDF_Shading.h"
#include "TMPL/TMPL_ReferenceCountPointer.h"

// Forward declarations suffice here, even for the Get methods that return by value. A caller of
// those, or one that uses a pointer from an As method, must include the header of that element
// class.
class CPDE_ElementProcessorBase;
class CPDE_FormXObjectElement;
class CPDE_ImageElementBase;
class CPDE_ImageXObjectElement;
class CPDE_InlineImageElement;
class CPDE_MarkPointElement;
class CPDE_PathElement;
class CPDE_PSXObjectElement;
class CPDE_RawElement;
class CPDE_RawOperator;
class CPDE_ShadingElement;
class CPDE_TextObjectElement;
class CPDE_TextStringElement;
class CPDF_InlineImage;
class CPDF_Mark;
class CPDF_Path;
class CPDF_TextString;

// Copying is cheap and shares the object. A holder that wants to change an element without the
// others noticing must call Clone first.
class CPDE_Element {
public:
    // The empty handle.
    CPDE_Element() = default;

    // The context arguments are the same in nearly all factories: the graphics state at the
    // operator, the marked content open there and the resources the names were looked up in.
    static CPDE_Element MakeFormXObject(const std::string& name, const GLOB_Object& form,
                                       const CPDF_GraphicsState& state, const CPDF_MarksList& marks,
                                       const CPDE_SharedResources& resources);
    static CPDE_Element MakeImageXObject(const std::string& name, const GLOB_Object& image,
                                        const CPDF_GraphicsState& state, const CPDF_MarksList& marks,
                                        const CPDE_SharedResources& resources);
    static CPDE_Element MakeInlineImage(const CPDF_InlineImage& image, const CPDF_GraphicsState& state,
                                       const CPDF_MarksList& marks, const CPDE_SharedResources& resources);
    static CPDE_Element MakeMarkPoint(const CPDF_Mark& mark, const CPDF_GraphicsState& state,
                                     const CPDF_MarksList& marks, const CPDE_SharedResources& resources);
    // The operators are CPDF_Op codes. A path ended by n is an element too, which is how a clip
    // without any painting is kept.
    static CPDE_Element MakePath(int paintOperator, int clipOperator, const CPDF_Path& path,
                                const CPDF_GraphicsState& state, const CPDF_MarksList& marks,
                                const CPDE_SharedResources& resources);
    static CPDE_Element MakePSXObject(const std::string& name, const GLOB_Object& xobject,
                                     const CPDF_GraphicsState& state, const CPDF_MarksList& marks,
                                     const CPDE_SharedResources& resources);
    static CPDE_Element MakeRaw(const CPDE_RawOperator& op, const CPDF_GraphicsState& state,
                               const CPDF_MarksList& marks, const CPDE_SharedResources& resources);
    static CPDE_Element MakeShading(const std::string& name, const CPDF_Shading& shading,
                                   const CPDF_GraphicsState& state, const CPDF_MarksList& marks,
                                   const CPDE_SharedResources& resources);
    // The sub-elements are handles themselves, in the order in which they were shown.
    static CPDE_Element MakeTextObject(const std::vector<CPDE_Element>& subElements, const CPDF_GraphicsState& state,
                                      const CPDF_MarksList& marks, const CPDE_SharedResources& resources);
    // The element's state is the text string's own.
    static CPDE_Element MakeTextString(const CPDF_TextString& text, const CPDF_MarksList& marks,
                                      const CPDE_SharedResources& resources);

    // An empty handle made by default reports CPDE_NoElement.
    CPDE_ElementType Type() const { return m_type; }
    // Looks at the object and not at the type code, so it is the right test before using the
    // forwarders.
    bool IsEmpty() const { return m_holder.IsNull(); }
    // A new handle on a clone of the object (no object for an empty handle).
    CPDE_Element Clone() const;
    // The object stays owned by the handles. Do not delete it, and do not keep the pointer longer
    // than a handle on it.
    CPDE_ElementBase* Object() { return m_holder.Get(); }
    const CPDE_ElementBase* Object() const { return m_holder.Get(); }

    // The object as its class, or null.
    CPDE_FormXObjectElement* AsFormXObject();
    const CPDE_FormXObjectElement* AsFormXObject() const;
    // Covers the image classes through their common base; null for anything else.
    CPDE_ImageElementBase* AsImage();
    const CPDE_ImageElementBase* AsImage() const;
    CPDE_ImageXObjectElement* AsImageXObject();
    const CPDE_ImageXObjectElement* AsImageXObject() const;
    CPDE_InlineImageElement* AsInlineImage();
    const CPDE_InlineImageElement* AsInlineImage() const;
    CPDE_MarkPointElement* AsMarkPoint();
    const CPDE_MarkPointElement* AsMarkPoint() const;
    CPDE_PathElement* AsPath();
    const CPDE_PathElement* AsPath() const;
    CPDE_PSXObjectElement* AsPSXObject();
    const CPDE_PSXObjectElement* AsPSXObject() const;
    CPDE_RawElement* AsRaw();
    const CPDE_RawElement* AsRaw() const;
    CPDE_ShadingElement* AsShading();
    const CPDE_ShadingElement* AsShading() const;
    CPDE_TextObjectElement* AsTextObject();
    const CPDE_TextObjectElement* AsTextObject() const;
    CPDE_TextStringElement* AsTextString();
    const CPDE_TextStringElement* AsTextString() const;

    // Copies of the object as values (shared records stay shared; a text
    // object's sub-elements are cloned). The handle must hold that class.
    CPDE_FormXObjectElement GetFormXObject() const;
    CPDE_ImageXObjectElement GetImageXObject() const;
    CPDE_InlineImageElement GetInlineImage() const;
    CPDE_MarkPointElement GetMarkPoint() const;
    CPDE_PathElement GetPath() const;
    CPDE_PSXObjectElement GetPSXObject() const;
    CPDE_RawElement GetRaw() const;
    CPDE_ShadingElement GetShading() const;
    CPDE_TextObjectElement GetTextObject() const;
    CPDE_TextStringElement GetTextString() const;

    // Accessors and forwarders; the handle must not be empty.
    CPDF_GraphicsState& GraphicsState();
    const CPDF_GraphicsState& GraphicsState() const;
    // The reference leads into the shared object, so an edit through it shows in all copies of
    // this handle.
    CPDF_MarksList& Marks();
    const CPDF_MarksList& Marks() const;
    const CPDF_ResourcesDict& Resources() const;
    // For changing this element's resources alone (they may be shared).
    CPDF_ResourcesDict& WritableResources();
    void SetGraphicsState(const CPDF_GraphicsState& state);
    void SetMarks(const CPDF_MarksList& marks);
    // The given marks go outside the present ones, as when an element moves into content that is
    // itself marked; AppendMarks puts them innermost.
    void PrependMarks(const CPDF_MarksList& marks);
    void AppendMarks(const CPDF_MarksList& marks);
    // Replaces the resources alone; graphics state and marks are left as they are.
    void CopyContext(const CPDE_SharedResources& resources);
    bool IsStroked() const;
    bool IsFilled() const;
    bool IsClipping() const;
    GRPH_Rect BoundingBox(bool inPageSpace) const;
    // The middle of BoundingBox in the same space, unless the class answers otherwise.
    GRPH_Point Center(bool inPageSpace) const;
    std::ostream& Dump(std::ostream& os) const;
    // Both resources and openMarks are changed by the call: they follow what has been written so
    // far.
    void Write(GLOB_ObjectWriterBase& writer, CPDF_ResourcesDict& resources, CPDF_WrittenStateStack& stack,
               CPDF_MarksList& openMarks) const;

    // Hands this handle to the processor operation of its type.
    void Dispatch(CPDE_ElementProcessorBase& processor);

private:
    CPDE_Element(CPDE_ElementType type, CPDE_ElementBase* object);
    CPDE_Element(CPDE_ElementType type, TMPL_ReferenceCountPointer<CPDE_ElementBase> holder);
    // A new element of class U from args, its count in the same allocation.
    template <class U, class... Args>
    static CPDE_Element Make(CPDE_ElementType type, Args&&... args) {
        // The object is built as a U but held as its base, which works because every later use
        // goes through virtual methods or a dynamic_cast.
        return CPDE_Element(type, TMPL_ReferenceCountPointer<CPDE_ElementBase>::MakeTogether<U>(
                                      std::forward<Args>(args)...));
    }
    // Ends in a fatal error for an empty handle and otherwise gives the object.
    CPDE_ElementBase& Require() const;

    // Set when the handle is made and never deduced from the object, so the type given to a
    // constructor must fit the class of the object.
    CPDE_ElementType m_type = CPDE_NoElement;
    // Null in the empty handle; otherwise one of the owners of the element.
    TMPL_ReferenceCountPointer<CPDE_ElementBase> m_holder;
};
