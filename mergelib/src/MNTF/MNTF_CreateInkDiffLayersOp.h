#pragma once
// Compares two documents ink by ink. For every page pair both pages are
// separated into one page per ink, the separations of the two sides are
// paired by ink name, and each ink pair is rendered by the host in vertical
// strips and compared pixel by pixel in tiles of one to two inches. Every
// tile with a differing pixel becomes a one-bit image mask in the highlight
// colour on the output page of the pair, on an optional-content layer of its
// ink nested under one group layer. One message per pair lists the
// difference percentage of every ink.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CPDF/CPDF_Color.h"
#include "CPDF/CPDF_ColorSpace.h"
#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_MarksList.h"
#include "CPDF/CPDF_OptContentGroup.h"
#include "CPDF/CPDF_Page.h"
#include "FONT/FONT_ResourceContext.h"
#include "GNRC/GNRC_OperationCore.h"
#include "GRPH/GRPH_Rect.h"
#include "MNTF/MNTF_Encoding.h"
#include "MNTF/MNTF_InkDiffSettings.h"
#include "MNTF/MNTF_InkedArea.h"
#include "MNTF/MNTF_PagePair.h"
#include "PRND/PRND_Image.h"

// The raster of one ink comparison over the area of an output page. The
// area is compared in vertical strips; a page of at most kPagePixels is
// drawn whole, once per side, and its strips are compared within that one
// drawing, while a larger page is drawn strip by strip into bitmaps of one
// strip each, so that the memory held stays bounded.
struct MNTF_InkRaster {
    // A strip holds at most about this many pixels.
    static constexpr std::uint32_t kStripPixels = 1000000;
    // Pages of up to this many pixels (A3 and tabloid at 150 dpi) are drawn whole.
    static constexpr std::uint64_t kPagePixels = 4400000;

    // The area is the crop box within the media box; the resolution is
    // lowered so that no pixel coordinate of the media box passes 32767; the
    // tolerance (0 to 1 of full ink) becomes levels of 255.
    static MNTF_InkRaster Make(const GRPH_Rect& mediaBox, const GRPH_Rect& cropBox, double resolution,
                               double tolerance);

    // Tiles of one to two inches, or the whole strip or height when smaller.
    std::uint32_t TileWidth(std::uint32_t stripWidth) const;
    std::uint32_t TileHeight() const;
    std::uint32_t BitmapWidth() const { return strip + overlap; }
    // Whether the page is drawn whole; the width of the bitmaps drawn into.
    bool WholePage() const { return static_cast<std::uint64_t>(width) * height <= kPagePixels; }
    std::uint32_t DrawingWidth() const { return WholePage() ? width : BitmapWidth(); }

    // A block of pixels: columns x0 to x1 and rows y0 to y1, the ends excluded.
    struct Pixels {
        std::uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool Empty() const { return x0 >= x1 || y0 >= y1; }
    };
    // The pixels of the area that an inked area touches, with two more
    // around for antialiased edges (all of them for the whole page, none for
    // no ink).
    Pixels Covered(const MNTF_InkedArea& inked) const;
    // The part of the page whose drawing gives exactly those pixels.
    GRPH_Rect PageRect(const Pixels& p) const;

    GRPH_Rect area;
    double dpi = 0;
    int tolerance = 0;
    std::uint32_t width = 0, height = 0;  // pixels of the area
    double sx = 0, sy = 0;                // pixels per point
    std::uint32_t strip = 0;              // pixels of a full strip
    std::uint32_t overlap = 0;            // 1 when the page takes several strips
};

// One rendered bitmap: 32-bit pixels, rows from the top, the lowest byte of
// each pixel word its grey level (255 is no ink); or, when `grey` is set,
// one byte a pixel, rows of `greyStride` bytes (the words are not read).
// Columns from `drawn` on belong to no drawing of this plane (in a strip of
// a page drawn whole, the next strip's or none): they read as no ink.
struct MNTF_InkPlane {
    const std::uint32_t* pixels = nullptr;
    std::uint32_t strideWords = 0;
    std::uint32_t width = 0, height = 0;
    std::uint32_t drawn = UINT32_MAX;
    const std::uint8_t* grey = nullptr;
    std::size_t greyStride = 0;
    std::uint8_t At(std::uint32_t x, std::uint32_t y) const {
        return static_cast<std::uint8_t>(pixels[x + static_cast<std::size_t>(y) * strideWords] & 0xFF);
    }
};

// The mask of one tile: rows of whole bytes, bit 0 where the pixels differ.
struct MNTF_TileMask {
    std::uint32_t width = 0, height = 0;
    std::string bits;
};

// Compares the tile (x, y, w, h) of two equal-sized planes with the
// tolerance in levels. Pixels that differ by more than the tolerance count
// as differing; equal pixels count as inked when one of them carries ink
// beyond the tolerance. With the overlap, one more column and row (within
// the planes) are masked but not counted, so that neighbouring masks meet.
// True, with the mask, when a pixel differs; the counts are added to.
bool MNTF_CompareTile(const MNTF_InkPlane& a, const MNTF_InkPlane& b, std::uint32_t x, std::uint32_t y,
                      std::uint32_t w, std::uint32_t h, std::uint32_t overlap, int tolerance, MNTF_TileMask& mask,
                      std::uint32_t& inked, std::uint32_t& differing);

// The difference percentage up to the next hundredth, at most 100, with
// two decimals ("0.00" to "100.00").
std::string MNTF_InkDifferenceText(double percent);

class MNTF_CreateInkDiffLayersOp : public GNRC_OperationCore {
public:
    // The message codes of the operation.
    enum Message : int {
        kDifferentMediaBoxes = 1566010,
        kOutOfMemory = 1566011,
        kFontNotFound = 1566012,
        kInkDifferences = 1566013,
        kNotSeparated = 1566014,
    };

    MNTF_CreateInkDiffLayersOp(const std::wstring& title, const std::wstring& text, const MNTF_Encoding& encoding,
                               const FONT_ResourceContext& context, const CPDF_Doc& inputA, const CPDF_Doc& inputB,
                               const std::vector<MNTF_PagePair>& pairs, const MNTF_InkDiffSettings& settings,
                               const CPDF_Doc& output);

    // False when the user cancelled, true otherwise.
    bool Run(void* argument) override;

    // One page pair into its output page; the ink names and difference texts
    // are appended to the parameters.
    void InkDiffPage(double lo, double hi, const CPDF_OptContentGroup& group, bool singlePair, const CPDF_Page& pageA,
                     const CPDF_Page& pageB, CPDF_Page& output, std::vector<CPDF_OptContentGroup>& layers,
                     std::vector<std::wstring>& parameters);
    // Separates the page into a new temporary document and returns it; the
    // output receives the separations of the page's own colorants, and
    // `leftOut` what the separation could not separate and left out.
    static CPDF_Doc SeparatePage(double lo, double hi, GNRC_CancelCallback* cancel, double interval, bool ignoreTraps,
                                 const CPDF_Page& page, std::vector<CPDF_Page>& output,
                                 std::vector<std::string>* leftOut = nullptr);
    // Pairs by ink: A's inks in A's order with their B partners, then B's
    // remaining inks; a missing side is a null page.
    static void MatchSeparations(const std::vector<CPDF_Page>& a, const std::vector<CPDF_Page>& b,
                                 std::vector<std::pair<CPDF_Page, CPDF_Page>>& pairs);
    static std::string GetInkName(const CPDF_Page& page);
    static CPDF_OptContentGroup MakeInkLayer(const std::string& name, CPDF_Doc& document);
    static bool FindInkLayer(const std::string& name, const std::vector<CPDF_OptContentGroup>& layers,
                             CPDF_OptContentGroup& layer);
    static void BuildInkLayerTree(const CPDF_OptContentGroup& group, const std::vector<CPDF_OptContentGroup>& layers,
                                  CPDF_Doc& document);

    // Renders and compares one ink of two separation pages (either may be
    // null: a blank page) over the area of the output page, paints the masks
    // inside the marks and returns the difference percentage. `painted`
    // tells whether any mask was painted. Pages known to hold grey content
    // only (the separator's) are drawn in grey, which reads the same levels
    // at less cost, and on a page drawn whole only over the pixels where
    // either carries ink (MNTF_InkedArea): the rest is white on both sides,
    // neither inked nor different. Others are drawn in colour, of which the
    // blue channel is read.
    double CompareInk(double lo, double hi, const CPDF_MarksList& marks, const CPDF_Page& pageA,
                      const CPDF_Page& pageB, CPDF_Page& output, bool& painted, bool greyPages = false);
    // The tile of the two planes; true with a new image mask of the output
    // document when a pixel differs. The counts are set to the tile's.
    bool ComparePixels(const MNTF_InkPlane& a, const MNTF_InkPlane& b, std::uint32_t x, std::uint32_t y,
                       std::uint32_t w, std::uint32_t h, std::uint32_t overlap, int tolerance, CPDF_Doc& document,
                       GLOB_Object& image, std::uint32_t& inked, std::uint32_t& differing);

    // What is known of one ink pair ahead of its comparison: whether it
    // needs no drawing, the pixels drawn, and the grey drawings of its
    // sides made already (in one drawing with other inks, MNTF_InkPack).
    struct InkAhead {
        bool known = false;
        bool skip = false;
        MNTF_InkRaster::Pixels covered;
        PRND_Image drawn[2];
        bool has[2] = {false, false};
        int pack[2] = {-1, -1};  // the pack each side is drawn in
    };
    // CompareInk with what is known ahead (null: nothing).
    double CompareInkAhead(double lo, double hi, const CPDF_MarksList& marks, const CPDF_Page& pageA,
                           const CPDF_Page& pageB, CPDF_Page& output, bool& painted, bool greyPages,
                           InkAhead* ahead);

private:
    void ComparePair(std::size_t index, double lo, double hi, const CPDF_OptContentGroup& group,
                     std::vector<CPDF_OptContentGroup>& layers);

    MNTF_Encoding m_encoding;
    FONT_ResourceContext m_context;
    CPDF_Doc m_inputA, m_inputB;
    std::vector<MNTF_PagePair> m_pairs;
    MNTF_InkDiffSettings m_settings;
    CPDF_Doc m_output;
};
