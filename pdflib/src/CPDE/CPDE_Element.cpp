/*
 * Pairs a type code with a reference-counted element object and passes the pair around as one
 * handle. The factories build an object of one class together with its code, so the two agree from
 * the start. Code holding a handle then narrows the object with the As and Get methods, works on
 * its common context through forwarders that first check that an object is there, or lets Dispatch
 * pick a processor operation from the code. Copying a handle shares the object; Clone gives an
 * object of its own.
 */
#include "CPDE/CPDE_Element.h"

#include "CPDE/CPDE_ElementProcessorBase.h"
#include "CPDE/CPDE_FormXObjectElement.h"
#include "CPDE/CPDE_ImageXObjectElement.h"
#include "CPDE/CPDE_InlineImageElement.h"
#include "CPDE/CPDE_MarkPointElement.h"
#include "CPDE/CPDE_PSXObjectElement.h"
#include "CPDE/CPDE_PathElement.h"
#include "CPDE/CPDE_RawElement.h"
#include "CPDE/CPDE_ShadingElement.h"
#include "CPDE/CPDE_TextObjectElement.h"
#include "CPDE/CPDE_TextStringElement.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"

// The counted pointer takes over the raw object, so the caller must not delete it afterwards.
CPDE_Element::CPDE_Element(CPDE_ElementType type, CPDE_ElementBase* object) : m_type(type), m_holder(object) {}

// Used by Make: the holder is moved in, so passing it on adds no further owner.
CPDE_Element::CPDE_Element(CPDE_ElementType type, TMPL_ReferenceCountPointer<CPDE_ElementBase> holder)
    : m_type(type), m_holder(std::move(holder)) {}

// The name is the resource name the content uses for the form, kept beside the form object itself
// so that the element still knows how it was referred to. State, marks and resources are the
// context at the paint operator.
CPDE_Element CPDE_Element::MakeFormXObject(const std::string& name, const GLOB_Object& form,
                                           const CPDF_GraphicsState& state, const CPDF_MarksList& marks,
                                           const CPDE_SharedResources& resources) {
    return Make<CPDE_FormXObjectElement>(CPDE_FormXObjectType, name, form, state, marks, resources);
}

// Differs from MakeInlineImage in its source: here the image is a separate object reached by a
// resource name, there its data stands in the content stream itself.
CPDE_Element CPDE_Element::MakeImageXObject(const std::string& name, const GLOB_Object& image,
                                            const CPDF_GraphicsState& state, const CPDF_MarksList& marks,
                                            const CPDE_SharedResources& resources) {
    return Make<CPDE_ImageXObjectElement>(CPDE_ImageXObjectType, name, image, state, marks, resources);
}

CPDE_Element CPDE_Element::MakeInlineImage(const CPDF_InlineImage& image, const CPDF_GraphicsState& state,
                                           const CPDF_MarksList& marks, const CPDE_SharedResources& resources) {
    return Make<CPDE_InlineImageElement>(CPDE_InlineImageType, image, state, marks, resources);
}

// The mark is the point's own, while the marks list is the marked content around it. The two are
// separate arguments because a point opens no level and so does not belong in the list.
CPDE_Element CPDE_Element::MakeMarkPoint(const CPDF_Mark& mark, const CPDF_GraphicsState& state,
                                         const CPDF_MarksList& marks, const CPDE_SharedResources& resources) {
    return Make<CPDE_MarkPointElement>(CPDE_MarkPointType, mark, state, marks, resources);
}

// The paint operator says how the path is filled or stroked. The clip operator is the W or W*
// given before it; the element parser passes -1 when there was none.
CPDE_Element CPDE_Element::MakePath(int paintOperator, int clipOperator, const CPDF_Path& path,
                                    const CPDF_GraphicsState& state, const CPDF_MarksList& marks,
                                    const CPDE_SharedResources& resources) {
    return Make<CPDE_PathElement>(CPDE_PathType, paintOperator, clipOperator, path, state, marks, resources);
}

CPDE_Element CPDE_Element::MakePSXObject(const std::string& name, const GLOB_Object& xobject,
                                         const CPDF_GraphicsState& state, const CPDF_MarksList& marks,
                                         const CPDE_SharedResources& resources) {
    return Make<CPDE_PSXObjectElement>(CPDE_PSXObjectType, name, xobject, state, marks, resources);
}

// Keeps an operator with its operands as they stood, for content that has no element class of its
// own, such as BX, EX or a Do whose XObject is of no known subtype.
CPDE_Element CPDE_Element::MakeRaw(const CPDE_RawOperator& op, const CPDF_GraphicsState& state,
                                   const CPDF_MarksList& marks, const CPDE_SharedResources& resources) {
    return Make<CPDE_RawElement>(CPDE_RawType, op, state, marks, resources);
}

CPDE_Element CPDE_Element::MakeShading(const std::string& name, const CPDF_Shading& shading,
                                       const CPDF_GraphicsState& state, const CPDF_MarksList& marks,
                                       const CPDE_SharedResources& resources) {
    return Make<CPDE_ShadingElement>(CPDE_ShadingType, name, shading, state, marks, resources);
}

// An empty list of sub-elements is allowed: the element parser starts each text object that way at
// BT and appends strings to it as they are shown.
CPDE_Element CPDE_Element::MakeTextObject(const std::vector<CPDE_Element>& subElements,
                                          const CPDF_GraphicsState& state, const CPDF_MarksList& marks,
                                          const CPDE_SharedResources& resources) {
    return Make<CPDE_TextObjectElement>(CPDE_TextObjectType, subElements, state, marks, resources);
}

// Takes no graphics state, unlike the other factories, since the text string brings its own; a
// state passed separately could contradict it.
CPDE_Element CPDE_Element::MakeTextString(const CPDF_TextString& text, const CPDF_MarksList& marks,
                                          const CPDE_SharedResources& resources) {
    return Make<CPDE_TextStringElement>(CPDE_TextStringType, text, marks, resources);
}

// Cloning goes through the virtual Clone of the object, so the copy has the class of the original.
// Only an object that exists is cloned, so an empty handle gives an empty handle with the same
// type code.
CPDE_Element CPDE_Element::Clone() const {
    CPDE_Element copy;
    copy.m_type = m_type;
    // Reset puts the new object under the counted pointer, which from then on owns it; the
    // original object gains no owner here.
    if (m_holder.Get()) copy.m_holder.Reset(m_holder->Clone());
    return copy;
}

// The test is made on the class of the object and not on m_type. An empty handle gives null as
// well, since dynamic_cast of a null pointer is null, so callers need one check for both cases.
// The pointer is borrowed: it holds only while some handle keeps the object alive.
CPDE_FormXObjectElement* CPDE_Element::AsFormXObject() { return dynamic_cast<CPDE_FormXObjectElement*>(m_holder.Get()); }
const CPDE_FormXObjectElement* CPDE_Element::AsFormXObject() const { return dynamic_cast<const CPDE_FormXObjectElement*>(m_holder.Get()); }
// Asks for a base class and so answers for any image class derived from it. Use it where the
// source of the image does not matter, and AsImageXObject or AsInlineImage where it does.
CPDE_ImageElementBase* CPDE_Element::AsImage() { return dynamic_cast<CPDE_ImageElementBase*>(m_holder.Get()); }
const CPDE_ImageElementBase* CPDE_Element::AsImage() const { return dynamic_cast<const CPDE_ImageElementBase*>(m_holder.Get()); }
CPDE_ImageXObjectElement* CPDE_Element::AsImageXObject() { return dynamic_cast<CPDE_ImageXObjectElement*>(m_holder.Get()); }
const CPDE_ImageXObjectElement* CPDE_Element::AsImageXObject() const { return dynamic_cast<const CPDE_ImageXObjectElement*>(m_holder.Get()); }
CPDE_InlineImageElement* CPDE_Element::AsInlineImage() { return dynamic_cast<CPDE_InlineImageElement*>(m_holder.Get()); }
const CPDE_InlineImageElement* CPDE_Element::AsInlineImage() const { return dynamic_cast<const CPDE_InlineImageElement*>(m_holder.Get()); }
CPDE_MarkPointElement* CPDE_Element::AsMarkPoint() { return dynamic_cast<CPDE_MarkPointElement*>(m_holder.Get()); }
const CPDE_MarkPointElement* CPDE_Element::AsMarkPoint() const { return dynamic_cast<const CPDE_MarkPointElement*>(m_holder.Get()); }
CPDE_PathElement* CPDE_Element::AsPath() { return dynamic_cast<CPDE_PathElement*>(m_holder.Get()); }
const CPDE_PathElement* CPDE_Element::AsPath() const { return dynamic_cast<const CPDE_PathElement*>(m_holder.Get()); }
CPDE_PSXObjectElement* CPDE_Element::AsPSXObject() { return dynamic_cast<CPDE_PSXObjectElement*>(m_holder.Get()); }
const CPDE_PSXObjectElement* CPDE_Element::AsPSXObject() const { return dynamic_cast<const CPDE_PSXObjectElement*>(m_holder.Get()); }
CPDE_RawElement* CPDE_Element::AsRaw() { return dynamic_cast<CPDE_RawElement*>(m_holder.Get()); }
const CPDE_RawElement* CPDE_Element::AsRaw() const { return dynamic_cast<const CPDE_RawElement*>(m_holder.Get()); }
CPDE_ShadingElement* CPDE_Element::AsShading() { return dynamic_cast<CPDE_ShadingElement*>(m_holder.Get()); }
const CPDE_ShadingElement* CPDE_Element::AsShading() const { return dynamic_cast<const CPDE_ShadingElement*>(m_holder.Get()); }
CPDE_TextObjectElement* CPDE_Element::AsTextObject() { return dynamic_cast<CPDE_TextObjectElement*>(m_holder.Get()); }
const CPDE_TextObjectElement* CPDE_Element::AsTextObject() const { return dynamic_cast<const CPDE_TextObjectElement*>(m_holder.Get()); }
// Text strings have a cast here but no case of their own in Dispatch, so a processor that wants
// them tests with this in its general operation.
CPDE_TextStringElement* CPDE_Element::AsTextString() { return dynamic_cast<CPDE_TextStringElement*>(m_holder.Get()); }
const CPDE_TextStringElement* CPDE_Element::AsTextString() const { return dynamic_cast<const CPDE_TextStringElement*>(m_holder.Get()); }

// Returns a copy of the object, so changing the result leaves the shared element as it was; use
// AsFormXObject to change the element in place. The other Get methods follow the same pattern.
CPDE_FormXObjectElement CPDE_Element::GetFormXObject() const {
    const CPDE_FormXObjectElement* p = AsFormXObject();
    // This check must not return when it fails, because the next statement dereferences p. The
    // message gives the type code of the handle, which is CPDE_NoElement for a default-made one.
    if (!p) GLIB_FATAL("CPDE_Element::GetFormXObject on an element of type " << m_type);
    return *p;
}

// Accepts image XObjects only. An inline image fails here although AsImage would accept it, so
// test the class first where both can occur.
CPDE_ImageXObjectElement CPDE_Element::GetImageXObject() const {
    const CPDE_ImageXObjectElement* p = AsImageXObject();
    if (!p) GLIB_FATAL("CPDE_Element::GetImageXObject on an element of type " << m_type);
    return *p;
}

CPDE_InlineImageElement CPDE_Element::GetInlineImage() const {
    const CPDE_InlineImageElement* p = AsInlineImage();
    if (!p) GLIB_FATAL("CPDE_Element::GetInlineImage on an element of type " << m_type);
    return *p;
}

CPDE_MarkPointElement CPDE_Element::GetMarkPoint() const {
    const CPDE_MarkPointElement* p = AsMarkPoint();
    if (!p) GLIB_FATAL("CPDE_Element::GetMarkPoint on an element of type " << m_type);
    return *p;
}

CPDE_PathElement CPDE_Element::GetPath() const {
    const CPDE_PathElement* p = AsPath();
    if (!p) GLIB_FATAL("CPDE_Element::GetPath on an element of type " << m_type);
    return *p;
}

CPDE_PSXObjectElement CPDE_Element::GetPSXObject() const {
    const CPDE_PSXObjectElement* p = AsPSXObject();
    if (!p) GLIB_FATAL("CPDE_Element::GetPSXObject on an element of type " << m_type);
    return *p;
}

CPDE_RawElement CPDE_Element::GetRaw() const {
    const CPDE_RawElement* p = AsRaw();
    if (!p) GLIB_FATAL("CPDE_Element::GetRaw on an element of type " << m_type);
    return *p;
}

CPDE_ShadingElement CPDE_Element::GetShading() const {
    const CPDE_ShadingElement* p = AsShading();
    if (!p) GLIB_FATAL("CPDE_Element::GetShading on an element of type " << m_type);
    return *p;
}

// The copy is deeper than for the other classes, since the sub-elements are cloned with it; for
// reading alone, AsTextObject avoids that cost.
CPDE_TextObjectElement CPDE_Element::GetTextObject() const {
    const CPDE_TextObjectElement* p = AsTextObject();
    if (!p) GLIB_FATAL("CPDE_Element::GetTextObject on an element of type " << m_type);
    return *p;
}

// As the element's state is that of its text string, the returned value carries the text and its
// state together.
CPDE_TextStringElement CPDE_Element::GetTextString() const {
    const CPDE_TextStringElement* p = AsTextString();
    if (!p) GLIB_FATAL("CPDE_Element::GetTextString on an element of type " << m_type);
    return *p;
}

// The one check behind the forwarders below. It is const yet returns a changeable object, because
// constness of a handle concerns the handle and not the shared object; the const accessors add
// const again in their return types.
CPDE_ElementBase& CPDE_Element::Require() const {
    if (m_holder.IsNull()) GLIB_FATAL("CPDE_Element: the handle is empty");
    return *m_holder;
}

CPDF_GraphicsState& CPDE_Element::GraphicsState() { return Require().GraphicsState(); }
const CPDF_GraphicsState& CPDE_Element::GraphicsState() const { return Require().GraphicsState(); }
CPDF_MarksList& CPDE_Element::Marks() { return Require().Marks(); }
const CPDF_MarksList& CPDE_Element::Marks() const { return Require().Marks(); }
// Makes the resources record unique before handing it out, so elements that shared the record keep
// theirs. Call Resources for reading, as this one may cost a copy of the dictionary view.
CPDF_ResourcesDict& CPDE_Element::WritableResources() { return Require().WritableResources(); }
const CPDF_ResourcesDict& CPDE_Element::Resources() const { return Require().Resources(); }
// The setters end in virtual methods of the object, so a class that keeps state beyond the common
// part can take the new value there too. Writing through the reference from GraphicsState bypasses
// that.
void CPDE_Element::SetGraphicsState(const CPDF_GraphicsState& state) { Require().SetGraphicsState(state); }
void CPDE_Element::SetMarks(const CPDF_MarksList& marks) { Require().SetMarks(marks); }
void CPDE_Element::PrependMarks(const CPDF_MarksList& marks) { Require().PrependMarks(marks); }
void CPDE_Element::AppendMarks(const CPDF_MarksList& marks) { Require().AppendMarks(marks); }
void CPDE_Element::CopyContext(const CPDE_SharedResources& resources) { Require().CopyContext(resources); }
bool CPDE_Element::IsStroked() const { return Require().IsStroked(); }
bool CPDE_Element::IsFilled() const { return Require().IsFilled(); }
bool CPDE_Element::IsClipping() const { return Require().IsClipping(); }
// With inPageSpace false the box is in the element's user space. With true it is mapped by the
// CTM, which is what comparing two elements with different CTMs needs.
GRPH_Rect CPDE_Element::BoundingBox(bool inPageSpace) const { return Require().BoundingBox(inPageSpace); }
GRPH_Point CPDE_Element::Center(bool inPageSpace) const { return Require().Center(inPageSpace); }
std::ostream& CPDE_Element::Dump(std::ostream& os) const { return Require().Dump(os); }

// The stack and the open marks describe what the output already has in force. Pass the same two
// objects for consecutive elements of one stream, so that each writes only its difference from the
// one before.
void CPDE_Element::Write(GLOB_ObjectWriterBase& writer, CPDF_ResourcesDict& resources, CPDF_WrittenStateStack& stack,
                         CPDF_MarksList& openMarks) const {
    Require().Write(writer, resources, stack, openMarks);
}

// Chooses by m_type and not by the class of the object. The processor gets this very handle by
// reference, so it can change the element or put another one in its place for the caller to see.
void CPDE_Element::Dispatch(CPDE_ElementProcessorBase& processor) {
    switch (m_type) {
        case CPDE_FormXObjectType: processor.FormXObject(*this); return;
        case CPDE_ImageXObjectType: processor.ImageXObject(*this); return;
        case CPDE_InlineImageType: processor.InlineImage(*this); return;
        case CPDE_MarkPointType: processor.MarkPoint(*this); return;
        case CPDE_PathType: processor.Path(*this); return;
        case CPDE_PSXObjectType: processor.PSXObject(*this); return;
        case CPDE_RawType: processor.Raw(*this); return;
        case CPDE_ShadingType: processor.Shading(*this); return;
        case CPDE_TextObjectType: processor.TextObject(*this); return;
        // Text strings arrive here, and so does an empty handle, because Dispatch makes no check
        // of its own. A processor's ProcessElement must therefore be ready for a handle without an
        // object.
        default: processor.ProcessElement(*this); return;
    }
}
