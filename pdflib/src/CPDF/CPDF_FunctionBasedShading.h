#pragma once
// Function-based shading (ShadingType 1): the colour of each point (x, y) of a
// rectangular Domain is a function of x and y; the Matrix maps the domain
// into shading space.
#include "CPDF/CPDF_ShadingCore.h"
#include "GLOB/GLOB_Doc.h"
#include "GRPH/GRPH_Matrix.h"

class CPDF_FunctionBasedShading : public CPDF_ShadingCore {
public:
    CPDF_FunctionBasedShading(GLOB_Doc& doc, const CPDF_ColorSpace& cs, const GLOB_Object& function,
                              const GRPH_Rect& domain);
    explicit CPDF_FunctionBasedShading(const GLOB_Object& obj);
    CPDF_FunctionBasedShading(const CPDF_FunctionBasedShading&) = default;

    GRPH_Rect ComputeBounds() const override;
    std::string GetTypeName() const override { return "FunctionBased"; }
    bool Validate(const GLOB_Object& obj, std::string& message) const override { return Check(obj, message); }
    static bool Check(const GLOB_Object& obj, std::string& message);

    // The domain as (x0, y0, x1, y1) from Domain [x0 x1 y0 y1].
    GRPH_Rect GetDomain() const;
    bool HasDomain(GRPH_Rect* out = nullptr) const;
    void SetDomain(const GRPH_Rect& domain);
    GRPH_Matrix GetMatrix() const;
    bool HasMatrix(GRPH_Matrix* out = nullptr) const;
    void SetMatrix(const GRPH_Matrix& m);
    GLOB_Object GetFunction() const { return m_object.Get("Function"); }

    // A point of the domain in shading space.
    GRPH_Point ToShadingSpace(double x, double y) const;
    // The colour at a point of shading space: the point is taken back through
    // the Matrix into the domain and the Function evaluated there. False when
    // the point lies outside the domain or the matrix cannot be inverted.
    bool Evaluate(double x, double y, CPDF_Color& out) const;

    static GLOB_Object DomainArray(GLOB_Doc& doc, const GRPH_Rect& domain);
};
