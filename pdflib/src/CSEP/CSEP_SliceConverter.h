#pragma once
// Base of the converters whose colour components are inks or stand for inks.
// Its operations turn a colour-bearing object into new DeviceGray objects in
// the job's document, one per colour component (or per ink): gray 0 is full
// ink, 1 no ink, so a tint t becomes 1 - t. The derived converter decides
// which ink gets which object.
#include <string>
#include <vector>

#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_InlineImage.h"
#include "CSEP/CSEP_ToPressSpaceConverter.h"
#include "GLOB/GLOB_FilteredStreamReader.h"
#include "GLOB/GLOB_FilteredStreamWriter.h"

class CSEP_SliceConverter : public CSEP_ToPressSpaceConverter {
public:
    // The most components (outputs of a function, colorants of a space) a
    // slice operation takes.
    static constexpr int kMaxComponents = 64;

    ~CSEP_SliceConverter() override = default;

    // Functions and shadings.
    void SliceFunction(const GLOB_Object& function, std::vector<GLOB_Object>& result);
    void SliceSampledFunction(const GLOB_Object& function, std::vector<GLOB_Object>& result);
    void SliceCalculatorFunction(const GLOB_Object& function, std::vector<GLOB_Object>& result);
    void SliceShading(const GLOB_Object& shading, std::vector<GLOB_Object>& result);
    GLOB_Object BlankShading(const GLOB_Object& shading);
    void SplitPackedSamples(GLOB_FilteredStreamReader& reader, std::vector<GLOB_FilteredStreamWriter>& writers,
                            int bitsPerSample, bool keep);
    void SplitByteSamples(GLOB_FilteredStreamReader& reader, std::vector<GLOB_FilteredStreamWriter>& writers,
                          int bytesPerSample, bool keep);
    CPDF_Doc Document() const { return JobRef().Document(); }

    // Images, inline images and Indexed spaces.
    void SliceImage(const GLOB_Object& image, const std::string& colorant, std::vector<GLOB_Object>& result,
                    bool gray);
    void SliceInlineImage(const CPDF_InlineImage& image, const std::string& colorant,
                          std::vector<CPDF_InlineImage>& result, bool gray);
    void CopyInlineImageToInks(const CPDF_InlineImage& image, int count, std::vector<CPDF_InlineImage>& result,
                               bool gray);
    CPDF_InlineImage MakeGrayInlineImage(const CPDF_InlineImage& image, bool gray);
    void SliceImageComponents(const GLOB_Object& image, std::vector<GLOB_Object>& result);
    void SliceInlineImageComponents(const CPDF_InlineImage& image, std::vector<CPDF_InlineImage>& result);
    void SliceIndexedSpace(const CPDF_ColorSpace& indexed, std::vector<GLOB_Object>& result, bool gray);
    GLOB_Object BlankImage();
    CPDF_InlineImage BlankInlineImage();
    GLOB_Object BlankIndexedSpace(int entries);
    void ChooseImageFilter(const GLOB_Object& image, GLOB_Object& filter, GLOB_Object& decodeParms);

protected:
    bool Encodes() const { return JobRef().StreamEncoding() != 1; }
    // One object per ink into result: sliceOf(ink) where it gives one (not a
    // null handle), else a blank object shared by those inks, made by
    // blank() when first needed.
    template <class SliceOf, class Blank>
    void PlaceOnInks(SliceOf sliceOf, Blank blank, std::vector<GLOB_Object>& result) const {
        unsigned inks = JobRef().InkCount();
        result.assign(inks, GLOB_Object());
        GLOB_Object shared;
        for (unsigned i = 0; i < inks; ++i) {
            result[i] = sliceOf(i);
            if (!result[i].IsNullHandle()) continue;
            if (shared.IsNullHandle()) shared = blank();
            result[i] = shared;
        }
    }
    // The gray copy of an image XObject for one ink.
    GLOB_Object GrayImageCopy(const GLOB_Object& image, bool gray);

private:
    void RunSplit(GLOB_FilteredStreamReader& reader, std::vector<GLOB_FilteredStreamWriter>& writers,
                  class iCSEP_Splitter& splitter);
    // Splits decoded samples of an image (or inline image) into one stream
    // per component, complemented, at the image's depth.
    void SplitImageSamples(const GLOB_StreamData& data, int width, int components, int bits,
                           std::vector<GLOB_StreamData>& outputs, int& outBits);
};
