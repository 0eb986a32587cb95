/*
 * Declares a view over a shading object whose geometry and options are read from and written to
 * that object. One constructor builds a new object from two circles, the other attaches to an
 * existing one.
 */
#pragma once
// Radial shading (ShadingType 3): colours blended between a start circle and
// an end circle as t runs over the Domain.
#include "CPDF/CPDF_AxialShading.h"
#include "CPDF/CPDF_ShadingCore.h"
#include "CPDF/CPDF_ShadingExtend.h"

class CPDF_RadialShading : public CPDF_ShadingCore {
public:
    using Domain = CPDF_AxialShading::Domain;

    CPDF_RadialShading(GLOB_Doc& doc, const CPDF_ColorSpace& cs, const GLOB_Object& function,
                       const GRPH_Point& startCenter, double startRadius, const GRPH_Point& endCenter,
                       double endRadius);
    explicit CPDF_RadialShading(const GLOB_Object& obj);
    CPDF_RadialShading(const CPDF_RadialShading&) = default;

    // The result takes the Extend flags into account; an extended larger circle around the other
    // gives the box from -32768 to 32767.
    GRPH_Rect ComputeBounds() const override;
    std::string GetTypeName() const override { return "Radial"; }
    bool Validate(const GLOB_Object& obj, std::string& message) const override { return Check(obj, message); }
    // Static so that an object can be checked before a shading is made from it; Validate forwards
    // here.
    static bool Check(const GLOB_Object& obj, std::string& message);

    GRPH_Point GetStartCenter() const;
    double GetStartRadius() const;
    GRPH_Point GetEndCenter() const;
    double GetEndRadius() const;
    void SetStartCenter(const GRPH_Point& p);
    void SetStartRadius(double r);
    void SetEndCenter(const GRPH_Point& p);
    void SetEndRadius(double r);

    Domain GetDomain() const;
    // Use this to tell an explicit Domain from the default 0 to 1 that GetDomain falls back on.
    bool HasDomain(Domain* out = nullptr) const;
    void SetDomain(double t0, double t1);
    CPDF_ShadingExtend GetExtend() const;
    bool HasExtend(CPDF_ShadingExtend* out = nullptr) const;
    void SetExtend(const CPDF_ShadingExtend& extend);
    GLOB_Object GetFunction() const { return m_object.Get("Function"); }
};
