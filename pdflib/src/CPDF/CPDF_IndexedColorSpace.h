#pragma once
// The Indexed colour space [/Indexed base hival lookup]: a colour is one
// index into a palette of colours of the base space. The palette is read
// from the lookup on first use and kept until the object changes.
#include <cstddef>
#include <memory>
#include <string>

#include "CPDF/CPDF_ColorSpace.h"
#include "CPDF/CPDF_ColorSpaceCore.h"
#include "CPDF/CPDF_DecodeArray.h"
#include "GLOB/GLOB_StreamData.h"

class FILT_TableMapper;

class CPDF_IndexedColorSpace : public CPDF_ColorSpaceCore {
public:
    CPDF_IndexedColorSpace() = default;
    explicit CPDF_IndexedColorSpace(const GLOB_Object& obj) : CPDF_ColorSpaceCore(obj) {}
    // The palette is never copied.
    CPDF_IndexedColorSpace(const CPDF_IndexedColorSpace& other) : CPDF_ColorSpaceCore(other) {}
    // A direct array in the scratch document.
    CPDF_IndexedColorSpace(const CPDF_ColorSpace& base, int entries, const GLOB_Object& lookup);
    // An indirect array in doc with a new lookup stream over data.
    CPDF_IndexedColorSpace(const GLOB_Doc& doc, const CPDF_ColorSpace& base, int entries,
                           const GLOB_StreamData& data);
    CPDF_IndexedColorSpace& operator=(const CPDF_IndexedColorSpace& other);
    ~CPDF_IndexedColorSpace() override = default;

    int NumComponents() const override { return 1; }
    CPDF_Color DefaultColor() const override;
    bool GetBaseSpace(CPDF_ColorSpace* out) const override;
    using CPDF_ColorSpaceCore::GetBaseSpace;
    std::string Name() const override { return "Indexed"; }
    std::ostream& Dump(std::ostream& os) const override;
    bool HasColorantConversion() const override;
    std::vector<std::string> ConversionColorants() const override;
    // color must already be a colour of the base space (see LookupColor).
    CPDF_Color ConvertToColorants(const CPDF_Color& color) const override;
    bool Validate(const GLOB_Object& obj, std::string& message) const override { return ValidateSpace(obj, message); }
    static bool ValidateSpace(const GLOB_Object& obj, std::string& message);

    int NumEntries() const;
    void SetBaseSpace(const CPDF_ColorSpace& space);
    void SetLookup(const GLOB_Object& lookup);
    GLOB_Object GetLookup() const;
    // The lookup bytes (a string's bytes or a stream's decoded data).
    void GetLookupData(GLOB_StreamData& out) const;
    std::string GetLookupBytes() const;
    // At most the first limit bytes of the lookup table.
    std::string GetLookupBytes(std::size_t limit) const;
    void BuildPalette() const;
    void ClearPalette() const;
    bool HasPalette() const { return m_palette != nullptr; }
    // Entry min(index, hival); a negative index counts as above hival.
    CPDF_Color LookupColor(int index) const;
    // A filter that turns index samples into base-space samples (the caller owns it).
    FILT_TableMapper* CreateLookupFilter(const CPDF_DecodeArray* decode = nullptr) const;

private:
    mutable std::shared_ptr<std::vector<CPDF_Color>> m_palette;
};
