#pragma once
// Abstract core of every shading type: a thin view over the shading's PDF
// object (a dictionary for types 1 to 3, a stream for the mesh types) with
// the entries that all types share. Getters read the object when called and
// setters write it at once; nothing is cached.
#include <ostream>
#include <string>

#include "CPDF/CPDF_Color.h"
#include "CPDF/CPDF_ColorSpace.h"
#include "CPDF/CPDF_ShadingType.h"
#include "GLOB/GLOB_Object.h"
#include "GRPH/GRPH_Rect.h"

class CPDF_Function;

class CPDF_ShadingCore {
public:
    explicit CPDF_ShadingCore(const GLOB_Object& obj) : m_object(obj) {}
    CPDF_ShadingCore(const CPDF_ShadingCore& other) = default;
    CPDF_ShadingCore& operator=(const CPDF_ShadingCore& other) = default;
    virtual ~CPDF_ShadingCore();

    // The area the shading can paint, without the BBox entry.
    virtual GRPH_Rect ComputeBounds() const = 0;
    virtual std::string GetTypeName() const = 0;
    virtual void SetFunction(const CPDF_Function& function);
    virtual void Dump(std::ostream& os) const;
    // The type's check of an object; true when it wrote nothing.
    virtual bool Validate(const GLOB_Object& obj, std::string& message) const = 0;

    GLOB_Object GetObject() const { return m_object; }
    int GetShadingType() const;
    CPDF_ColorSpace GetColorSpace() const;
    void SetColorSpace(const CPDF_ColorSpace& cs);
    bool GetBackground(CPDF_Color* out = nullptr) const;
    void SetBackground(const CPDF_Color& color);
    bool GetBBoxEntry(GRPH_Rect* out = nullptr) const;
    void SetBBox(const GRPH_Rect& rect);
    // ComputeBounds clipped to the BBox entry.
    GRPH_Rect GetBBox() const;
    bool HasAntiAlias(bool* out = nullptr) const;
    bool GetAntiAlias() const;
    void SetAntiAlias(bool value);
    bool GetFunction(GLOB_Object* out) const;

    bool operator==(const CPDF_ShadingCore& other) const;
    bool operator!=(const CPDF_ShadingCore& other) const { return !(*this == other); }

    static bool ValidateCommonEntries(const GLOB_Object& obj, int expectedType, std::string& message);
    static bool CheckColorSpace(const CPDF_ColorSpace& cs, std::string& message);
    static bool CheckColorDimension(const CPDF_Color& color, const CPDF_ColorSpace& cs, std::string& message);

    // A number of an array or dictionary: integers converted, reals read.
    static double ReadNumber(const GLOB_Object& obj);

protected:
    struct NoAttach {};
    CPDF_ShadingCore(const GLOB_Object& obj, NoAttach) : m_object(obj) {}
    // Validates obj through Validate and keeps it; 1128012 with the
    // collected text when it is not a valid shading of this type.
    void Attach(const GLOB_Object& obj);
    // Puts a value, copied into the shading's document when it lives elsewhere.
    void PutValue(const std::string& key, const GLOB_Object& value);
    GLOB_Doc Doc() const { return m_object.GetDoc(); }

    GLOB_Object m_object;
};
