#pragma once
// Decides whether two page elements, one from each of two documents, paint
// the same thing, and names the first difference it finds. Coordinates are
// compared in page space within the position tolerance; colours as the tints
// they leave on a common list of colorants within the colour tolerance, so
// that the same ink coverage written in two colour spaces counts as equal.
// Colours that cannot be put on colorants (RGB, Lab, ICC-based, patterns)
// fall back to comparing colour spaces and values.
//
// A comparator never changes after construction; copies are independent.
#include <string>
#include <vector>

#include "CPDF/CPDF_ColorantTint.h"
#include "CPDF/CPDF_PathList.h"
#include "GRPH/GRPH_Matrix.h"
#include "GRPH/GRPH_Point.h"
#include "GRPH/GRPH_Rect.h"
#include "MERG/MERG_ComparatorSettings.h"

class GRPH_PathEnumerator;

class CPDE_Element;
class CPDF_Color;
class CPDF_ColorSpace;
class CPDF_GraphicsState;
class CPDF_ImageParams;
class CPDF_MeshEncoding;
class CPDF_Path;
class CPDF_Pattern;
class CPDF_Shading;
class CPDF_TextString;

// The tint one colour leaves on one colorant of the comparator's list.
using MERG_ColorantTint = CPDF_ColorantTint;

// The exception code of the comparator (an element or shading type it does
// not know).
constexpr int MERG_kComparatorError = 1558002;

// Difference kinds; 0 is "no difference". Kinds without a name in the table
// of names still exist as values.
enum MERG_Difference {
    MERG_NoDifference = 0,
    MERG_DiffElementType = 1,
    MERG_DiffClippingPath = 2,
    MERG_DiffBoundingBox = 3,
    MERG_DiffFillColorSpace = 4,
    MERG_DiffFillColor = 5,
    MERG_DiffFillOverprint = 6,
    MERG_DiffStrokeColorSpace = 7,
    MERG_DiffStrokeColor = 8,
    MERG_DiffStrokeOverprint = 9,
    MERG_DiffOverprintMode = 10,
    MERG_DiffPainted = 11,
    MERG_DiffNumberOfColorants = 12,
    MERG_DiffColorantPainted = 13,
    MERG_DiffColorantValue = 14,
    MERG_DiffPatternType = 15,
    MERG_DiffPaintOperator = 16,
    MERG_DiffNumberOfPaths = 17,
    MERG_DiffNumberOfPathOperators = 18,
    MERG_DiffNumberOfPathArguments = 19,
    MERG_DiffPathOperator = 20,
    MERG_DiffPathPoint = 21,
    MERG_DiffFillPattern = 22,
    MERG_DiffStrokePattern = 23,
    MERG_DiffDashPattern = 24,
    MERG_DiffLineWidth = 26,
    MERG_DiffLineCap = 27,
    MERG_DiffLineJoin = 28,
    MERG_DiffMiterLimit = 29,
    MERG_DiffHalftone = 30,
    MERG_DiffNumberOfTextStrings = 31,
    MERG_DiffRenderMode = 32,
    MERG_DiffFontGlyph = 33,
    MERG_DiffTextString = 34,
    MERG_DiffFontName = 35,
    MERG_DiffMatrix = 36,
    MERG_DiffResourceDictionary = 37,
    MERG_DiffOPIDictionary = 38,
    MERG_DiffFormStream = 39,
    MERG_DiffImageColorSpace = 40,
    MERG_DiffBitsPerComponent = 41,
    MERG_DiffHeight = 42,
    MERG_DiffWidth = 43,
    MERG_DiffNumberOfComponents = 44,
    MERG_DiffImageMask = 45,
    MERG_DiffColorMask = 46,
    MERG_DiffPositionMask = 47,
    MERG_DiffDecodeArray = 48,
    MERG_DiffImageStream = 49,
    // The data of two mesh shadings (vertices, control points, colours)
    // differ; the kind has no name of its own.
    MERG_DiffMeshData = 50,
    MERG_DiffShadingType = 53,
    MERG_DiffShadingColorSpace = 54,
    MERG_DiffShadingBBox = 55,
    MERG_DiffDomain = 56,
    MERG_DiffFunction = 57,
    MERG_DiffExtendMode = 58,
    MERG_DiffStartExtend = 59,
    MERG_DiffEndExtend = 60,
    MERG_DiffCoords = 61,
    MERG_DiffBitsPerCoord = 62,
    MERG_DiffBitsPerFlag = 63,
    MERG_DiffNumberOfColorComponents = 64,
    MERG_DiffVerticesPerRow = 65,
    MERG_DiffTilingType = 66,
    MERG_DiffTilingPaintType = 67,
    MERG_DiffTilingStep = 68,
    MERG_DiffTilingResources = 69,
    MERG_DiffTilingCellStream = 70,
};

// True when the x and the y of p both lie within tolerance of those of q; a
// difference equal to the tolerance passes.
bool MERG_WithinTolerance(const GRPH_Point& p, const GRPH_Point& q, double tolerance);

class MERG_ElementComparator {
public:
    MERG_ElementComparator(const std::vector<std::string>& colorants, const MERG_ComparatorSettings& settings);

    // The difference kind of two elements: 0 when they paint the same.
    int Compare(const CPDE_Element& a, const CPDE_Element& b) const;
    // Also used for the shadings of shading patterns.
    int CompareShading(const CPDF_GraphicsState& gsA, const CPDF_Shading& a, const CPDF_GraphicsState& gsB,
                       const CPDF_Shading& b) const;

    // The name of a difference kind ("no difference", "element type", ...);
    // empty for kinds without a name and for values outside 0 to 70.
    static const char* KindName(int kind);

    const std::vector<std::string>& Colorants() const { return m_colorants; }
    const MERG_ComparatorSettings& Settings() const { return m_settings; }

    // The steps of Compare, each giving a difference kind.
    int ComparePath(const CPDE_Element& a, const CPDE_Element& b) const;
    int CompareTextObject(const CPDE_Element& a, const CPDE_Element& b) const;
    int CompareTextString(const CPDE_Element& a, const CPDE_Element& b) const;
    int CompareFormXObject(const CPDE_Element& a, const CPDE_Element& b) const;
    int CompareImage(const CPDE_Element& a, const CPDE_Element& b) const;
    int CompareShadingElement(const CPDE_Element& a, const CPDE_Element& b) const;
    int CompareFill(const CPDF_GraphicsState& a, const CPDF_GraphicsState& b) const;
    int CompareStroke(const CPDF_GraphicsState& a, const CPDF_GraphicsState& b) const;
    int CompareFillColor(const CPDF_GraphicsState& a, const CPDF_GraphicsState& b) const;
    int CompareStrokeColor(const CPDF_GraphicsState& a, const CPDF_GraphicsState& b) const;
    int ComparePattern(const CPDF_GraphicsState& gsA, const CPDF_Pattern& a, const CPDF_GraphicsState& gsB,
                       const CPDF_Pattern& b) const;
    // Reduces both clip lists against the element box, then compares them.
    int CompareClip(const CPDF_PathList& a, const CPDF_PathList& b, const GRPH_Rect& elementBox) const;
    // Drops clip rectangles that enclose the element box and cuts the other
    // rectangles to it; other clip paths stay as they are.
    CPDF_PathList ReduceClip(const CPDF_PathList& clip, const GRPH_Rect& elementBox) const;
    // Walks both paths segment by segment; on equality `box` receives the
    // intersection of the two paths' boxes.
    int ComparePathGeometry(const CPDF_Path& a, const CPDF_Path& b, GRPH_Rect& box) const;
    int ComparePathGeometry(GRPH_PathEnumerator& ea, GRPH_PathEnumerator& eb, GRPH_Rect& box) const;
    int CompareMeshEncoding(const CPDF_MeshEncoding& a, const CPDF_MeshEncoding& b) const;
    // The colour spaces of two images that are not image masks: an Indexed
    // space by its palette (entries and lookup bytes) and its base, any other
    // space by the tints it puts on the colorants, else by the spaces.
    int CompareImageSpaces(const CPDF_ColorSpace& a, const CPDF_GraphicsState& gsA, const CPDF_ColorSpace& b,
                           const CPDF_GraphicsState& gsB) const;
    // The masks of two images: the stencil mask or colour-key ranges (/Mask)
    // and the soft mask (/SMask), each present in both or neither and equal
    // as objects (a mask's samples as stream data).
    int CompareImageMasks(const CPDF_ImageParams& a, const CPDF_ImageParams& b) const;
    int CompareColorants(const std::vector<MERG_ColorantTint>& a, const std::vector<MERG_ColorantTint>& b) const;

    // The colour put on the comparator's colorants (mode 0 fill and stroke,
    // 1 masked images, 3 shadings); throws when the colour space has no
    // colorant conversion. With overprint ignored the mapping sees overprint
    // off and overprint mode 0.
    void PaintedColorants(std::vector<MERG_ColorantTint>& out, const CPDF_ColorSpace& space, const CPDF_Color& color,
                          const CPDF_GraphicsState& state, bool overprint, int mode) const;
    bool CompareExtents(const GRPH_Point& a, const GRPH_Point& b) const;
    // The extent as a device distance under the matrix (absolute values).
    static GRPH_Point DeviceExtent(const GRPH_Point& extent, const CPDF_GraphicsState& state);

private:
    // CompareShading with the matrix that places each shading on the page:
    // the CTM of a shading painted with sh, the pattern matrix of a shading
    // pattern.
    int CompareShadingAt(const GRPH_Matrix& ma, const CPDF_GraphicsState& gsA, const CPDF_Shading& a,
                         const GRPH_Matrix& mb, const CPDF_GraphicsState& gsB, const CPDF_Shading& b) const;
    int CompareBoxes(const GRPH_Rect& a, const GRPH_Rect& b) const;
    int ComparePaint(const CPDE_Element& a, const CPDE_Element& b) const;
    int CompareMappedOrSpaces(const CPDF_ColorSpace& spaceA, const CPDF_GraphicsState& gsA,
                              const CPDF_ColorSpace& spaceB, const CPDF_GraphicsState& gsB, int mode,
                              int spaceDifference) const;

    std::vector<std::string> m_colorants;
    MERG_ComparatorSettings m_settings;
    // The painted colorants of the two elements being compared, reused from
    // one comparison to the next.
    mutable std::vector<MERG_ColorantTint> m_tintsA, m_tintsB;
};
