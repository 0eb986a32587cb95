#pragma once
// The parameters of an image: Width, Height, BitsPerComponent, ColorSpace,
// Decode, ImageMask, Mask, SMask, Intent and Interpolate. A view reads a
// borrowed dictionary (an image's) without changing it; the first change
// copies the parameters into a dictionary of the view's own.
#include <string>

#include "CPDF/CPDF_ColorSpace.h"
#include "CPDF/CPDF_DecodeArray.h"
#include "GLOB/GLOB_Object.h"

// A direct integer or name made in the process-wide scratch document.
GLOB_Object CPDF_MakeInteger(int32_t value);
GLOB_Object CPDF_MakeName(const std::string& text);

// Rendering intents: 0 AbsoluteColorimetric, 1 RelativeColorimetric,
// 2 Perceptual, 3 Saturation, 4 anything else.
int CPDF_IntentFromName(const std::string& name);
std::string CPDF_IntentName(int code);

class CPDF_ImageParams {
public:
    CPDF_ImageParams();
    // A 1-bit image mask of the size.
    CPDF_ImageParams(int width, int height);
    CPDF_ImageParams(int width, int height, int bitsPerComponent, const CPDF_ColorSpace& cs);
    explicit CPDF_ImageParams(const GLOB_Object& dict);

    int GetWidth() const;
    int GetHeight() const;
    int GetBitsPerComponent() const;
    CPDF_ColorSpace GetColorSpace() const;
    CPDF_DecodeArray GetDecodeArray() const;
    bool IsImageMask() const;
    bool HasColorKeyMask() const;
    bool HasStencilMask() const;
    bool HasSoftMask() const;
    GLOB_Object GetSMask() const { return Get("SMask"); }
    std::string GetIntent() const;
    int GetIntentCode() const { return CPDF_IntentFromName(GetIntent()); }
    bool GetInterpolate() const;
    GLOB_Object Get(const std::string& key) const;
    bool Lookup(const std::string& key, GLOB_Object* out = nullptr) const;

    void SetWidth(int w);
    void SetHeight(int h);
    void SetBitsPerComponent(int bits);
    void SetColorSpace(const CPDF_ColorSpace& cs);
    void SetColorSpaceAndDecode(const CPDF_ColorSpace& cs, const CPDF_DecodeArray& decode);
    void SetDecode(const CPDF_DecodeArray& decode);
    void RemoveDecode();
    void SetIntent(const std::string& name);
    void SetIntentCode(int code) { SetIntent(CPDF_IntentName(code)); }
    void SetInterpolate(bool value);
    void SetImageMask(bool value);
    void Put(const std::string& key, const GLOB_Object& value);
    void Remove(const std::string& key);

    void CopyTo(GLOB_Object& target) const;
    static bool Validate(const GLOB_Object& obj, std::string& message);

    // The dictionary that reads go to.
    GLOB_Object GetDict() const { return m_source.IsNullHandle() ? m_own : m_source; }

private:
    void MakeOwn();

    GLOB_Object m_source;
    GLOB_Object m_own;
};
