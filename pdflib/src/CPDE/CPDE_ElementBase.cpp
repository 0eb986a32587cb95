/*
 * Implements the context common to all elements, namely state, marks and resources, and the
 * default answers that element classes override. A concrete class calls WriteContext at the start
 * of its Write and may use GrowForStroke for its box.
 */
#include "CPDE/CPDE_ElementBase.h"

#include <cmath>

#include "CPDF/CPDF_WrittenStateStack.h"

CPDE_ElementBase::CPDE_ElementBase() : m_marks(0) {}

CPDE_ElementBase::CPDE_ElementBase(const CPDF_GraphicsState& state, const CPDF_MarksList& marks,
                                   const CPDE_SharedResources& resources)
    : m_state(state), m_marks(marks), m_resources(resources) {}

// The state goes over through Assign, as in SetGraphicsState, while marks and resources are
// plainly assigned.
CPDE_ElementBase& CPDE_ElementBase::operator=(const CPDE_ElementBase& other) {
    m_state.Assign(other.m_state);
    m_marks = other.m_marks;
    m_resources = other.m_resources;
    return *this;
}

CPDE_ElementBase::~CPDE_ElementBase() = default;

void CPDE_ElementBase::SetGraphicsState(const CPDF_GraphicsState& state) { m_state.Assign(state); }
void CPDE_ElementBase::SetMarks(const CPDF_MarksList& marks) { m_marks = marks; }
void CPDE_ElementBase::PrependMarks(const CPDF_MarksList& marks) { m_marks.PrependAll(marks); }
void CPDE_ElementBase::AppendMarks(const CPDF_MarksList& marks) { m_marks.AppendAll(marks); }
void CPDE_ElementBase::CopyContext(const CPDE_SharedResources& resources) { m_resources = resources; }
// The base paints and clips nothing; classes that do must override these three.
bool CPDE_ElementBase::IsStroked() const { return false; }
bool CPDE_ElementBase::IsFilled() const { return false; }
bool CPDE_ElementBase::IsClipping() const { return false; }

// A box from 10 to 30 in x and 0 to 8 in y gives (20, 4). BoundingBox is virtual, so this follows
// the box of the concrete class.
GRPH_Point CPDE_ElementBase::Center(bool inPageSpace) const {
    GRPH_Rect b = BoundingBox(inPageSpace);
    return GRPH_Point((b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2);
}

std::ostream& CPDE_ElementBase::Dump(std::ostream& os) const {
    os << "***** Element *****\n";
    m_state.Dump(os) << "\n";
    return m_marks.Dump(os) << "\n";
}

// The order matters: marks that end are closed first, so state changes for this element do not
// fall inside them, and new marks open only after the state is written.
void CPDE_ElementBase::WriteContext(GLOB_ObjectWriterBase& writer, CPDF_ResourcesDict& resources,
                                    CPDF_WrittenStateStack& stack, CPDF_MarksList& openMarks, int flags) const {
    m_marks.WriteEnd(writer, openMarks);
    m_state.WriteDifferences(writer, resources, stack, flags);
    m_marks.WriteTransition(writer, resources, openMarks);
}

// A line width of 2 gives h = 1, so a user-space box grows by 1 on each side. In page space under
// a 45 degree rotation, a and c are both about 0.707 in size and dx becomes about 1.414.
GRPH_Rect CPDE_ElementBase::GrowForStroke(const GRPH_Rect& box, bool inPageSpace) const {
    double h = m_state.GetLineWidth() * 0.5;
    double dx = h;
    double dy = h;
    if (inPageSpace) {
        // The page-space extent of a square of half-width h around each
        // point: under a rotation the stroke reaches out along both axes.
        const GRPH_Matrix& m = m_state.GetCTM();
        dx = (std::fabs(m.a) + std::fabs(m.c)) * h;
        dy = (std::fabs(m.b) + std::fabs(m.d)) * h;
    }
    return GRPH_Rect(box.x0 - dx, box.y0 - dy, box.x1 + dx, box.y1 + dy);
}

std::ostream& operator<<(std::ostream& os, const CPDE_ElementBase& element) { return element.Dump(os); }
