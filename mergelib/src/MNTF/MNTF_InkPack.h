#pragma once
// Ink pages of the separator drawn together. Up to three pages whose
// contents run through the same operators with the same operands but for
// their grey levels (g and G), whose resources are the same but for the
// functions of their axial and radial shadings, are drawn as one page in
// colour: the first page's greys in the red channel, the second's in the
// green, the third's in the blue. Every component of a colour is painted
// through the same steps as the one grey level of a page drawn alone, so
// each channel holds exactly the levels of its page drawn alone in grey,
// for the cost of one drawing. What could mix the channels is not packed:
// blend modes other than the separable Normal, soft masks, transfer
// functions, transparency groups, images and forms (XObjects), inline
// images, colour spaces other than the ones the pages share, layers.
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_Page.h"
#include "GRPH/GRPH_Rect.h"

namespace MNTF_InkPack {

// Pages in one drawing at most.
constexpr std::size_t kChannels = 3;

// The contents of pages, decoded and split into tokens once for all the
// questions asked of them (pages are told apart by their objects).
struct Contents;
class ContentsCache {
public:
    ContentsCache();
    ~ContentsCache();
    ContentsCache(const ContentsCache&) = delete;
    ContentsCache& operator=(const ContentsCache&) = delete;
    const Contents& Of(const CPDF_Page& page);
    // The page's contents are not needed again (read anew if they are).
    void Forget(const CPDF_Page& page);

private:
    std::vector<std::pair<CPDF_Page, std::unique_ptr<Contents>>> m_read;
};

// Whether the page can be drawn with the first page of a pack.
bool Packable(const CPDF_Page& first, const CPDF_Page& page);
bool Packable(const CPDF_Page& first, const CPDF_Page& page, ContentsCache& contents);

// A new page of the document that draws the pages (one to kChannels of
// them, each packable with the first) in the channels red, green and blue;
// a channel without a page is white.
CPDF_Page MakePage(CPDF_Doc& document, const std::vector<CPDF_Page>& pages);
CPDF_Page MakePage(CPDF_Doc& document, const std::vector<CPDF_Page>& pages, ContentsCache& contents);

// The bit offset of a channel's level within a pixel word of the colour
// drawing (red 16, green 8, blue 0).
unsigned Shift(std::size_t channel);

// The paintings of a page next to those of another page of the same
// contents but for their grey levels (g and G) and resources the same but
// for their shadings and shading patterns: where each painting of the
// second page may put pixels (a box in page space, before antialiasing) and
// whether it may put other pixels than the same painting of the first page
// (another grey level, another shading). Every pixel outside the boxes of
// the differing paintings is painted by the same paintings on both pages
// in the same order, so the two drawings agree there; and a pixel is
// painted only by the paintings whose boxes hold it.
struct Paintings {
    struct Paint {
        std::size_t begin = 0, end = 0;  // the operator (with a shading's name) in `text`
        bool known = false;              // false: where it paints is not followed
        GRPH_Rect box{0, 0, 0, 0};
        bool differs = false;
        bool shading = false;  // sh, its name from `begin` on
    };
    std::string text;  // the second page's contents
    std::vector<Paint> paints;
    bool unknownDiffers = false;  // a differing painting of no known box
};

// Reads both pages; false when they are not such a pair, or use what is not
// followed (forms, images, layers, transparency groups, soft masks, blend
// modes, unknown operators).
bool ReadPaintings(const CPDF_Page& first, const CPDF_Page& second, Paintings& out);
bool ReadPaintings(const CPDF_Page& first, const CPDF_Page& second, Paintings& out, ContentsCache& contents);

// The second page's contents with the paintings marked left out: their
// paths end without painting, their shadings are not painted. A drawing of
// them holds, at every pixel that no painting left out reaches, the pixels
// of the whole contents' drawing.
std::string WithoutPaintings(const Paintings& paintings, const std::vector<bool>& leftOut);

}  // namespace MNTF_InkPack
