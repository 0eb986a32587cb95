#pragma once
// Drops the elements that cannot paint anything inside a box, and by option
// whole kinds of elements that paint nothing (mark points, raw operators,
// PostScript XObjects); can strip the marked content of what it keeps.
// Counts what it drops.
#include "CPDE/CPDE_ElementProcessorBase.h"
#include "GRPH/GRPH_Matrix.h"
#include "GRPH/GRPH_Rect.h"

class CPDF_Path;
class CPDF_PathList;

class CPDE_DeleteInvisibleProcessor : public CPDE_ElementProcessorBase {
public:
    enum Options { kDropMarkPoints = 1, kDropRaw = 2, kDropPSXObjects = 4, kStripMarks = 8 };

    class Result : public CPDE_ElementProcessorBase::ResultBase {
    public:
        int deleted = 0;
    };

    CPDE_DeleteInvisibleProcessor(const GRPH_Rect& box, int options);

    void FormXObject(CPDE_Element& element) override;
    void ImageXObject(CPDE_Element& element) override;
    void InlineImage(CPDE_Element& element) override;
    void Path(CPDE_Element& element) override;
    void PSXObject(CPDE_Element& element) override;
    void MarkPoint(CPDE_Element& element) override;
    void Raw(CPDE_Element& element) override;
    void Shading(CPDE_Element& element) override;
    void TextObject(CPDE_Element& element) override;
    CPDE_ElementProcessorBase* Clone() const override { return new CPDE_DeleteInvisibleProcessor(*this); }
    void GetResult(ResultBase* result) override;

    int Deleted() const { return m_deleted; }

    // Whether the path, mapped by the matrix, can paint inside the box (its
    // points, its segments crossing the box's edge, or for a fill the box
    // lying within the path's bounds).
    static bool IsPathVisible(const GRPH_Rect& box, const GRPH_Matrix& matrix, const CPDF_Path& path, bool filled,
                              bool evenOdd);
    // Whether the clip paths leave part of the box.
    static bool PassesClipTest(const CPDF_PathList& clip, const GRPH_Rect& box);
    // Whether the two rectangles share more than a sliver.
    static bool Meets(const GRPH_Rect& a, const GRPH_Rect& b);

private:
    void Keep(CPDE_Element& element);
    void Drop() { ++m_deleted; }
    void BoxedElement(CPDE_Element& element);

    GRPH_Rect m_box;
    bool m_dropPSXObjects;
    bool m_dropMarkPoints;
    bool m_dropRaw;
    bool m_stripMarks;
    int m_deleted = 0;
};
