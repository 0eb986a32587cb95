#pragma once
// Paints like REND_BitmapGraphics and records, in device space, the outline
// of everything it paints as a path: every polygon in one winding (that of
// a negatively oriented polygon), the area of a radial shading as circles,
// arcs and its tangent hull, the parts left unpainted inside them running
// the other way, so that the path filled with the nonzero rule is the
// painted area. Bound to a bitmap with SetBitmap it paints and records;
// bound to its own null bitmap with SetSize it only records.
#include "CPDF/CPDF_Path.h"
#include "REND/REND_BitmapGraphics.h"
#include "REND/REND_NullBitmap.h"

class REND_BitmapClipPathGraphics : public REND_BitmapGraphics {
public:
    REND_BitmapClipPathGraphics();
    ~REND_BitmapClipPathGraphics() override;

    void SetBitmap(REND_Bitmap* bitmap) override;
    // Binds the own null bitmap of that size: only the outline is recorded.
    void SetSize(std::int32_t width, std::int32_t height);
    // The recorded outline, sharing its data.
    CPDF_Path ClipPath() const { return m_path; }

    void FillPolygon(const REND_FixedPoint* points, const REND_Fixed* color, int count) override;
    void FillPolygonInterpolated(const REND_Vertex* vertices, const REND_ColorMap& map, int count) override;
    void FillRadial(const GRPH_Point& c0, double r0, const GRPH_Point& c1, double r1, const REND_ColorMap& map,
                    bool extend0, bool extend1) override;

private:
    void RecordPolygon(const GRPH_Point* points, int count);
    void RecordRadial(const GRPH_Point& c0, double r0, const GRPH_Point& c1, double r1, bool extend0, bool extend1);

    CPDF_Path m_path;
    bool m_recording = true;
    bool m_paintingOff = false;
    REND_NullBitmap m_null;
};
