#pragma once
// The graphics over a bitmap: a convex-polygon scan converter in 16.16 fixed
// point that paints every pixel a polygon touches, flat or with values
// interpolated along edges and spans, and the shading operations built on
// it. Device space is the bitmap's pixel grid, y downward.
//
// The shading operations build their polygons in doubles; a polygon that
// reaches more than 8192 pixels beyond the bitmap is first cut down to the
// bitmap plus a margin, so that fixed-point coordinates stay far from their
// limits (which pixels the polygon touches inside the bitmap is unchanged).
// Polygons with coordinates that are not numbers are not painted.
#include <vector>

#include "REND/REND_Bitmap.h"
#include "REND/REND_DeviceVertex.h"
#include "REND/REND_FixedPoint.h"
#include "REND/REND_Graphics.h"
#include "REND/REND_Vertex.h"

class REND_BitmapGraphics : public REND_Graphics {
public:
    REND_BitmapGraphics();
    ~REND_BitmapGraphics() override;
    REND_BitmapGraphics(const REND_BitmapGraphics&) = delete;
    REND_BitmapGraphics& operator=(const REND_BitmapGraphics&) = delete;

    void FillAxial(const GRPH_Point& p0, const GRPH_Point& p1, const REND_ColorMap& map, bool extend0,
                   bool extend1) override;
    void FillFunctionDomain(const REND_ColorMap& map, const GRPH_Rect& domain, const GRPH_Matrix& matrix) override;
    void FillPatches(const REND_PatchList& patches, const std::vector<CPDF_Color>& cornerColors,
                     const REND_ColorMap& map) override;
    void FillRadial(const GRPH_Point& c0, double r0, const GRPH_Point& c1, double r1, const REND_ColorMap& map,
                    bool extend0, bool extend1) override;
    void FillTriangle(const GRPH_Point* points, const CPDF_Color* colors, const REND_ColorMap& map) override;
    void DrawLine(double x0, double y0, double x1, double y1, const CPDF_Color& color) override;

    // A convex polygon with per-vertex values, coloured per pixel by the map.
    virtual void FillPolygonInterpolated(const REND_Vertex* vertices, const REND_ColorMap& map, int count);
    // A convex polygon in one colour.
    virtual void FillPolygon(const REND_FixedPoint* points, const REND_Fixed* color, int count);
    // The target bitmap (not owned); the clip rectangle becomes its pixels.
    virtual void SetBitmap(REND_Bitmap* bitmap);

    // Plots the one-pixel device outline of a user-space circle; inverse is
    // the inverse of the transform.
    void OutlineCircle(const GRPH_Matrix& inverse, const GRPH_Point& centre, double r, const REND_Fixed* colour);

    REND_Bitmap* GetBitmap() const { return m_bitmap; }
    double GetPatchTolerance() const { return m_patchTolerance; }
    // The flatness of patch pieces in device pixels; 0 or less means 0.5.
    void SetPatchTolerance(double tolerance) { m_patchTolerance = tolerance > 0 ? tolerance : 0.5; }
    std::int32_t ClipXMin() const { return m_xmin; }
    std::int32_t ClipXMax() const { return m_xmax; }
    std::int32_t ClipYMin() const { return m_ymin; }
    std::int32_t ClipYMax() const { return m_ymax; }

protected:
    // The shading operations' polygons: cut down when they reach far beyond
    // the bitmap, converted to fixed point and handed to the virtual fills.
    void PaintPolygon(const GRPH_Point* points, int count, const REND_Fixed* colour);
    void PaintPolygonInterpolated(const REND_DeviceVertex* vertices, int count, const REND_ColorMap& map);
    // A zeroed colour array long enough for the bitmap (at least 32 values).
    std::vector<REND_Fixed> ColourBuffer() const;
    // The colour the map gives for one parameter value.
    std::vector<REND_Fixed> MapColour(const REND_ColorMap& map, REND_Fixed t) const;

private:
    void RadialExtensions(const GRPH_Point& c0, double r0, const GRPH_Point& c1, double r1, const REND_ColorMap& map,
                          bool extend0, bool extend1, const GRPH_Rect& work, const std::vector<REND_Fixed>& k0,
                          const std::vector<REND_Fixed>& k1);

    REND_Bitmap* m_bitmap = nullptr;
    std::int32_t m_xmin = 0;
    std::int32_t m_xmax = -1;
    std::int32_t m_ymin = 0;
    std::int32_t m_ymax = -1;
    std::int32_t m_width = 0;
    double m_patchTolerance = 0.5;
};
