#pragma once
// The base of every page-content element object: the graphics state in force
// when the element was painted, the marked content it lies in and the
// resources in force where it was found, and the operations every element
// class answers. Elements are shared through CPDE_Element handles and are
// mutable: a change made through one handle is seen through all.
#include <ostream>

#include "CPDF/CPDF_GraphicsState.h"
#include "CPDF/CPDF_MarksList.h"
#include "CPDF/CPDF_ResourcesDict.h"
#include "GRPH/GRPH_Point.h"
#include "GRPH/GRPH_Rect.h"
#include "TMPL/TMPL_RefCountPrivateBase.h"

class CPDF_WrittenStateStack;
class GLOB_ObjectWriterBase;

// The resources in force where an element was found, shared copy-on-write:
// the elements a parser finds under the same resources hold one record
// between them instead of a copy each. Made implicitly from a resource
// dictionary (a record of its own).
class CPDE_SharedResources : public TMPL_RefCountPrivateBase<CPDF_ResourcesDict> {
public:
    CPDE_SharedResources() = default;
    CPDE_SharedResources(const CPDF_ResourcesDict& resources) : TMPL_RefCountPrivateBase(resources) {}
    const CPDF_ResourcesDict& Get() const { return Read(); }
    // The record made unique first.
    CPDF_ResourcesDict& GetForWriting() { return Write(); }
};

class CPDE_ElementBase {
public:
    // A new default state, no marks, an empty resource dictionary.
    CPDE_ElementBase();
    // Shares the state's records and the marks; copies the resource view.
    CPDE_ElementBase(const CPDF_GraphicsState& state, const CPDF_MarksList& marks,
                     const CPDE_SharedResources& resources);
    CPDE_ElementBase(const CPDE_ElementBase& other) = default;
    CPDE_ElementBase& operator=(const CPDE_ElementBase& other);

    virtual ~CPDE_ElementBase();
    virtual void SetGraphicsState(const CPDF_GraphicsState& state);
    virtual void SetMarks(const CPDF_MarksList& marks);
    // The given marks become the outer ones.
    virtual void PrependMarks(const CPDF_MarksList& marks);
    virtual void AppendMarks(const CPDF_MarksList& marks);
    virtual void CopyContext(const CPDE_SharedResources& resources);
    virtual bool IsStroked() const;
    virtual bool IsFilled() const;
    virtual bool IsClipping() const;
    // The box in the element's own user space, or transformed by the CTM
    // into the space of the content it was parsed from.
    virtual GRPH_Rect BoundingBox(bool inPageSpace) const = 0;
    virtual GRPH_Point Center(bool inPageSpace) const;
    virtual std::ostream& Dump(std::ostream& os) const;
    // Writes the element as content: its marks and state differences, then
    // its own operators. `openMarks` is what the stream has open.
    virtual void Write(GLOB_ObjectWriterBase& writer, CPDF_ResourcesDict& resources, CPDF_WrittenStateStack& stack,
                       CPDF_MarksList& openMarks) const = 0;
    virtual CPDE_ElementBase* Clone() const = 0;

    CPDF_GraphicsState& GraphicsState() { return m_state; }
    const CPDF_GraphicsState& GraphicsState() const { return m_state; }
    CPDF_MarksList& Marks() { return m_marks; }
    const CPDF_MarksList& Marks() const { return m_marks; }
    const CPDF_ResourcesDict& Resources() const { return m_resources.Get(); }
    // For changing this element's resources alone (they may be shared).
    CPDF_ResourcesDict& WritableResources() { return m_resources.GetForWriting(); }
    const CPDE_SharedResources& SharedResources() const { return m_resources; }

protected:
    // The common first steps of every Write: the marks that end, the state
    // differences for `flags` (CPDF_GraphicsState::WriteFlags), the marks
    // that begin.
    void WriteContext(GLOB_ObjectWriterBase& writer, CPDF_ResourcesDict& resources, CPDF_WrittenStateStack& stack,
                      CPDF_MarksList& openMarks, int flags) const;
    // The state differences and the grown box of a stroke (half the line
    // width on each side, mapped by the CTM in page space).
    GRPH_Rect GrowForStroke(const GRPH_Rect& box, bool inPageSpace) const;

private:
    CPDF_GraphicsState m_state;
    CPDF_MarksList m_marks;
    CPDE_SharedResources m_resources;
};

std::ostream& operator<<(std::ostream& os, const CPDE_ElementBase& element);
