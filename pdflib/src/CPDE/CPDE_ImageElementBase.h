#pragma once
// The base of the two image elements (an image XObject painted with Do, and
// an inline image): the unit square in image space, and the operations that
// read an image's parameters, masks and samples.
#include "CPDE/CPDE_ElementBase.h"
#include "CPDF/CPDF_ImageParams.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_StreamData.h"

class CPDE_ImageElementBase : public CPDE_ElementBase {
public:
    using CPDE_ElementBase::CPDE_ElementBase;

    bool IsFilled() const override { return true; }
    // The unit square, or its corners mapped by the CTM.
    GRPH_Rect BoundingBox(bool inPageSpace) const override;
    virtual CPDF_ImageParams GetParams() const = 0;
    virtual bool IsImageMask() const = 0;
    virtual bool HasMask() const = 0;
    // The image whose samples tell where the image paints, in the target document.
    virtual GLOB_Object GetShapeImage(GLOB_Doc& target) const = 0;
    virtual GLOB_StreamData GetStreamData() const = 0;
    GLOB_Object MaskImage(GLOB_Doc& target) const { return GetShapeImage(target); }
    GLOB_StreamData GetStream() const { return GetStreamData(); }

    // Samples per unit length of page space along the image's two axes.
    void Resolution(double& x, double& y) const;

protected:
    // The flags of the state an image needs: the fill colour paints a mask.
    int StateFlags() const;
};
