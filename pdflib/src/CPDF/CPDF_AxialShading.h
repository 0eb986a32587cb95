#pragma once
// Axial shading (ShadingType 2): colours blended along the axis from a start
// point to an end point as t runs over the Domain.
#include <utility>

#include "CPDF/CPDF_ShadingCore.h"
#include "CPDF/CPDF_ShadingExtend.h"
#include "GLOB/GLOB_Doc.h"
#include "GRPH/GRPH_Point.h"

class CPDF_AxialShading : public CPDF_ShadingCore {
public:
    using Domain = std::pair<double, double>;

    CPDF_AxialShading(GLOB_Doc& doc, const CPDF_ColorSpace& cs, const GLOB_Object& function, const GRPH_Point& start,
                      const GRPH_Point& end);
    explicit CPDF_AxialShading(const GLOB_Object& obj);
    CPDF_AxialShading(const CPDF_AxialShading&) = default;

    GRPH_Rect ComputeBounds() const override;
    std::string GetTypeName() const override { return "Axial"; }
    bool Validate(const GLOB_Object& obj, std::string& message) const override { return Check(obj, message); }
    static bool Check(const GLOB_Object& obj, std::string& message);

    GRPH_Point GetStartPoint() const;
    GRPH_Point GetEndPoint() const;
    void SetStartPoint(const GRPH_Point& p);
    void SetEndPoint(const GRPH_Point& p);

    Domain GetDomain() const;
    bool HasDomain(Domain* out = nullptr) const;
    void SetDomain(double t0, double t1);
    CPDF_ShadingExtend GetExtend() const;
    bool HasExtend(CPDF_ShadingExtend* out = nullptr) const;
    void SetExtend(const CPDF_ShadingExtend& extend);
    GLOB_Object GetFunction() const { return m_object.Get("Function"); }

    // The axis-and-circle shadings share the readers of Coords, Domain and
    // Extend and the creation of their dictionaries.
    static GLOB_Object Create(GLOB_Doc& doc, int type, const CPDF_ColorSpace& cs, const GLOB_Object& function,
                              const double* coords, int count);
    static double Coord(const GLOB_Object& shading, int i);
    static void SetCoord(GLOB_Object& shading, int i, double value);
    static bool ReadDomain(const GLOB_Object& shading, Domain* out);
    static bool ReadExtend(const GLOB_Object& shading, CPDF_ShadingExtend* out);
    static bool CheckAxisEntries(const GLOB_Object& obj, int type, std::string& message);
};
