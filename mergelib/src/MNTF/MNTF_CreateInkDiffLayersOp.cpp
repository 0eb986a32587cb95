#include "MNTF/MNTF_CreateInkDiffLayersOp.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <set>
#include <type_traits>

#include "CPDE/CPDE_DontFlattenEmbeddingForms.h"
#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_ElementParser.h"
#include "CPDE/CPDE_ElementWriter.h"
#include "CPDE/CPDE_TeeWriter.h"
#include "CPDF/CPDF_ContentParser.h"
#include "CPDF/CPDF_GraphicsState.h"
#include "CPDF/CPDF_Image.h"
#include "CPDF/CPDF_ImageParams.h"
#include "CPDF/CPDF_OptContentUsage.h"
#include "CPDF/CPDF_PDFL_Impl.h"
#include "CPDF/CPDF_PagePredicates.h"
#include "CPDF/CPDF_ResourcesDict.h"
#include "CPDF/CPDF_SeparationColorSpace.h"
#include "CPDF/CPDF_SeparationInfo.h"
#include "CSEP/CSEP_PDFSeparator.h"
#include "CSEP/CSEP_SepJob.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_String.h"
#include "GLIB/GLIB_UserMessageCallback.h"
#include "GLOB/GLOB_SharedCopies.h"
#include "GLOB/GLOB_TextString.h"
#include "GNRC/GNRC_CancelCallback.h"
#include "GNRC/GNRC_ProgressIntervalCallback.h"
#include "MNTF/MNTF_CompareOp.h"
#include "MNTF/MNTF_DamagedResources.h"
#include "MNTF/MNTF_InkPack.h"
#include "MNTF/MNTF_InkSameDrawing.h"
#include "MNTF/MNTF_InkedArea.h"
#include "MNTF/MNTF_MergeLayers.h"
#include "MNTF/MNTF_Utils.h"
#include "PRND/PRND_CancelCallbackBase.h"
#include "PRND/PRND_PDDrawParams.h"
#include "PRND/PRND_Utils.h"
#include "TPDF/TPDF_DeleteTrapsProcessor.h"
#include "TPDF/TPDF_PageTrapInfo.h"

namespace {

// What the separation of a page left out, as the page's warning says it: an
// ink whose tint transform cannot serve is left out of the page's inks (the
// page's colorants could not be described with it), said with why, in place
// of the separator's word that each of its objects is not among the inks.
std::vector<std::string> InksLeftOut(const CPDF_Page& page, const std::vector<std::string>& inks,
                                     const std::vector<std::string>& warnings) {
    std::vector<std::string> said;
    const std::vector<std::pair<std::string, std::string>> unusable = MNTF_InksWithoutTintTransform(page);
    std::vector<std::string> explained;
    for (const auto& [ink, why] : unusable) {
        if (std::find(inks.begin(), inks.end(), ink) != inks.end()) continue;
        said.push_back("ink " + ink + " not separated: " + why);
        explained.push_back("Separation " + ink + " is not in the list of separations to generate");
    }
    for (const std::string& warning : warnings)
        if (std::none_of(explained.begin(), explained.end(),
                         [&](const std::string& e) { return warning.find(e) != std::string::npos; }))
            said.push_back(warning);
    return said;
}


// The font exception whose parameter 0 names a font that cannot be found.
constexpr int kInkFontErrorCode = 1170005;
// Media boxes of a pair agree when each corner lies within this distance.
constexpr double kInkMediaBoxTolerance = 0.015;

bool IsInkCancel(const GLIB_Exception& e) { return e.GetCode() == GNRC_CancelCallback::kCancelRequestedCode; }

void SendInkMessage(int severity, int code, const std::vector<std::wstring>& parameters) {
    GLIB_SendUserMessage(__FILE__, __LINE__, severity, code, parameters);
}

bool SameInkMediaBox(const GRPH_Rect& a, const GRPH_Rect& b) {
    return std::fabs(a.x0 - b.x0) <= kInkMediaBoxTolerance && std::fabs(a.y0 - b.y0) <= kInkMediaBoxTolerance &&
           std::fabs(a.x1 - b.x1) <= kInkMediaBoxTolerance && std::fabs(a.y1 - b.y1) <= kInkMediaBoxTolerance;
}

// A page with a well-formed SeparationInfo is itself the separation of its
// ink; one with a damaged entry is separated as a composite page.
bool IsSeparationPage(const CPDF_Page& page) {
    GLOB_Object info = page.GetSeparationInfo();
    std::string message;
    return !info.IsNullHandle() && CPDF_SeparationInfo::Validate(info, message);
}

void ThrowIfInkCancelled(const GNRC_CancelCallback* cancel) {
    if (cancel && cancel->IsCancelled())
        throw GNRC_Exception(GNRC_CancelCallback::kCancelRequestedCode, "Cancel requested", __FILE__, __LINE__);
}

// What the host asks while it draws: the progress is reported again so that
// the progress dialog sees the user's input, and the drawing stops once the
// operation is cancelled.
class iMNTF_RenderCallback : public PRND_CancelCallbackBase {
public:
    explicit iMNTF_RenderCallback(GNRC_CancelCallback* callback) : m_callback(callback) {}
    bool IsCancelRequested() override {
        if (!m_callback) return false;
        try {
            m_callback->ReportProgress(m_callback->GetProgress());
        } catch (const GNRC_Exception& e) {
            if (!IsInkCancel(e)) throw;
        }
        return m_callback->IsCancelled();
    }
    void CheckCancel() {
        if (m_callback) m_callback->ReportProgress(m_callback->GetProgress());
    }
    // After a drawing: a cancel asked for while the host drew ends the comparison.
    void ThrowIfCancelled() const { ThrowIfInkCancelled(m_callback); }

private:
    GNRC_CancelCallback* m_callback;
};

// The progress of one separation within the operation's range. The
// separation job resets its progress callback whenever it starts; that reset
// stays here, so a cancel the user asked for earlier is not forgotten.
class iMNTF_SeparationProgress : public GNRC_ProgressIntervalCallback {
public:
    using GNRC_ProgressIntervalCallback::GNRC_ProgressIntervalCallback;
    void Reset() override { GNRC_CancelCallback::Reset(); }
};

// The temporary documents of the separations of one pair, closed whatever
// way the pair's work ends.
struct InkTemporaryDocs {
    std::vector<CPDF_Doc> docs;
    ~InkTemporaryDocs() {
        for (CPDF_Doc& d : docs) {
            try {
                if (d.IsOpen()) d.Close();
            } catch (...) {
                // A destructor does not throw; the document goes with the process.
            }
        }
    }
};

bool SameInkBox(const GRPH_Rect& a, const GRPH_Rect& b) {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

// Whether two separation pages are drawn alike by the host: the same boxes,
// contents, resources and transparency group, in documents without layers
// (whose states could hide different parts of the same content). Their
// drawings then hold the same pixels, so the ink has no difference to find.
bool SameInkPages(const CPDF_Page& a, const CPDF_Page& b) {
    if (a.IsNull() || b.IsNull()) return false;
    try {
        for (const CPDF_Page* page : {&a, &b})
            if (page->GetObject().GetDoc().GetRoot().Known("OCProperties")) return false;
        if (!SameInkBox(a.GetMediaBox(), b.GetMediaBox()) || !SameInkBox(a.GetCropBox(), b.GetCropBox()))
            return false;
        MNTF_InkSameDrawing same;
        return same.Same(a.GetContents(), b.GetContents()) &&
               same.Same(a.GetResourcesOrEmpty().GetObject(), b.GetResourcesOrEmpty().GetObject()) &&
               same.Same(a.GetGroup(), b.GetGroup());
    } catch (const GLIB_Exception&) {
        // What cannot be read is left to the drawing, which reports it.
        return false;
    }
}

// Whether an ink pair needs no drawing: nothing to draw, two drawings of the
// same pixels, or no ink on either (see CompareInk); else the pixels to draw.
bool InkNeedsNoDrawing(const MNTF_InkRaster& r, const CPDF_Page& pageA, const CPDF_Page& pageB, bool greyPages,
                       MNTF_InkRaster::Pixels& covered) {
    if (r.width == 0 || r.height == 0 || SameInkPages(pageA, pageB)) return true;
    // The separator's pages are drawn only where they carry ink (with two
    // pixels around for the edges' antialiasing): elsewhere both stay white,
    // neither inked nor different.
    covered = {0, 0, r.width, r.height};
    if (greyPages && r.WholePage()) {
        MNTF_InkedArea area = MNTF_InkedArea::Of(pageA);
        area.Add(MNTF_InkedArea::Of(pageB));
        covered = r.Covered(area);
        if (covered.Empty()) return true;
    }
    return false;
}


// Ink pages drawn together (MNTF_InkPack): the pages of the packs and, for
// each, its members (pair index, side) in the order of their channels.
struct InkPacks {
    std::vector<CPDF_Page> pages;
    std::vector<std::vector<std::pair<std::size_t, int>>> members;
    std::vector<bool> drawn;
};

bool SamePixels(const MNTF_InkRaster::Pixels& a, const MNTF_InkRaster::Pixels& b) {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

// How an ink page's drawing is made: the raster's scale with the drawing's
// left edge at drawnFrom, the update rectangle given. Packs, sides drawn
// alone and the compare's own drawings share it, so that their pixels can
// stand in for each other.
PRND_PDDrawParams InkDrawParams(const MNTF_InkRaster& r, const GRPH_Rect& update, double drawnFrom,
                                PRND_CancelCallbackBase* callback) {
    PRND_PDDrawParams params;
    params.SetUpdateRect(update);
    params.SetMatrix(GRPH_Matrix(r.sx, 0, 0, -r.sy, -r.sx * drawnFrom, r.sy * r.area.y1));
    params.SetCancelCallback(callback);
    return params;
}

// A page drawn for side B in the place of B's ink, and the pixels where B's
// ink may differ from A's; elsewhere B's pixels are A's.
struct LessOfB {
    CPDF_Page page;
    std::vector<MNTF_InkRaster::Pixels> region;
};

// The pixels of a box of the page, with three more around: antialiased
// edges, and the renderer's rounding of where a painting lands.
MNTF_InkRaster::Pixels PixelsAround(const MNTF_InkRaster& r, const GRPH_Rect& box) {
    const auto pixel = [](double v, std::uint32_t limit) {
        return static_cast<std::uint32_t>(std::clamp(v, 0.0, static_cast<double>(limit)));
    };
    const double x0 = std::min(box.x0, box.x1), x1 = std::max(box.x0, box.x1);
    const double y0 = std::min(box.y0, box.y1), y1 = std::max(box.y0, box.y1);
    return {pixel(std::floor((x0 - r.area.x0) * r.sx) - 3, r.width),
            pixel(std::floor((r.area.y1 - y1) * r.sy) - 3, r.height),
            pixel(std::ceil((x1 - r.area.x0) * r.sx) + 3, r.width),
            pixel(std::ceil((r.area.y1 - y0) * r.sy) + 3, r.height)};
}

bool PixelsMeet(const MNTF_InkRaster::Pixels& a, const MNTF_InkRaster::Pixels& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// Where B's ink pages hold A's paintings but for some grey levels and
// shadings (MNTF_InkPack::ReadPaintings), B's drawing can differ from A's
// only inside the boxes of the paintings that differ, on any of the inks:
// outside them the same paintings lay the same pixels in the same order.
// Inside them a drawing of B's contents without the paintings that reach
// none of those boxes holds exactly the pixels of B's whole drawing, for a
// pixel is painted only by paintings whose boxes hold it, and each painting
// is drawn as in the whole page (the same clip, the same drawn area). Those
// contents make a page of B's separation document for each such ink, drawn
// (and packed) in the place of B's ink page at a fraction of its cost.
void PlanPartsOfB(const MNTF_InkRaster& r, const std::vector<std::pair<CPDF_Page, CPDF_Page>>& inks,
                 const std::vector<MNTF_CreateInkDiffLayersOp::InkAhead>& ahead, CPDF_Doc& docB,
                 MNTF_InkPack::ContentsCache& contents, std::vector<LessOfB>& lessB) {
    std::vector<MNTF_InkPack::Paintings> read(inks.size());
    std::vector<bool> readable(inks.size(), false);
    std::vector<MNTF_InkRaster::Pixels> region;
    // Pages drawn over the same pixels are packed three to a drawing. Among
    // the pairs of such a group, as few as leave the fewest whole drawings
    // have B drawn in part (those parts packed together): a group of four
    // pairs draws A's four pages and two of B's in two drawings and the
    // other two of B's in part; a group of one pair keeps its one drawing.
    std::vector<bool> whole(inks.size(), true);
    std::vector<bool> grouped(inks.size(), false);
    for (std::size_t j = 0; j < inks.size(); ++j) {
        if (grouped[j] || ahead[j].skip) continue;
        std::size_t pages = 0;
        std::vector<std::size_t> pairs;
        for (std::size_t t = j; t < inks.size(); ++t) {
            if (grouped[t] || ahead[t].skip || !SamePixels(ahead[t].covered, ahead[j].covered)) continue;
            grouped[t] = true;
            pages += (inks[t].first.IsNull() ? 0u : 1u) + (inks[t].second.IsNull() ? 0u : 1u);
            if (!inks[t].first.IsNull() && !inks[t].second.IsNull()) pairs.push_back(t);
        }
        const std::size_t n = MNTF_InkPack::kChannels;
        const auto drawings = [&](std::size_t s) { return (pages - s + n - 1) / n; };
        std::size_t s = 0;
        while (s < pairs.size() && drawings(s) > drawings(pairs.size())) ++s;
        for (std::size_t k = 0; k < s; ++k) whole[pairs[k]] = false;
    }
    for (std::size_t j = 0; j < inks.size(); ++j) {
        if (whole[j] || ahead[j].skip || inks[j].first.IsNull() || inks[j].second.IsNull()) continue;
        if (!MNTF_InkPack::ReadPaintings(inks[j].first, inks[j].second, read[j], contents) || read[j].unknownDiffers)
            continue;
        readable[j] = true;
        for (const MNTF_InkPack::Paintings::Paint& p : read[j].paints) {
            if (!p.differs) continue;
            const MNTF_InkRaster::Pixels px = PixelsAround(r, p.box);
            if (!px.Empty()) region.push_back(px);
        }
    }
    // Every painting is tested against every box: many differences are
    // drawn whole.
    constexpr std::size_t kMostBoxes = 512;
    if (region.size() > kMostBoxes) return;
    for (std::size_t j = 0; j < inks.size(); ++j) {
        if (!readable[j]) continue;
        const std::vector<MNTF_InkPack::Paintings::Paint>& paints = read[j].paints;
        std::vector<bool> leftOut(paints.size(), false);
        bool any = false;
        for (std::size_t i = 0; i < paints.size(); ++i) {
            if (!paints[i].known) continue;
            const MNTF_InkRaster::Pixels px = PixelsAround(r, paints[i].box);
            leftOut[i] = std::none_of(region.begin(), region.end(),
                                      [&](const MNTF_InkRaster::Pixels& d) { return PixelsMeet(px, d); });
            any = any || leftOut[i];
        }
        if (!any) continue;
        try {
            const CPDF_Page& b = inks[j].second;
            CPDF_Page page = docB.CreatePage(static_cast<int>(docB.GetPageCount()), b.GetMediaBox());
            page.SetBox("CropBox", b.GetCropBox());
            page.SetContents(docB.NewStream(GLOB_StreamData(MNTF_InkPack::WithoutPaintings(read[j], leftOut)),
                                            docB.NewDict(1, false)));
            page.SetResources(b.GetResourcesOrEmpty().GetObject());
            lessB[j].page = page;
            lessB[j].region = region;
            // B's whole page is not drawn: its contents are not read again.
            contents.Forget(b);
        } catch (const GLIB_Exception&) {
            // B's ink page is drawn whole.
            lessB[j] = LessOfB();
        }
    }
}

// B's drawing takes A's pixels outside the region (within the drawn area;
// both are white beyond it).
void TakeOutsideRegion(PRND_Image& a, PRND_Image& b, const MNTF_InkRaster::Pixels& covered,
                       const std::vector<MNTF_InkRaster::Pixels>& region) {
    const std::uint8_t* in = a.LockBits();
    std::uint8_t* out = b.LockBits();
    const std::size_t inStride = a.GetStride(), outStride = b.GetStride();
    std::vector<std::pair<std::uint32_t, std::uint32_t>> spans;
    for (std::uint32_t y = covered.y0; y < covered.y1; ++y) {
        spans.clear();
        for (const MNTF_InkRaster::Pixels& d : region)
            if (d.y0 <= y && y < d.y1 && d.x0 < covered.x1 && covered.x0 < d.x1)
                spans.emplace_back(std::max(d.x0, covered.x0), std::min(d.x1, covered.x1));
        std::sort(spans.begin(), spans.end());
        const std::uint8_t* from = in + y * inStride;
        std::uint8_t* to = out + y * outStride;
        std::uint32_t x = covered.x0;
        for (const auto& span : spans) {
            if (span.first > x) std::memcpy(to + x, from + x, span.first - x);
            x = std::max(x, span.second);
        }
        if (covered.x1 > x) std::memcpy(to + x, from + x, covered.x1 - x);
    }
    a.UnlockBits();
    b.UnlockBits();
}

}  // namespace

MNTF_InkRaster MNTF_InkRaster::Make(const GRPH_Rect& mediaBox, const GRPH_Rect& cropBox, double resolution,
                                    double tolerance) {
    MNTF_InkRaster r;
    r.area = cropBox;
    if (!r.area.Intersect(mediaBox)) r.area = GRPH_Rect(0, 0, 0, 0);
    r.dpi = std::min(PRND_Utils::MaxResolution(mediaBox), resolution);
    r.tolerance = static_cast<int>(std::floor(std::clamp(tolerance, 0.0, 1.0) * 255.0 + 0.5));
    const double w = r.area.x1 - r.area.x0, h = r.area.y1 - r.area.y0;
    if (!(r.dpi > 0) || !std::isfinite(r.dpi) || !(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h))
        return r;
    // The resolution cap keeps both below 2 * 32767 pixels.
    r.width = static_cast<std::uint32_t>(std::ceil(w * r.dpi / 72.0));
    r.height = static_cast<std::uint32_t>(std::ceil(h * r.dpi / 72.0));
    if (r.width == 0 || r.height == 0) return r;
    r.sx = r.width / w;
    r.sy = r.height / h;
    r.strip = std::max<std::uint32_t>(1, std::min(r.width, kStripPixels / r.height));
    if (r.strip < r.width) {
        const auto n = std::max<std::uint32_t>(
            1, static_cast<std::uint32_t>(std::floor(static_cast<double>(r.width) / r.strip + 0.5)));
        r.strip = (r.width + n - 1) / n;
    }
    r.overlap = r.strip != r.width ? 1 : 0;
    return r;
}

MNTF_InkRaster::Pixels MNTF_InkRaster::Covered(const MNTF_InkedArea& inked) const {
    if (inked.kind == MNTF_InkedArea::kWhole) return {0, 0, width, height};
    if (inked.kind == MNTF_InkedArea::kNone) return {};
    const auto pixel = [](double v, std::uint32_t limit) {
        return static_cast<std::uint32_t>(std::clamp(v, 0.0, static_cast<double>(limit)));
    };
    return {pixel(std::floor((inked.box.x0 - area.x0) * sx) - 2, width),
            pixel(std::floor((area.y1 - inked.box.y1) * sy) - 2, height),
            pixel(std::ceil((inked.box.x1 - area.x0) * sx) + 2, width),
            pixel(std::ceil((area.y1 - inked.box.y0) * sy) + 2, height)};
}

GRPH_Rect MNTF_InkRaster::PageRect(const Pixels& p) const {
    return GRPH_Rect(area.x0 + p.x0 / sx, area.y1 - p.y1 / sy, area.x0 + p.x1 / sx, area.y1 - p.y0 / sy);
}

namespace {

// Tiles are no narrower than this many pixels. Only a page far beyond any
// real page size (past 147,000 points, where the resolution cap drops under
// 16 dpi) is cut coarser than an inch: an inch of under a pixel would give a
// tile per pixel, some billion of them.
constexpr double kMinTilePixels = 16.0;

std::uint32_t InkTileSide(std::uint32_t length, double dpi) {
    const double inch = std::max(dpi, kMinTilePixels);
    const auto parts = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::floor(length / inch)));
    return (length + parts - 1) / parts;
}

}  // namespace

std::uint32_t MNTF_InkRaster::TileWidth(std::uint32_t stripWidth) const { return InkTileSide(stripWidth, dpi); }

std::uint32_t MNTF_InkRaster::TileHeight() const { return InkTileSide(height, dpi); }

namespace {

// One row of a tile: its mask bits cleared where the pixels differ, the
// differing and the inked equal pixels of its first `counted` columns added
// up. Pixels are words or bytes, the grey level in the lowest byte.
template <class PixelA, class PixelB>
void CompareInkRow(const PixelA* pa, const PixelB* pb, std::uint32_t columns, std::uint32_t counted, int tolerance,
                   char* row, std::uint32_t& differ, std::uint32_t& inkedEqual) {
    if constexpr (std::is_same_v<PixelA, PixelB>) {
        // Rows of equal pixels, the most of any comparison, only count the inked ones.
        if (std::memcmp(pa, pb, columns * sizeof(PixelA)) == 0) {
            const std::uint32_t n = std::min(columns, counted);
            std::uint32_t inkedHere = 0;
            for (std::uint32_t c = 0; c < n; ++c) inkedHere += 255 - static_cast<int>(pa[c] & 0xFF) > tolerance;
            inkedEqual += inkedHere;
            return;
        }
    }
    for (std::uint32_t c = 0; c < columns; ++c) {
        const int va = static_cast<int>(pa[c] & 0xFF), vb = static_cast<int>(pb[c] & 0xFF);
        const int d = va - vb;
        if (d > tolerance || -d > tolerance) {
            row[c >> 3] = static_cast<char>(row[c >> 3] & ~(0x80 >> (c & 7)));
            differ += c < counted;
        } else if (c < counted && (255 - va > tolerance || 255 - vb > tolerance)) {
            ++inkedEqual;
        }
    }
}

}  // namespace

bool MNTF_CompareTile(const MNTF_InkPlane& a, const MNTF_InkPlane& b, std::uint32_t x, std::uint32_t y,
                      std::uint32_t w, std::uint32_t h, std::uint32_t overlap, int tolerance, MNTF_TileMask& mask,
                      std::uint32_t& inked, std::uint32_t& differing) {
    const std::uint32_t planeW = std::min(a.width, b.width), planeH = std::min(a.height, b.height);
    const std::uint32_t ex = std::min(overlap, planeW - std::min(planeW, x + w));
    const std::uint32_t ey = std::min(overlap, planeH - std::min(planeH, y + h));
    mask.width = w + ex;
    mask.height = h + ey;
    const std::size_t rowBytes = (mask.width + 7) / 8;
    // 1 (not painted) everywhere, padding included; differing pixels clear their bit.
    mask.bits.assign(rowBytes * mask.height, '\xFF');
    // Columns that no drawing of the planes covers hold no ink on either
    // side: they neither differ nor count.
    const std::uint32_t drawn = std::min(a.drawn, b.drawn);
    const std::uint32_t columns = std::min(mask.width, drawn > x ? drawn - x : 0);
    std::uint32_t differ = 0, inkedEqual = 0;
    for (std::uint32_t r = 0; r < mask.height; ++r) {
        char* row = mask.bits.data() + r * rowBytes;
        // Only the pixels of the tile itself are counted.
        const std::uint32_t counted = r < h ? w : 0;
        const std::size_t line = y + r;
        // A plane drawn in grey has no words: only the row it has is taken.
        const std::uint8_t* ga = a.grey ? a.grey + line * a.greyStride + x : nullptr;
        const std::uint8_t* gb = b.grey ? b.grey + line * b.greyStride + x : nullptr;
        const std::uint32_t* wa = ga ? nullptr : a.pixels + line * a.strideWords + x;
        const std::uint32_t* wb = gb ? nullptr : b.pixels + line * b.strideWords + x;
        if (ga && gb)
            CompareInkRow(ga, gb, columns, counted, tolerance, row, differ, inkedEqual);
        else if (ga)
            CompareInkRow(ga, wb, columns, counted, tolerance, row, differ, inkedEqual);
        else if (gb)
            CompareInkRow(wa, gb, columns, counted, tolerance, row, differ, inkedEqual);
        else
            CompareInkRow(wa, wb, columns, counted, tolerance, row, differ, inkedEqual);
    }
    inked += differ + inkedEqual;
    if (differ == 0) {
        mask.bits.clear();
        return false;
    }
    differing += differ;
    return true;
}

std::string MNTF_InkDifferenceText(double percent) {
    double rounded = std::ceil(100.0 * percent) / 100.0;
    if (!(rounded > 0)) rounded = 0;
    rounded = std::min(rounded, 100.0);
    char buffer[7];
    std::snprintf(buffer, sizeof buffer, "%.*f", 2, rounded);
    return buffer;
}

MNTF_CreateInkDiffLayersOp::MNTF_CreateInkDiffLayersOp(const std::wstring& title, const std::wstring& text,
                                                       const MNTF_Encoding& encoding,
                                                       const FONT_ResourceContext& context, const CPDF_Doc& inputA,
                                                       const CPDF_Doc& inputB, const std::vector<MNTF_PagePair>& pairs,
                                                       const MNTF_InkDiffSettings& settings, const CPDF_Doc& output)
    : GNRC_OperationCore(title, text, nullptr, 0.5),
      m_encoding(encoding),
      m_context(context),
      m_inputA(inputA),
      m_inputB(inputB),
      m_pairs(pairs),
      m_settings(settings),
      m_output(output) {}

bool MNTF_CreateInkDiffLayersOp::Run(void*) {
    // What the pages of the inputs share is copied into the result once.
    GLOB_SharedCopies shared(m_output);
    const std::size_t n = m_pairs.size();
    const double step = n ? 1.0 / static_cast<double>(n) : 1.0;
    CPDF_OptContentGroup group = MakeInkLayer(m_settings.GetLayerName(), m_output);
    std::vector<CPDF_OptContentGroup> layers;
    try {
        for (std::size_t i = 0; i < n; ++i)
            ComparePair(i, static_cast<double>(i) * step, static_cast<double>(i + 1) * step, group, layers);
    } catch (const GLIB_Exception& e) {
        if (IsInkCancel(e)) return false;
        throw;
    }
    MNTF_RebuildSeparationInfo(m_inputA, m_inputB, m_pairs, m_output);
    BuildInkLayerTree(group, layers, m_output);
    if (m_output.GetPageCount() > 0) MNTF_ShowLayersOnOpen(m_output, true);
    return true;
}

void MNTF_CreateInkDiffLayersOp::ComparePair(std::size_t i, double lo, double hi, const CPDF_OptContentGroup& group,
                                             std::vector<CPDF_OptContentGroup>& layers) {
    const MNTF_PagePair& pair = m_pairs[i];
    const std::wstring pageText = MNTF_PageIndexText(static_cast<unsigned>(i));
    try {
        const bool hasA = pair.pageA != MNTF_InvalidPage, hasB = pair.pageB != MNTF_InvalidPage;
        CPDF_Page pageA = hasA ? m_inputA.GetPage(static_cast<unsigned>(pair.pageA)) : CPDF_Page();
        CPDF_Page pageB = hasB ? m_inputB.GetPage(static_cast<unsigned>(pair.pageB)) : CPDF_Page();
        CPDF_Page output = m_output.GetPageCount() > i
                               ? m_output.GetPage(static_cast<unsigned>(i))
                               : m_output.CreatePage(-1, hasA ? pageA.GetMediaBox() : pageB.GetMediaBox());
        // Pages of different sizes, or shown turned differently, are not compared.
        if (hasA && hasB &&
            (!SameInkMediaBox(pageA.GetMediaBox(), pageB.GetMediaBox()) || pageA.GetRotate() != pageB.GetRotate())) {
            SendInkMessage(0, kDifferentMediaBoxes, {pageText});
            return;
        }
        std::vector<std::wstring> parameters{pageText};
        InkDiffPage(lo, hi, group, m_pairs.size() == 1, pageA, pageB, output, layers, parameters);
        SendInkMessage(2, kInkDifferences, parameters);
    } catch (const GLIB_Exception& e) {
        if (e.GetCode() == kInkFontErrorCode)
            SendInkMessage(0, kFontNotFound, {pageText, e.GetParameter(0)});
        else if (e.GetCode() == kNotSeparated)
            SendInkMessage(0, kNotSeparated, {pageText, e.GetParameter(0)});
        else
            throw;
    } catch (const std::bad_alloc&) {
        SendInkMessage(0, kOutOfMemory, {pageText});
    }
}

void MNTF_CreateInkDiffLayersOp::InkDiffPage(double lo, double hi, const CPDF_OptContentGroup& group,
                                             bool singlePair, const CPDF_Page& pageA, const CPDF_Page& pageB,
                                             CPDF_Page& output, std::vector<CPDF_OptContentGroup>& layers,
                                             std::vector<std::wstring>& parameters) {
    const double length = hi - lo;
    double c = lo;
    InkTemporaryDocs temporary;
    bool separated = false;
    // Whether a side's inks are the separator's pages, whose content is grey
    // only (else the side's page is itself a separation, holding anything).
    auto separations = [&](const CPDF_Page& page, std::vector<CPDF_Page>& out, bool& grey, const wchar_t* side) {
        grey = true;
        if (page.GetObject().IsNullHandle()) return;
        if (IsSeparationPage(page)) {
            out.push_back(page);
            grey = false;
            return;
        }
        try {
            std::vector<std::string> leftOut;
            temporary.docs.push_back(SeparatePage(c, c + 0.2 * length, GetCancelCallback(), GetWeight(),
                                                  m_settings.GetIgnoreTraps(), page, out, &leftOut));
            // Objects the separation left out are missing from this side's
            // inks, so their differences cannot show: the report says so.
            std::string text;
            for (std::size_t k = 0; k < leftOut.size() && k < 3; ++k) text += (k ? "; " : "") + leftOut[k];
            if (!text.empty())
                SendInkMessage(1, MNTF_CompareOp::kDamagedResources,
                               {parameters.empty() ? std::wstring() : parameters.front(), side, GLIB_ToWide(text)});
        } catch (const GLIB_Exception& e) {
            // A page that cannot be separated costs its pair's ink comparison
            // only; the report says why.
            if (IsInkCancel(e) || e.GetCode() == kInkFontErrorCode) throw;
            const std::wstring reason = GLIB_ToWide(std::to_string(e.GetCode())) + L": " + e.GetDeveloperMessageW();
            throw GLIB_Exception(kNotSeparated, std::vector<std::wstring>{reason}, L"the page cannot be separated",
                                 __FILE__, __LINE__);
        }
        c += 0.2 * length;
        separated = true;
    };
    std::vector<CPDF_Page> inksA, inksB;
    bool greyA = false, greyB = false;
    separations(pageA, inksA, greyA, L"0");
    const std::size_t docsBeforeB = temporary.docs.size();
    separations(pageB, inksB, greyB, L"1");
    // The document of B's separations, which can take pages of its own.
    const bool hasDocB = temporary.docs.size() > docsBeforeB;

    std::vector<std::pair<CPDF_Page, CPDF_Page>> inks;
    MatchSeparations(inksA, inksB, inks);
    const double share = inks.empty() ? 0.0 : (hi - c) / static_cast<double>(inks.size());

    // The separator's pages that need drawing are drawn up to three in one
    // drawing where they can be (MNTF_InkPack), each read from its channel.
    const MNTF_InkRaster r = MNTF_InkRaster::Make(output.GetMediaBox(), output.GetCropBox(),
                                                  m_settings.GetResolution(), m_settings.GetTolerance());
    std::vector<InkAhead> ahead;
    InkPacks packs;
    // B's pages drawn in the place of B's inks where only part of them needs drawing.
    std::vector<LessOfB> lessB(inks.size());
    if (separated && greyA && greyB && r.WholePage() && r.width > 0 && r.height > 0) {
        ahead.resize(inks.size());
        // The ink pages' contents, read once for the packs (and freed after them).
        MNTF_InkPack::ContentsCache contents;
        std::vector<std::pair<std::size_t, int>> items;
        auto pageOf = [&](const std::pair<std::size_t, int>& item) -> const CPDF_Page& {
            if (item.second == 1 && !lessB[item.first].page.IsNull()) return lessB[item.first].page;
            return item.second == 0 ? inks[item.first].first : inks[item.first].second;
        };
        for (std::size_t j = 0; j < inks.size(); ++j) {
            InkAhead& known = ahead[j];
            known.known = true;
            known.skip = InkNeedsNoDrawing(r, inks[j].first, inks[j].second, true, known.covered);
        }
        if (hasDocB) PlanPartsOfB(r, inks, ahead, temporary.docs[docsBeforeB], contents, lessB);
        for (std::size_t j = 0; j < inks.size(); ++j) {
            if (ahead[j].skip) continue;
            for (int k = 0; k < 2; ++k)
                if (!pageOf({j, k}).GetObject().IsNullHandle()) items.emplace_back(j, k);
        }
        // Each pack's page is made as soon as its members are found, and
        // their contents are forgotten then: they are read for no other pack.
        std::vector<bool> packed(items.size(), false);
        CPDF_Doc packDoc;
        bool hasPackDoc = false;
        try {
            for (std::size_t i = 0; i < items.size(); ++i) {
                if (packed[i]) continue;
                std::vector<std::size_t> members{i};
                for (std::size_t t = i + 1; t < items.size() && members.size() < MNTF_InkPack::kChannels; ++t) {
                    if (packed[t] || !SamePixels(ahead[items[t].first].covered, ahead[items[i].first].covered))
                        continue;
                    if (!MNTF_InkPack::Packable(pageOf(items[i]), pageOf(items[t]), contents)) continue;
                    members.push_back(t);
                    packed[t] = true;
                }
                if (members.size() > 1) {
                    if (!hasPackDoc) {
                        CPDF_PDFL_NewDoc(packDoc);
                        packDoc.NewDocument();
                        temporary.docs.push_back(packDoc);
                        hasPackDoc = true;
                    }
                    std::vector<CPDF_Page> pages;
                    std::vector<std::pair<std::size_t, int>> listed;
                    for (std::size_t m : members) {
                        pages.push_back(pageOf(items[m]));
                        listed.push_back(items[m]);
                    }
                    packs.pages.push_back(MNTF_InkPack::MakePage(packDoc, pages, contents));
                    packs.members.push_back(listed);
                    packs.drawn.push_back(false);
                    for (const auto& item : listed)
                        ahead[item.first].pack[item.second] = static_cast<int>(packs.pages.size() - 1);
                }
                for (std::size_t m : members) contents.Forget(pageOf(items[m]));
            }
        } catch (const GLIB_Exception&) {
            // Pages that cannot be packed after all are drawn alone.
            for (InkAhead& known : ahead) known.pack[0] = known.pack[1] = -1;
            packs = InkPacks();
        }
    }
    // Draws the packs a pair's sides are in, once, into the grey drawings of
    // their members (through one colour bitmap for all packs).
    PRND_Image colour;
    auto drawPacks = [&](std::size_t j) {
        for (int k = 0; k < 2; ++k) {
            const int p = ahead[j].pack[k];
            if (p < 0 || packs.drawn[static_cast<std::size_t>(p)]) continue;
            const std::size_t index = static_cast<std::size_t>(p);
            const MNTF_InkRaster::Pixels& covered = ahead[j].covered;
            iMNTF_RenderCallback callback(GetCancelCallback());
            const PRND_PDDrawParams params = InkDrawParams(r, r.PageRect(covered), r.area.x0, &callback);
            if (colour.GetWidth() != r.DrawingWidth() || colour.GetHeight() != r.height)
                colour.Create(r.DrawingWidth(), r.height, 32);
            PRND_Utils::RenderPage(packs.pages[index], params, colour, false);
            callback.ThrowIfCancelled();
            const std::uint8_t* in = colour.LockBits();
            const std::size_t inStride = colour.GetStride();
            for (std::size_t channel = 0; channel < packs.members[index].size(); ++channel) {
                const auto& member = packs.members[index][channel];
                const unsigned shift = MNTF_InkPack::Shift(channel);
                PRND_Image grey;
                grey.Create(r.DrawingWidth(), r.height, 8);
                grey.BeginDraw();
                std::uint8_t* out = grey.LockBits();
                const std::size_t outStride = grey.GetStride();
                for (std::uint32_t y = covered.y0; y < covered.y1; ++y) {
                    const std::uint32_t* words = reinterpret_cast<const std::uint32_t*>(in + y * inStride);
                    std::uint8_t* row = out + y * outStride;
                    for (std::uint32_t x = covered.x0; x < covered.x1; ++x)
                        row[x] = static_cast<std::uint8_t>((words[x] >> shift) & 0xFF);
                }
                grey.UnlockBits();
                ahead[member.first].drawn[member.second] = grey;
                ahead[member.first].has[member.second] = true;
            }
            colour.UnlockBits();
            packs.drawn[index] = true;
            callback.CheckCancel();
        }
    };
    // A side drawn alone in grey, as CompareInkAhead draws it.
    auto drawAlone = [&](const CPDF_Page& page, const MNTF_InkRaster::Pixels& covered) {
        PRND_Image grey;
        grey.Create(r.DrawingWidth(), r.height, 8);
        iMNTF_RenderCallback callback(GetCancelCallback());
        PRND_Utils::RenderPage(page, InkDrawParams(r, r.PageRect(covered), r.area.x0, &callback), grey, false);
        callback.ThrowIfCancelled();
        callback.CheckCancel();
        return grey;
    };
    for (std::size_t j = 0; j < inks.size(); ++j) {
        const CPDF_Page& a = inks[j].first;
        const CPDF_Page& b = inks[j].second;
        const std::string ink = GetInkName(a.GetObject().IsNullHandle() ? b : a);
        CPDF_MarksList marks;
        marks.Append(CPDF_Mark("OC", group.GetObject(), false));
        CPDF_OptContentGroup layer = group;
        if (separated) {
            if (!FindInkLayer(ink, layers, layer)) layer = MakeInkLayer(ink, m_output);
            marks.Append(CPDF_Mark("OC", layer.GetObject(), false));
        }
        bool painted = false;
        const double from = c + share * static_cast<double>(j);
        double p = 0;
        if (ahead.empty()) {
            p = CompareInk(from, from + share, marks, a, b, output, painted, greyA && greyB);
        } else {
            drawPacks(j);
            if (!lessB[j].page.IsNull()) {
                // Both sides drawn (alone when not in a pack), then B's drawing
                // takes A's pixels wherever B's paintings are A's.
                const CPDF_Page* sides[2] = {&a, &lessB[j].page};
                for (int k = 0; k < 2; ++k) {
                    if (ahead[j].has[k]) continue;
                    ahead[j].drawn[k] = drawAlone(*sides[k], ahead[j].covered);
                    ahead[j].has[k] = true;
                }
                TakeOutsideRegion(ahead[j].drawn[0], ahead[j].drawn[1], ahead[j].covered, lessB[j].region);
            }
            p = CompareInkAhead(from, from + share, marks, a, b, output, painted, greyA && greyB, &ahead[j]);
            // The drawings of this pair are not needed again.
            ahead[j].drawn[0] = ahead[j].drawn[1] = PRND_Image();
        }
        const std::string difference = MNTF_InkDifferenceText(p);
        parameters.push_back(GLIB_ToWide(ink));
        parameters.push_back(GLIB_ToWide(difference));
        // A layer is listed exactly when it holds masks, so that no mask is
        // left in a layer outside the layer tree.
        CPDF_OptContentGroup listed;
        if (painted && !FindInkLayer(layer.GetName(), layers, listed)) {
            if (singlePair) layer.SetName(m_settings.FormatLayerName(ink, difference));
            layers.push_back(layer);
        }
    }
    ReportProgress(hi);
}

CPDF_Doc MNTF_CreateInkDiffLayersOp::SeparatePage(double lo, double hi, GNRC_CancelCallback* cancel, double interval,
                                                  bool ignoreTraps, const CPDF_Page& page,
                                                  std::vector<CPDF_Page>& output, std::vector<std::string>* leftOut) {
    std::vector<std::string> colorants;
    MNTF_PageInks(page, colorants);
    CPDF_Doc temporary;
    CPDF_PDFL_NewDoc(temporary);
    temporary.NewDocument();
    try {
        const GLOB_Object pageObject = page.GetObject();
        const bool removeTraps = ignoreTraps && TPDF_PageTrapInfo(page).HasTraps();
        const bool flatten = CPDF_PageHasForms(pageObject, true) || CPDF_PageHasTilingPatterns(pageObject) ||
                             CPDF_PageHasType3Fonts(pageObject);
        CPDF_Page source = page;
        double start = lo;
        if (removeTraps || flatten) {
            // The page is first rewritten without its traps and with its
            // forms, patterns and Type 3 glyphs drawn in place.
            CPDF_Page rewritten = MNTF_NewPageDict(page.GetMediaBox(), temporary);
            CPDE_ElementParser parser(page, CPDF_ContentParser::kAll);
            if (removeTraps) parser.AddProcessor(TPDF_DeleteTrapsProcessor(true));
            if (flatten) {
                parser.SetFlattenPredicate(CPDE_DontFlattenEmbeddingForms(false, 0));
                parser.SetPredicate1(CPDE_ElementParser::FlattenAll());
                parser.SetPredicate3(CPDE_ElementParser::FlattenAll());
            }
            parser.AddProcessor(CPDE_TeeWriter(rewritten, 0, GLOB_Object(), GLOB_Object(), GLOB_Object(),
                                               CPDE_TeeWriter::kNewIndexedResources));
            parser.ParseAll();
            source = rewritten;
            start = lo + 0.1 * (hi - lo);
            if (cancel) cancel->ReportProgress(start);
        }
        iMNTF_SeparationProgress progress(start, hi, cancel, 0);
        CSEP_SepJob job;
        job.SetUseTempFiles(0);
        job.SetDropMarkedContent(1);
        job.SetStreamEncoding(1);
        job.SetDocumentAndInks(temporary, colorants);
        job.SetProgressCallback(&progress, interval);
        CSEP_PDFSeparator separator;
        separator.SetJob(job);
        std::vector<CPDF_Page> inks;
        separator.Separate(source, static_cast<int>(temporary.GetPageCount()), inks);
        // A cancel seen while the job read its streams may not have ended it.
        ThrowIfInkCancelled(cancel);
        if (leftOut) *leftOut = InksLeftOut(page, colorants, job.Warnings());
        for (const CPDF_Page& ink : inks)
            if (std::find(colorants.begin(), colorants.end(), GetInkName(ink)) != colorants.end())
                output.push_back(ink);
    } catch (...) {
        try {
            temporary.Close();
        } catch (...) {
            // The first failure is the one reported.
        }
        throw;
    }
    return temporary;
}

void MNTF_CreateInkDiffLayersOp::MatchSeparations(const std::vector<CPDF_Page>& a, const std::vector<CPDF_Page>& b,
                                                  std::vector<std::pair<CPDF_Page, CPDF_Page>>& pairs) {
    pairs.clear();
    std::vector<bool> taken(b.size(), false);
    for (const CPDF_Page& page : a) {
        const std::string ink = GetInkName(page);
        CPDF_Page partner;
        for (std::size_t k = 0; k < b.size(); ++k) {
            if (taken[k] || GetInkName(b[k]) != ink) continue;
            taken[k] = true;
            partner = b[k];
            break;
        }
        pairs.emplace_back(page, partner);
    }
    for (std::size_t k = 0; k < b.size(); ++k)
        if (!taken[k]) pairs.emplace_back(CPDF_Page(), b[k]);
}

std::string MNTF_CreateInkDiffLayersOp::GetInkName(const CPDF_Page& page) {
    if (!IsSeparationPage(page)) return std::string();
    return CPDF_SeparationInfo(page.GetSeparationInfo()).GetDeviceColorant();
}

CPDF_OptContentGroup MNTF_CreateInkDiffLayersOp::MakeInkLayer(const std::string& name, CPDF_Doc& document) {
    CPDF_OptContentGroup group(name, document);
    group.SetIntent({"View"});
    CPDF_OptContentUsage usage(document);
    usage.SetCreatorInfo(MNTF_kInkDiffCreator, MNTF_kCompareSubtype);
    group.SetUsage(usage);
    return group;
}

bool MNTF_CreateInkDiffLayersOp::FindInkLayer(const std::string& name, const std::vector<CPDF_OptContentGroup>& layers,
                                              CPDF_OptContentGroup& layer) {
    for (const CPDF_OptContentGroup& candidate : layers) {
        if (GLOB_TextStringsEqual(GLOB_TextString(name), GLOB_TextString(candidate.GetName())) == 0) {
            layer = candidate;
            return true;
        }
    }
    return false;
}

void MNTF_CreateInkDiffLayersOp::BuildInkLayerTree(const CPDF_OptContentGroup& group,
                                                   const std::vector<CPDF_OptContentGroup>& layers,
                                                   CPDF_Doc& document) {
    if (layers.empty()) return;
    std::vector<GLOB_Object> children;
    for (const CPDF_OptContentGroup& layer : layers)
        if (!GLOB_Object::IsEqual(layer.GetObject(), group.GetObject())) children.push_back(layer.GetObject());
    GLOB_Object props;
    GLOB_Object d = MNTF_CompareLayerConfig(document, props);
    auto arrayAt = [&](GLOB_Object dict, const char* key) {
        GLOB_Object array = dict.Get(key);
        if (array.IsNullHandle() || array.GetType() != GLOB_TypeArray) {
            array = document.NewArray(2, false);
            dict.PutKey(key, array);
        }
        return array;
    };
    auto append = [](GLOB_Object array, const std::vector<GLOB_Object>& items) {
        for (const GLOB_Object& item : items) array.Insert(array.Length(), item);
    };
    const GLOB_Object base = d.Get("BaseState");
    if (!base.IsNullHandle() && base.GetType() == GLOB_TypeName && base.GetName() == "OFF") {
        GLOB_Object on = arrayAt(d, "ON");
        append(on, {group.GetObject()});
        append(on, children);
    }
    GLOB_Object order = arrayAt(d, "Order");
    append(order, {group.GetObject()});
    if (!children.empty()) {
        GLOB_Object nested = document.NewArray(static_cast<int>(children.size()), false);
        append(nested, children);
        append(order, {nested});
    }
    GLOB_Object ocgs = arrayAt(props, "OCGs");
    append(ocgs, {group.GetObject()});
    append(ocgs, children);
}

bool MNTF_CreateInkDiffLayersOp::ComparePixels(const MNTF_InkPlane& a, const MNTF_InkPlane& b, std::uint32_t x,
                                               std::uint32_t y, std::uint32_t w, std::uint32_t h,
                                               std::uint32_t overlap, int tolerance, CPDF_Doc& document,
                                               GLOB_Object& image, std::uint32_t& inked, std::uint32_t& differing) {
    MNTF_TileMask mask;
    image = GLOB_Object();
    // The counts are this tile's own, whatever the caller's variables held.
    inked = 0;
    differing = 0;
    if (!MNTF_CompareTile(a, b, x, y, w, h, overlap, tolerance, mask, inked, differing)) return false;
    CPDF_ImageParams params(static_cast<int>(mask.width), static_cast<int>(mask.height));
    image = CPDF_Image(document, GLOB_StreamData(mask.bits), params, false).GetObject();
    return true;
}

double MNTF_CreateInkDiffLayersOp::CompareInk(double lo, double hi, const CPDF_MarksList& marks,
                                              const CPDF_Page& pageA, const CPDF_Page& pageB, CPDF_Page& output,
                                              bool& painted, bool greyPages) {
    return CompareInkAhead(lo, hi, marks, pageA, pageB, output, painted, greyPages, nullptr);
}

double MNTF_CreateInkDiffLayersOp::CompareInkAhead(double lo, double hi, const CPDF_MarksList& marks,
                                                   const CPDF_Page& pageA, const CPDF_Page& pageB,
                                                   CPDF_Page& output, bool& painted, bool greyPages,
                                                   InkAhead* ahead) {
    painted = false;
    const MNTF_InkRaster r = MNTF_InkRaster::Make(output.GetMediaBox(), output.GetCropBox(),
                                                  m_settings.GetResolution(), m_settings.GetTolerance());
    GNRC_ProgressIntervalCallback progress(lo, hi, GetCancelCallback(), GetWeight());
    MNTF_InkRaster::Pixels covered{0, 0, r.width, r.height};
    const bool known = ahead && ahead->known;
    if (known ? ahead->skip : InkNeedsNoDrawing(r, pageA, pageB, greyPages, covered)) {
        progress.ReportProgress(1.0);
        return 0.0;
    }
    if (known) covered = ahead->covered;
    PRND_Image bitmapA, bitmapB;
    const std::uint32_t depth = greyPages ? 8 : 32;
    // Sides drawn already are taken as they are.
    const bool drawnA = known && ahead->has[0], drawnB = known && ahead->has[1];
    if (drawnA)
        bitmapA = ahead->drawn[0];
    else
        bitmapA.Create(r.DrawingWidth(), r.height, depth);
    if (drawnB)
        bitmapB = ahead->drawn[1];
    else
        bitmapB.Create(r.DrawingWidth(), r.height, depth);

    // The masks are painted in a colorant of their own, shown in the
    // highlight colour at full tint.
    const CPDF_ColorSpace space(CPDF_SeparationColorSpace(m_output, m_settings.GetLayerName(),
                                                          CPDF_ColorSpace::DeviceRGB(),
                                                          m_settings.GetHighlightColor(), true));
    CPDF_Color full(1);
    full.SetComponent(0, 1.0);
    CPDF_ResourcesDict resources = output.GetResources();
    std::unique_ptr<CPDE_ElementWriter> writer;

    const double x0 = r.area.x0, y0 = r.area.y0, y1 = r.area.y1;
    const double total = static_cast<double>(r.width) * static_cast<double>(r.height);
    double done = 0;
    std::uint64_t inkedTotal = 0, differingTotal = 0;
    iMNTF_RenderCallback callback(GetCancelCallback());
    const std::uint32_t th = r.TileHeight();
    const bool whole = r.WholePage();
    for (std::uint32_t left = 0; left < r.width; left += r.strip) {
        const std::uint32_t m = std::min(r.strip, r.width - left);
        const double origin = x0 + left / r.sx;
        if (!whole || left == 0) {
            // The whole area at once (the part that carries ink), or this strip.
            const double drawnFrom = whole ? x0 : origin;
            const std::uint32_t drawnWidth = whole ? r.width : m;
            const GRPH_Rect update =
                whole ? r.PageRect(covered) : GRPH_Rect(drawnFrom, y0, drawnFrom + drawnWidth / r.sx, y1);
            const PRND_PDDrawParams params = InkDrawParams(r, update, drawnFrom, &callback);
            for (auto side : {std::make_pair(&pageA, &bitmapA), std::make_pair(&pageB, &bitmapB)}) {
                if ((side.first == &pageA && drawnA) || (side.first == &pageB && drawnB)) {
                    // Drawn with other inks.
                } else if (!side.first->GetObject().IsNullHandle()) {
                    PRND_Utils::RenderPage(*side.first, params, *side.second, false);
                    callback.ThrowIfCancelled();
                } else {
                    side.second->BeginDraw();
                }
                callback.CheckCancel();
            }
        }
        // The strip's planes: the strip's columns of the bitmaps, as wide as
        // a bitmap of one strip, drawn as far as the strip reaches.
        const std::uint32_t offset = whole ? left : 0;
        auto plane = [&](PRND_Image& bitmap) {
            MNTF_InkPlane p;
            std::uint8_t* bits = bitmap.LockBits();
            if (greyPages) {
                p.grey = bits + offset;
                p.greyStride = bitmap.GetStride();
            } else {
                p.pixels = reinterpret_cast<const std::uint32_t*>(bits) + offset;
                p.strideWords = bitmap.GetStride() / 4;
            }
            p.width = r.BitmapWidth();
            p.height = bitmap.GetHeight();
            p.drawn = m;
            return p;
        };
        const MNTF_InkPlane planeA = plane(bitmapA), planeB = plane(bitmapB);
        struct Unlock {
            PRND_Image& a;
            PRND_Image& b;
            ~Unlock() {
                a.UnlockBits();
                b.UnlockBits();
            }
        } unlock{bitmapA, bitmapB};
        const std::uint32_t tw = r.TileWidth(m);
        for (std::uint32_t y = 0; y < r.height; y += th) {
            const std::uint32_t h = std::min(th, r.height - y);
            for (std::uint32_t x = 0; x < m; x += tw) {
                const std::uint32_t w = std::min(tw, m - x);
                if (left + x >= covered.x1 || left + x + w <= covered.x0 || y >= covered.y1 || y + h <= covered.y0) {
                    // White on both sides.
                    done += static_cast<double>(w) * static_cast<double>(h);
                    continue;
                }
                GLOB_Object mask;
                std::uint32_t inked = 0, differing = 0;
                if (ComparePixels(planeA, planeB, x, y, w, h, r.overlap, r.tolerance, m_output, mask, inked,
                                  differing)) {
                    differingTotal += differing;
                    const CPDF_ImageParams maskParams(mask.GetStreamDict());
                    const double mw = maskParams.GetWidth(), mh = maskParams.GetHeight();
                    CPDF_GraphicsState state;
                    state.SetFillColorSpace(space);
                    state.SetFillColor(full);
                    state.SetFillOverprint(false);
                    state.SetCTM(GRPH_Matrix(mw / r.sx, 0, 0, mh / r.sy, origin + x / r.sx, y1 - (y + mh) / r.sy));
                    const std::string name = resources.AddXObject(mask, "Im");
                    if (!writer)
                        writer = std::make_unique<CPDE_ElementWriter>(output, 2, m_encoding.streamDict,
                                                                      m_encoding.filter, m_encoding.filterParms);
                    writer->Write(CPDE_Element::MakeImageXObject(name, mask, state, marks, resources));
                    painted = true;
                }
                inkedTotal += inked;
                done += static_cast<double>(w) * static_cast<double>(h);
                progress.ReportProgress(done / total);
            }
        }
    }
    if (writer) writer->Close();
    progress.ReportProgress(1.0);
    return inkedTotal ? 100.0 * static_cast<double>(differingTotal) / static_cast<double>(inkedTotal) : 0.0;
}
