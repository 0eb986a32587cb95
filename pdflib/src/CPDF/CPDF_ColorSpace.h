#pragma once
// The value handle through which a colour space is held. The family core is
// stored inside the handle itself; copying a handle copies the core (the PDF
// object inside is shared).
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "CPDF/CPDF_Color.h"
#include "CPDF/CPDF_ColorSpaceCore.h"
#include "CPDF/CPDF_ColorSpaceType.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Object.h"

class CPDF_CalGrayColorSpace;
class CPDF_CalRGBColorSpace;
class CPDF_DeviceCMYKColorSpace;
class CPDF_DeviceGrayColorSpace;
class CPDF_DeviceNColorSpace;
class CPDF_DeviceRGBColorSpace;
class CPDF_ICCBasedColorSpace;
class CPDF_IndexedColorSpace;
class CPDF_LabColorSpace;
class CPDF_PatternColorSpace;
class CPDF_SeparationColorSpace;

class CPDF_ColorSpace {
public:
    // Room for the largest family core.
    static constexpr std::size_t kCoreSize = 64;

    CPDF_ColorSpace() = default;
    // The family of the object, without validation; throws 1128003 with the
    // name found as parameter when the object names no family.
    explicit CPDF_ColorSpace(const GLOB_Object& obj);
    explicit CPDF_ColorSpace(const CPDF_ColorSpaceCore& core);
    CPDF_ColorSpace(const CPDF_ColorSpace& other);
    CPDF_ColorSpace& operator=(const CPDF_ColorSpace& other);
    ~CPDF_ColorSpace();
    void Clear();

    static CPDF_ColorSpace DeviceGray();
    static CPDF_ColorSpace DeviceRGB();
    static CPDF_ColorSpace DeviceCMYK();
    static CPDF_ColorSpace Pattern();

    CPDF_ColorSpaceType GetType() const { return m_type; }
    bool IsNull() const { return m_type == CPDF_CST_Null; }
    CPDF_ColorSpaceCore* GetCore() const;

    // Copies of the core as the family's class; std::bad_cast for another family.
    CPDF_CalGrayColorSpace GetCalGray() const;
    CPDF_CalRGBColorSpace GetCalRGB() const;
    CPDF_DeviceCMYKColorSpace GetDeviceCMYK() const;
    CPDF_DeviceGrayColorSpace GetDeviceGray() const;
    CPDF_DeviceNColorSpace GetDeviceN() const;
    CPDF_DeviceRGBColorSpace GetDeviceRGB() const;
    CPDF_ICCBasedColorSpace GetICCBased() const;
    CPDF_IndexedColorSpace GetIndexed() const;
    CPDF_LabColorSpace GetLab() const;
    CPDF_PatternColorSpace GetPattern() const;
    CPDF_SeparationColorSpace GetSeparation() const;

    GLOB_Object GetObject(const GLOB_Doc* doc = nullptr) const;
    std::string GetFamilyName() const;
    int NumComponents() const;
    CPDF_Color DefaultColor() const;
    std::vector<std::string> GetColorants() const;
    int ColorantIndex(const std::string& name) const;
    bool HasColorantConversion() const;
    std::vector<std::string> ConversionColorants() const;
    virtual CPDF_Color ConvertToColorants(const CPDF_Color& color) const;
    CPDF_ColorSpace GetBaseSpace() const;
    bool IsEqual(const CPDF_ColorSpace& other) const;
    // DeviceGray, DeviceRGB or DeviceCMYK: families that carry no object.
    static bool IsDeviceFamily(CPDF_ColorSpaceType type) {
        return type == CPDF_CST_DeviceGray || type == CPDF_CST_DeviceRGB || type == CPDF_CST_DeviceCMYK;
    }
    std::ostream& Dump(std::ostream& os) const;

    static bool Validate(const GLOB_Object& obj, std::string& message);
    static std::string TypeName(int type);
    static CPDF_ColorSpaceType TypeFromName(const std::string& name);
    static CPDF_ColorSpaceType TypeOf(const GLOB_Object& obj);

private:
    void Build(CPDF_ColorSpaceType type, const GLOB_Object& obj);
    void CopyCore(CPDF_ColorSpaceType type, const CPDF_ColorSpaceCore& core);
    template <class T>
    T Typed() const;

    alignas(std::max_align_t) unsigned char m_storage[kCoreSize];
    CPDF_ColorSpaceType m_type = CPDF_CST_Null;
};

std::ostream& operator<<(std::ostream& os, const CPDF_ColorSpace& cs);
