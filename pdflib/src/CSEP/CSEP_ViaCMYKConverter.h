#pragma once
// Base of the converters for spaces that are separated by way of DeviceCMYK
// (DeviceRGB and the CIE-based spaces): their images, Indexed spaces and
// shadings are first converted to DeviceCMYK objects, which a DeviceCMYK
// converter then separates. A subclass says how a colour of a space becomes
// c, m, y and k.
#include <memory>

#include "CSEP/CSEP_ToPressSpaceConverter.h"

class CSEP_DeviceCMYKConverter;
class CSEP_ProcessColorConversion;

class CSEP_ViaCMYKConverter : public CSEP_ToPressSpaceConverter {
public:
    CSEP_ViaCMYKConverter();
    ~CSEP_ViaCMYKConverter() override;
    void SeparateImage(const GLOB_Object& image, const CPDF_GraphicsState& state,
                       std::vector<GLOB_Object>& result) override;
    // Image masks carry no colour: every ink gets a copy. Other inline
    // images are separated as image XObjects (see the content separator).
    void SeparateInlineImage(const CPDF_InlineImage& image, const CPDF_GraphicsState& state,
                             std::vector<CPDF_InlineImage>& result) override;
    void SeparateIndexedSpace(const CPDF_ColorSpace& indexed, const CPDF_GraphicsState& state,
                              std::vector<GLOB_Object>& result) override;
    void SeparateShading(const GLOB_Object& shading, const CPDF_GraphicsState& state,
                         std::vector<GLOB_Object>& result) override;
    void SetJob(const CSEP_SepJob& job) override;

protected:
    // The conversion to DeviceCMYK of images, lookup tables and shadings
    // whose colours are in `space` (the converter's own space, or the base
    // of an Indexed space).
    virtual CSEP_ProcessColorConversion Conversion(const CPDF_ColorSpace& space) const = 0;
    // The space of the converter's images and shadings.
    virtual CPDF_ColorSpace OwnSpace() const = 0;

private:
    std::unique_ptr<CSEP_DeviceCMYKConverter> m_cmyk;
};
