/*
 * Declares a page element that holds one mark and has no extent on the page. The mark can be read
 * or changed in place, and the tag and properties are passed on from it.
 */
#pragma once
// A marked-content point (MP, or DP with a property list).
#include <string>

#include "CPDE/CPDE_ElementBase.h"
#include "CPDF/CPDF_Mark.h"

class CPDE_MarkPointElement : public CPDE_ElementBase {
public:
    CPDE_MarkPointElement() = default;
    CPDE_MarkPointElement(const CPDF_Mark& mark, const CPDF_GraphicsState& state, const CPDF_MarksList& marks,
                          const CPDE_SharedResources& resources);

    const CPDF_Mark& Mark() const { return m_mark; }
    // Gives direct access to the stored mark, so a change made through it shows up in the next
    // Write.
    CPDF_Mark& Mark() { return m_mark; }
    std::string GetTag() const { return m_mark.GetTag(); }
    GLOB_Object GetProperties() const { return m_mark.GetProperties(); }

    // The box is empty in either space, because a point covers no area.
    GRPH_Rect BoundingBox(bool) const override { return GRPH_Rect(); }
    std::ostream& Dump(std::ostream& os) const override;
    void Write(GLOB_ObjectWriterBase& writer, CPDF_ResourcesDict& resources, CPDF_WrittenStateStack& stack,
               CPDF_MarksList& openMarks) const override;
    CPDE_ElementBase* Clone() const override;

private:
    CPDF_Mark m_mark;
};
