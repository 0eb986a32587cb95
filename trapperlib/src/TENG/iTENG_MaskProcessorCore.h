#pragma once
// The processor core of an object painted through a 1-bit mask: an image
// mask (painted in the fill colour or a shading pattern) or an image with a
// colour-key or stencil /Mask. The mask is decoded on demand; an inner core
// supplies the colour; traps are written by the inner core and then cut to
// the mask.
#include <memory>

#include "CPDF/CPDF_ImageParams.h"
#include "GLOB/GLOB_StreamData.h"
#include "TENG/iTENG_ProcessorCoreBase.h"

class GLOB_Doc;

class iTENG_MaskProcessorCore : public iTENG_ProcessorCoreBase {
public:
    iTENG_MaskProcessorCore(const std::vector<std::string>& inkNames, const std::vector<CPDF_ColorSpace>& inkSpaces,
                            const std::vector<CPDF_Color>& inkColors, const CPDE_Element& element, double dpi);
    // The second element is the painted one; the first element's mask is
    // joined with it.
    iTENG_MaskProcessorCore(const std::vector<std::string>& inkNames, const std::vector<CPDF_ColorSpace>& inkSpaces,
                            const std::vector<CPDF_Color>& inkColors, const CPDE_Element& first,
                            const CPDE_Element& second, double dpi);
    ~iTENG_MaskProcessorCore() override;

    int GetElementType() const override { return m_element.Type(); }
    bool IsSameAs(const iTENG_ProcessorCoreBase& other) const override;
    bool GetFillOverprint() const override { return m_inner->GetFillOverprint(); }
    bool IsMask() const override { return true; }
    REND_OneBitBitmap GetMaskBitmap() override;
    bool GetPixelSize(int& width, int& height) const override {
        width = m_maskParams.GetWidth();
        height = m_maskParams.GetHeight();
        return width > 0 && height > 0;
    }
    GRPH_Matrix GetMatrix() override { return m_inner->GetMatrix(); }
    GRPH_Matrix GetInverseMatrix() override { return m_inner->GetInverseMatrix(); }
    CPDF_GraphicsState GetGraphicsState() const override { return m_element.GraphicsState(); }
    void GetInks(TENG_ColourEntries& out) const override { m_inner->GetInks(out); }
    void GetAverageInks(TENG_ColourEntries& out) override { m_inner->GetAverageInks(out); }
    void GetInksAt(const GRPH_Point& p, TENG_ColourEntries& out) override { m_inner->GetInksAt(p, out); }
    void WriteTrap(const CPDF_Path& trap, const GRPH_Point& offset, double dpi, int flags,
                   const TENG_ColourEntries& trapInks, const CPDF_Color* weights, CPDF_ResourcesDict& resources,
                   TENG_ElementList& out) override;
    void WriteBitmapTrap(const REND_OneBitBitmap& trap, const GRPH_Point& offset, double dpi, const GRPH_Point& origin,
                         const TENG_ColourEntries& trapInks, const CPDF_Color* weights, CPDF_ResourcesDict& resources,
                         TENG_ElementList& out) override;
    void MakeMaskedElement(const REND_OneBitBitmap& trap, const GRPH_Point& offset, CPDF_ResourcesDict& resources,
                           CPDE_Element& out) override;
    long long GetMemoryUse() const override;
    void ReleaseMemory() override;

    void DecodeMask();
    // A new image mask of the mask's pixels under a box of its unit square,
    // with masked margins where the box reaches past the mask, and its matrix.
    void CropMask(const GRPH_Rect& box, GLOB_Doc& doc, GLOB_Object& image, GRPH_Matrix& matrix);
    bool IsMaskedImage() const { return m_maskedImage; }
    iTENG_ProcessorCoreBase& Inner() const { return *m_inner; }
    const CPDF_ImageParams& MaskParams() const { return m_maskParams; }

private:
    void Setup(const CPDE_Element& a, const CPDE_Element& b, double dpi, const std::vector<CPDF_ColorSpace>& spaces,
               const std::vector<CPDF_Color>& colors);
    GLOB_Object StencilImage(const REND_OneBitBitmap& bits, GLOB_Doc& doc, bool decodeFromPolarity);
    void Mask(TENG_ElementList& list, const GLOB_Object& stencil, const GRPH_Matrix& x, CPDF_ResourcesDict& resources);

    CPDE_Element m_element;
    GRPH_Matrix m_maskMatrix;
    GRPH_Matrix m_inverseMask;
    bool m_maskedImage = false;
    CPDF_ImageParams m_maskParams;
    GLOB_StreamData m_source;
    GLOB_Object m_colorKey;
    REND_OneBitBitmap m_bitmap;
    bool m_hasBitmap = false;
    std::shared_ptr<iTENG_ProcessorCoreBase> m_inner;
};

// An image XObject or inline image that is an image mask or carries a
// colour-key or stencil /Mask.
bool IsMaskedImage(const CPDE_Element& element);
