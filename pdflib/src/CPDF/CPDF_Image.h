#pragma once
// Typed view of an image XObject (or of the stream of an inline image): its
// parameters, the keys that are not parameters, how it is masked, and the
// validation of an image together with its masks.
#include <string>

#include "CPDF/CPDF_ImageParams.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Object.h"
#include "GLOB/GLOB_StreamData.h"

enum CPDF_ImageMaskKind {
    CPDF_IMK_NoMask = 0,
    CPDF_IMK_ImageMask = 1,
    CPDF_IMK_MaskByPosition = 2,
    CPDF_IMK_MaskByColor = 3,
    CPDF_IMK_SoftMask = 4,
};

const char* CPDF_ImageMaskKindName(CPDF_ImageMaskKind kind);

class CPDF_Image {
public:
    // Masks nested deeper than this are refused by validation.
    static constexpr int kMaxMaskDepth = 16;

    CPDF_Image() = default;
    explicit CPDF_Image(const GLOB_Object& stream) : m_object(stream) {}
    // Writes the parameters into the existing stream's dictionary.
    CPDF_Image(const CPDF_ImageParams& params, const GLOB_Object& stream, bool inlineImage);
    // A new stream in doc from the data, then the parameters.
    CPDF_Image(GLOB_Doc& doc, const GLOB_StreamData& data, const CPDF_ImageParams& params, bool inlineImage);

    GLOB_Object GetObject() const { return m_object; }

    bool HasAlternates() const { return m_object.Known("Alternates"); }
    GLOB_Object GetAlternates() const { return m_object.Get("Alternates"); }
    void SetAlternates(const GLOB_Object& v) { m_object.PutKey("Alternates", v); }
    void RemoveAlternates() { m_object.Remove("Alternates"); }
    GLOB_Object GetMask() const { return m_object.Get("Mask"); }
    CPDF_Image GetMaskImage() const { return CPDF_Image(GetMask()); }
    void SetMask(const GLOB_Object& v) { m_object.PutKey("Mask", v); }
    void SetMask(const CPDF_Image& mask) { SetMask(mask.GetObject()); }
    void RemoveMask() { m_object.Remove("Mask"); }
    GLOB_Object GetOPI() const { return m_object.Get("OPI"); }
    void SetOPI(const GLOB_Object& v) { m_object.PutKey("OPI", v); }
    void RemoveOPI() { m_object.Remove("OPI"); }
    GLOB_Object GetFilter() const { return m_object.Get("Filter"); }
    GLOB_Object GetDecodeParms() const { return m_object.Get("DecodeParms"); }
    bool HasViewAlternate() const { return m_object.Known("VORN_ViewAlternate"); }
    GLOB_Object GetViewAlternate() const { return m_object.Get("VORN_ViewAlternate"); }
    void SetViewAlternate(const GLOB_Object& v) { m_object.PutKey("VORN_ViewAlternate", v); }
    void RemoveViewAlternate() { m_object.Remove("VORN_ViewAlternate"); }
    bool HasCompositeOnlyViewAlternate() const { return m_object.Known("VORN_CompositeOnlyViewAlternate"); }
    GLOB_Object GetCompositeOnlyViewAlternate() const { return m_object.Get("VORN_CompositeOnlyViewAlternate"); }
    void SetCompositeOnlyViewAlternate(const GLOB_Object& v) { m_object.PutKey("VORN_CompositeOnlyViewAlternate", v); }
    void RemoveCompositeOnlyViewAlternate() { m_object.Remove("VORN_CompositeOnlyViewAlternate"); }

    CPDF_ImageParams GetParams() const { return CPDF_ImageParams(m_object); }
    CPDF_ColorSpace GetColorSpace() const { return GetParams().GetColorSpace(); }
    int GetWidth() const { return GetParams().GetWidth(); }
    int GetHeight() const { return GetParams().GetHeight(); }
    int GetBitsPerComponent() const { return GetParams().GetBitsPerComponent(); }
    GLOB_StreamData GetStream() const { return m_object.GetStreamData(); }
    CPDF_ImageMaskKind GetMaskKind() const { return MaskKindOf(m_object); }

    void WriteParams(const CPDF_ImageParams& params, bool inlineImage);
    void SetParams(const CPDF_ImageParams& params, bool inlineImage) { WriteParams(params, inlineImage); }

    // A 1-bit position mask made from the image's colour-key mask.
    void MakePositionMask(CPDF_Image& result, GLOB_Doc* doc = nullptr) const;

    static bool Validate(const GLOB_Object& image, std::string& message);
    static CPDF_ImageMaskKind MaskKindOf(const GLOB_Object& image);

private:
    static bool ValidateAt(const GLOB_Object& image, std::string& message, std::vector<GLOB_Object>& path);

    GLOB_Object m_object;
};
