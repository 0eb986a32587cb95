#pragma once
// Abstract base of the colour-space families. It holds the colour-space
// object (a family name or an array); each family answers the questions of
// the interface below from that object.
#include <ostream>
#include <string>
#include <vector>

#include "CPDF/CPDF_Color.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Object.h"

class CPDF_ColorSpace;

class CPDF_ColorSpaceCore {
public:
    CPDF_ColorSpaceCore() = default;
    explicit CPDF_ColorSpaceCore(const GLOB_Object& obj) : m_object(obj) {}
    CPDF_ColorSpaceCore(const CPDF_ColorSpaceCore& other) = default;
    CPDF_ColorSpaceCore& operator=(const CPDF_ColorSpaceCore& other) = default;
    virtual ~CPDF_ColorSpaceCore();

    virtual int NumComponents() const = 0;
    virtual CPDF_Color DefaultColor() const = 0;
    // The underlying space of Indexed and Pattern spaces.
    virtual bool GetBaseSpace(CPDF_ColorSpace* out) const;
    // The colorant names; through the base space when there is one.
    virtual bool GetColorants(std::vector<std::string>* out) const;
    virtual std::string Name() const = 0;
    virtual std::ostream& Dump(std::ostream& os) const = 0;
    virtual bool HasColorantConversion() const;
    // Throw 1128004 "No color conversion available".
    virtual std::vector<std::string> ConversionColorants() const;
    virtual CPDF_Color ConvertToColorants(const CPDF_Color& color) const;
    // The family's validator; it does not use the instance.
    virtual bool Validate(const GLOB_Object& obj, std::string& message) const = 0;

    // The stored object when doc is absent or holds it as an indirect
    // object; otherwise a deep copy made in doc.
    GLOB_Object GetObject(const GLOB_Doc* doc = nullptr) const;
    void SetObject(const GLOB_Object& obj) { m_object = obj; }
    CPDF_ColorSpace GetBaseSpace() const;
    std::vector<std::string> GetColorants() const;

    static bool ValidateXYZ(const CPDF_Color& color, std::string& message);
    static bool ValidateWhitePoint(const CPDF_Color& color, std::string& message);

protected:
    GLOB_Object m_object;
};
