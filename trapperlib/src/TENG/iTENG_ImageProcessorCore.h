#pragma once
// The processor core of an object whose colour comes from samples: an image
// XObject, an inline image, or a shading turned into samples. The samples
// are made lazily, at a resolution fit for trapping, as an 8-bit sample
// bitmap whose components map onto the page's inks.
#include <memory>

#include "CPDF/CPDF_DecodeArray.h"
#include "CPDF/CPDF_Image.h"
#include "CPDF/CPDF_ImageParams.h"
#include "CPDF/CPDF_InlineImage.h"
#include "CPDF/CPDF_Shading.h"
#include "GLOB/GLOB_StreamData.h"
#include "REND/REND_FullColorBitmap.h"
#include "TENG/iTENG_ProcessorCoreBase.h"

class FILT_FilterPipe;
class CPDF_PathList;

class iTENG_ImageProcessorCore : public iTENG_ProcessorCoreBase {
public:
    // From an image XObject, inline image or shading element.
    iTENG_ImageProcessorCore(const std::vector<std::string>& inkNames, const std::vector<CPDF_ColorSpace>& inkSpaces,
                             const std::vector<CPDF_Color>& inkColors, const CPDE_Element& element, double dpi);
    // From a shading with the graphics state it is painted in and its matrix.
    iTENG_ImageProcessorCore(const std::vector<std::string>& inkNames, const std::vector<CPDF_ColorSpace>& inkSpaces,
                             const std::vector<CPDF_Color>& inkColors, const CPDF_Shading& shading,
                             const CPDF_GraphicsState& gs, const GRPH_Matrix& shadingMatrix, double dpi);
    ~iTENG_ImageProcessorCore() override;

    int GetElementType() const override { return m_type; }
    bool IsSameAs(const iTENG_ProcessorCoreBase& other) const override;
    bool GetFillOverprint() const override { return m_gs.GetFillOverprint(); }
    GRPH_Matrix GetMatrix() override;
    GRPH_Matrix GetInverseMatrix() override;
    bool GetPixelSize(int& width, int& height) const override;
    CPDF_GraphicsState GetGraphicsState() const override { return m_gs; }
    void GetInks(TENG_ColourEntries& out) const override { out = m_inks; }
    void GetAverageInks(TENG_ColourEntries& out) override;
    void GetInksAt(const GRPH_Point& p, TENG_ColourEntries& out) override;
    void WriteTrap(const CPDF_Path& trap, const GRPH_Point& offset, double dpi, int flags,
                   const TENG_ColourEntries& trapInks, const CPDF_Color* weights, CPDF_ResourcesDict& resources,
                   TENG_ElementList& out) override;
    long long GetMemoryUse() const override;
    void ReleaseMemory() override;

    void LoadSamples();
    void RequestResolution(double dpi);
    // Another core's process equivalents of the inks (a core made by another
    // core for the same object).
    void SetInkCMYK(const std::vector<CPDF_Color>& cmyk) { m_inkCMYK = cmyk; }

    // Read access for the trap output and tests.
    bool IsDecoded() const { return m_decoded; }
    const REND_FullColorBitmap& SampleBitmap() const { return *m_bitmap; }
    const CPDF_ImageParams& SampleParams() const { return m_sampleParams; }
    const GRPH_Matrix& SampleMatrix() const { return m_sampleMatrix; }
    double SamplingResolution() const { return m_samplingRes; }
    double NativeResolution() const { return m_nativeRes; }
    const std::vector<int>& InkMap() const { return m_inkMap; }
    // Samples actually read from the image stream by the last decoding.
    std::size_t BytesDecoded() const { return m_bytesDecoded; }

private:
    friend struct iTENG_ImageSamples;
    void SetupInkMap(const CPDF_ColorSpace& space);
    void CheckSpace(const CPDF_ColorSpace& space);
    void DecodeImage();
    void RenderShading();
    void ResetBitmap();
    int SampleComponents() const;
    bool SetupTrapColorSpace(const TENG_ColourEntries& batch, CPDF_ResourcesDict& resources, CPDF_ColorSpace& space,
                             std::vector<unsigned char>& kept);
    CPDE_Element MakeTrapImage(const GRPH_Rect& box, const GRPH_Point& offset, int flags,
                               const TENG_ColourEntries& batch, const CPDF_Color* weights,
                               CPDF_ResourcesDict& resources);

    int m_type = 0;
    CPDF_Image m_image;
    CPDF_InlineImage m_inline;
    CPDF_ImageParams m_inlineParams;
    GLOB_StreamData m_inlineData;
    CPDF_Shading m_shading;
    CPDF_GraphicsState m_gs;
    GRPH_Matrix m_shadingMatrix;
    double m_nativeRes = 15.0;
    double m_samplingRes = 100.0 / 72.0;
    bool m_decoded = false;
    std::unique_ptr<REND_FullColorBitmap> m_bitmap;
    GRPH_Matrix m_sampleMatrix;
    CPDF_ImageParams m_sampleParams;
    CPDF_DecodeArray m_decode;
    GLOB_StreamData m_saved;
    bool m_hasSaved = false;
    bool m_averaged = false;
    TENG_ColourEntries m_inks;
    bool m_allInks = false;
    bool m_grayInverted = false;
    std::vector<int> m_inkMap;
    std::size_t m_bytesDecoded = 0;
};

// The grid of about 512 pixels, centred, over which an average is taken.
void ImageAverageGrid(int w, int h, int& cols, int& rows, int& cstep, int& rstep, int& c0, int& r0);
// Pixels per page unit along the image's x and y axes.
void ImageResolution(int w, int h, const GRPH_Matrix& m, double& rx, double& ry);
// Appends the conversion filters for source parameters p sub-sampled by
// (a, b) to the pipe, fills q and corrects the matrix for the sub-sampling.
void SetupSampleChain(const CPDF_ImageParams& p, int a, int b, CPDF_ImageParams& q, FILT_FilterPipe& pipe,
                      GRPH_Matrix& m);
// Rasterises a shading over its visible area plus 15 page units, r pixels
// per page unit, bleeding colours past its edge.
// The raster of a shading: the bitmap, its image parameters and the matrix
// that places it.
struct TENG_ShadingRaster {
    std::unique_ptr<REND_FullColorBitmap>& bitmap;
    CPDF_ImageParams& params;
    GRPH_Matrix& matrix;
};
void RasteriseShading(const CPDF_Shading& s, const GRPH_Matrix& ctm, const GRPH_Matrix& t, double r, double tol,
                      const CPDF_PathList& clips, const TENG_ShadingRaster& raster);
// Pushes a stream (read raw, mode 1, or decoded, mode 0) through a filter
// (or none) into dst; the count of bytes written. Stops when dst is full or
// the data ends.
std::size_t TENG_PumpStream(const GLOB_StreamData& stream, int mode, FILT_FilterPipe* pipe, unsigned char* dst,
                            std::size_t capacity);
// The decode chain of a stream's filters unless they name LZW (then the
// document layer decodes): appends it to the pipe and gives the read mode.
int TENG_StreamReadMode(const GLOB_StreamData& stream, FILT_FilterPipe& pipe);
int NormalizeSample(double value, double low, double high, int n);
std::string AddImageResource(CPDF_ResourcesDict& resources, const GLOB_Object& image, const std::string& prefix);
GRPH_Matrix RegionMatrix(const GRPH_Matrix& m, int w, int h, int x0, int y0, int rw, int rh);
