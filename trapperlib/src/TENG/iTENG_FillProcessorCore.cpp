/*
 * Maps one flat fill colour onto the page inks and writes traps from it. The constructor does the
 * mapping once and marks which inks belong to the fill's colour space; WriteTrap then combines
 * those stored tints with the trap's own. The two free functions, for mapping a colour and for
 * refusing a space, also serve the image core.
 */
#include "TENG/iTENG_FillProcessorCore.h"

#include <algorithm>

#include "CPDF/CPDF_ColorUtils.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"

void TENG_ThrowColorMatching(const CPDF_ColorSpace& space, const char* source) {
    const std::string message =
        CPDF_ColorSpace::TypeName(space.GetType()) + " color spaces are not supported - file requires color matching";
    GLIB_Trace(GLIB_TRACE_ERROR, message.c_str(), source, __LINE__);
    throw TENG_Exception(1227002, message.c_str(), source, __LINE__);
}

void TENG_MapColour(const std::vector<std::string>& inks, const CPDF_ColorSpace& space, const CPDF_Color& color,
                    const GLOB_Object& transfer, bool overprint, int overprintMode, int mode,
                    TENG_ColourEntries& out) {
    std::vector<CPDF_ColorantTint> mapped;
    CPDF_ColorUtils::MapColorToColorants(mapped, inks, space, color, transfer, overprint, overprintMode, mode);
    // Sized by the page inks, not by the mapping, so an ink the mapping does not reach keeps a
    // default entry.
    out.assign(inks.size(), TENG_InkValue{});
    for (std::size_t i = 0; i < inks.size() && i < mapped.size(); ++i) {
        out[i].tint = mapped[i].tint;
        // Only the lowest flag bit is carried over. The mode becomes the role: the cores pass 0
        // for a fill, 1 for an image and 3 for a shading.
        out[i].flags = mapped[i].flags & 1u;
        out[i].role = mode;
    }
}

iTENG_FillProcessorCore::iTENG_FillProcessorCore(const std::vector<std::string>& inkNames,
                                                 const std::vector<CPDF_ColorSpace>& inkSpaces,
                                                 const std::vector<CPDF_Color>& inkColors,
                                                 const CPDF_GraphicsState& gs)
    : iTENG_ProcessorCoreBase(inkNames, inkSpaces, inkColors, gs.GetUndercolorRemoval(), gs.GetBlackGeneration()),
      m_gs(gs),
      m_colorantFlags(inkNames.size(), 0) {
    const CPDF_ColorSpace& space = gs.GetFillColorSpace();
    // Checked before the mapping, so a space that needs colour matching never yields a core.
    if (!IsSupportedColorSpace(space)) TENG_ThrowColorMatching(space, "iTENG_FillProcessorCore");
    TENG_MapColour(inkNames, space, gs.GetFillColor(), gs.GetTransfer(), gs.GetFillOverprint(),
                   gs.GetOverprintMode(), 0, m_inks);
    const std::vector<std::string> names = space.ConversionColorants();
    // Marks the inks the fill itself can paint; WriteTrap leaves the trap's tint alone for the
    // others.
    for (std::size_t i = 0; i < inkNames.size(); ++i)
        if (std::find(names.begin(), names.end(), inkNames[i]) != names.end()) m_colorantFlags[i] = 1;
}

iTENG_FillProcessorCore::~iTENG_FillProcessorCore() = default;

void iTENG_FillProcessorCore::WriteTrap(const CPDF_Path& trap, const GRPH_Point& offset, double, int,
                                        const TENG_ColourEntries& trapInks, const CPDF_Color* weights,
                                        CPDF_ResourcesDict& resources, TENG_ElementList& out) {
    out.clear();
    TENG_ColourEntries list(trapInks.size(), TENG_InkValue{});
    bool any = false;
    for (std::size_t i = 0; i < trapInks.size() && i < m_inks.size(); ++i) {
        if (!trapInks[i].InUse()) continue;
        any = true;
        list[i].flags = TPDF_TrapInk::kInUse;
        const double b = trapInks[i].tint;
        if (!m_colorantFlags[i]) {
            list[i].tint = b;
        } else if (weights && static_cast<int>(i) < weights->NumComponents()) {
            const double f = m_inks[i].tint, k = weights->GetComponent(static_cast<int>(i));
            // The weight moves the trap's tint towards the fill's, but never below the trap's own:
            // b 0.2, f 0.8 and k 0.5 give 0.5, while f 0.1 leaves 0.2.
            list[i].tint = std::clamp(b + k * (std::max(b, f) - b), 0.0, 1.0);
        } else {
            // Without a weight for this ink the fill's tint replaces the trap's, even when it is
            // lighter.
            list[i].tint = m_inks[i].tint;
        }
    }
    // With no trap ink in use the output stays empty.
    if (any) WriteFlatTrap(trap, offset, list, resources, out);
}
