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
#include <vector>

#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_Page.h"

namespace MNTF_InkPack {

// Pages in one drawing at most.
constexpr std::size_t kChannels = 3;

// Whether the page can be drawn with the first page of a pack.
bool Packable(const CPDF_Page& first, const CPDF_Page& page);

// A new page of the document that draws the pages (one to kChannels of
// them, each packable with the first) in the channels red, green and blue;
// a channel without a page is white.
CPDF_Page MakePage(CPDF_Doc& document, const std::vector<CPDF_Page>& pages);

// The bit offset of a channel's level within a pixel word of the colour
// drawing (red 16, green 8, blue 0).
unsigned Shift(std::size_t channel);

}  // namespace MNTF_InkPack
