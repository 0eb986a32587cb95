/*
 * Holds each page ink's name with a DeviceCMYK equivalent at the same index, and uses the pair to
 * paint a trap as flat colour. The constructor fills both lists, and the flat writer picks the
 * inks a trap uses, gets a colour space for them and emits clipped, overprinting squares. That
 * colour space is taken from the page's resources, then from the document's shared copies, and is
 * built only when neither has it. The free functions at the end classify colour spaces and filters
 * and do the path and matrix arithmetic.
 */
#include "TENG/iTENG_ProcessorCoreBase.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "CPDF/CPDF_ColorUtils.h"
#include "CPDF/CPDF_ContentOperator.h"
#include "CPDF/CPDF_DeviceNColorSpace.h"
#include "CPDF/CPDF_MarksList.h"
#include "CPDF/CPDF_ResourcesDict.h"
#include "CPDF/CPDF_SeparationColorSpace.h"
#include "GLIB/GLIB_Exception.h"
#include "GLOB/GLOB_ObjectType.h"
#include "GLOB/GLOB_SharedCopies.h"
#include "GRPH/GRPH_Rect.h"

// Each pass of the loop pushes exactly one colour, so m_inkCMYK stays index-parallel to m_inkNames
// even when the recipe lists are shorter. The two functions matter only for inks whose space is
// not already DeviceCMYK.
iTENG_ProcessorCoreBase::iTENG_ProcessorCoreBase(const std::vector<std::string>& inkNames,
                                                 const std::vector<CPDF_ColorSpace>& inkSpaces,
                                                 const std::vector<CPDF_Color>& inkColors, const GLOB_Object& ucr,
                                                 const GLOB_Object& bg)
    : m_inkNames(inkNames) {
    const CPDF_Function u = TENG_FunctionOf(ucr), b = TENG_FunctionOf(bg);
    m_inkCMYK.reserve(inkNames.size());
    for (std::size_t i = 0; i < inkNames.size(); ++i) {
        // A missing recipe leaves the ink without a process equivalent.
        if (i >= inkSpaces.size() || i >= inkColors.size() || inkSpaces[i].IsNull()) {
            CPDF_Color none(4);
            none.SetZero();
            m_inkCMYK.push_back(none);
        } else if (inkSpaces[i].GetType() == CPDF_CST_DeviceCMYK) {
            m_inkCMYK.push_back(inkColors[i]);
        } else {
            m_inkCMYK.push_back(CPDF_ColorUtils::ConvertToAlternate(inkColors[i], inkSpaces[i], u, b));
        }
    }
}

iTENG_ProcessorCoreBase::~iTENG_ProcessorCoreBase() = default;

// The default for cores that cannot paint a bitmap trap: emptying the list ensures the caller
// finds no leftover elements from an earlier call.
void iTENG_ProcessorCoreBase::WriteBitmapTrap(const REND_OneBitBitmap&, const GRPH_Point&, double, const GRPH_Point&,
                                              const TENG_ColourEntries&, const CPDF_Color*, CPDF_ResourcesDict&,
                                              TENG_ElementList& out) {
    out.clear();
}

void iTENG_ProcessorCoreBase::MakeMaskedElement(const REND_OneBitBitmap&, const GRPH_Point&, CPDF_ResourcesDict&,
                                                CPDE_Element& out) {
    out = CPDE_Element();
}

// Accepts one to eight names; cmyk must hold at least as many colours, in the same order, since
// both are read by one index.
CPDF_ColorSpace iTENG_ProcessorCoreBase::CreateInkColorSpace(const std::vector<std::string>& names,
                                                             const std::vector<CPDF_Color>& cmyk,
                                                             CPDF_ResourcesDict& resources) {
    const int n = static_cast<int>(names.size());
    if (n > 8)
        GLIB_THROW(TENG_Exception, 1227001,
                   "Internal Error: cannot create a deviceN color space with " << n << " separations.");
    if (n == 0) GLIB_THROW(TENG_Exception, 1227001, "Internal Error: no separations for an ink color space.");
    // The search goes by names alone, so a space already in these resources is returned whatever
    // colours were passed in cmyk.
    const GLOB_Object found = resources.FindColorSpaceByColorants(names);
    if (!found.IsNullHandle() && found.GetType() != GLOB_TypeNull) return CPDF_ColorSpace(found);
    resources.EnsureDict();
    GLOB_Doc doc = resources.GetObject().GetDoc();
    // The same inks make the same space on every page: while the document
    // shares what it copies, the space made for the first page serves the
    // others (a long document's trapped output then holds one, not one per
    // page).
    GLOB_SharedCopies* shared = GLOB_SharedCopies::Of(doc.GetImpl());
    // The key lists names and colours in order, because tints are matched to colorants by
    // position. One ink gives, for example, "TENG ink space", a newline, then "Cyan 1 0 0 0". It
    // stays empty and unused when the document shares nothing.
    std::string key;
    if (shared) {
        key = "TENG ink space";
        char number[32];
        for (int i = 0; i < n; ++i) {
            const auto k = static_cast<std::size_t>(i);
            key += '\n';
            key += names[k];
            for (int c = 0; c < cmyk[k].NumComponents(); ++c) {
                // Seventeen significant digits tell any two different doubles apart, so nearly
                // equal ink colours do not share a space. The longest result takes 25 characters
                // plus the terminator, which fits the buffer.
                std::snprintf(number, sizeof number, " %.17g", cmyk[k].GetComponent(c));
                key += number;
            }
        }
        const GLOB_Object made = shared->Made(key);
        if (!made.IsNullHandle()) {
            // A shared space still has to be entered in this page's own resources.
            resources.AddColorSpaceObject(made, "CS");
            return CPDF_ColorSpace(made);
        }
    }
    CPDF_ColorSpace space;
    if (n == 1) {
        space = CPDF_ColorSpace(CPDF_SeparationColorSpace(doc, names[0], CPDF_ColorSpace::DeviceCMYK(), cmyk[0], true));
    } else {
        space = CPDF_ColorSpace(CPDF_DeviceNColorSpace(doc, names, CPDF_ColorSpace::DeviceCMYK(), cmyk, true));
    }
    const GLOB_Object object = space.GetObject(&doc);
    resources.AddColorSpaceObject(object, "CS");
    if (shared) shared->KeepMade(key, object);
    return space;
}

// Appends to out without clearing it. Inks not in use are skipped, so a trap with none adds
// nothing.
void iTENG_ProcessorCoreBase::WriteFlatTrap(const CPDF_Path& trap, const GRPH_Point& offset,
                                            const TENG_ColourEntries& trapInks, CPDF_ResourcesDict& resources,
                                            TENG_ElementList& out) {
    std::vector<std::string> names;
    std::vector<CPDF_Color> cmyk;
    std::vector<double> tints;
    // The smaller count keeps the index inside both ink lists when trapInks is longer.
    const int n = std::min<int>(static_cast<int>(trapInks.size()), InkCount());
    for (int i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (trapInks[k].InUse()) {
            names.push_back(m_inkNames[k]);
            cmyk.push_back(m_inkCMYK[k]);
            tints.push_back(trapInks[k].tint);
        }
        // Tested for unused inks too, so a partial batch is still written when the last ink is not
        // in use. Ten used inks give one element with eight and one with two; exactly eight give a
        // single element, as the lists are then empty.
        if (names.size() == 8 || (i == n - 1 && !names.empty())) {
            const CPDF_ColorSpace space = CreateInkColorSpace(names, cmyk, resources);
            CPDF_GraphicsState gs = GetGraphicsState();
            gs.MakeUnique();
            gs.ResetClipPath();
            gs.AddClipPath(trap);
            gs.SetFillColorSpace(space);
            gs.SetFillColor(CPDF_Color(tints));
            // Without overprint, a later batch would knock out the inks painted by the one before.
            gs.SetFillOverprint(true);
            // The bounds are taken in object space, so the square follows the object's axes even
            // when it is rotated on the page. Bounds (2, 3) to (5, 7) give the matrix (3, 0, 0, 4,
            // 2, 3), which takes corner (1, 1) to (5, 7) before the object's matrix applies.
            const GRPH_Rect box = TENG_MappedBounds(trap, GetInverseMatrix());
            const GRPH_Matrix unit(box.x1 - box.x0, 0, 0, box.y1 - box.y0, box.x0, box.y0);
            gs.SetCTM(TENG_Shifted(unit.Multiply(GetMatrix()), offset));
            CPDF_Path square = TENG_RectPath(0, 0, 1, 1);
            out.push_back(CPDE_Element::MakePath(CPDF_Op_f, -1, square, gs, CPDF_MarksList(), resources));
            names.clear();
            cmyk.clear();
            tints.clear();
        }
    }
}

bool IsSupportedColorSpace(const CPDF_ColorSpace& space) {
    switch (space.GetType()) {
        case CPDF_CST_DeviceCMYK:
        case CPDF_CST_DeviceGray:
        case CPDF_CST_Separation:
        case CPDF_CST_DeviceN:
            return true;
        case CPDF_CST_Indexed: {
            const CPDF_ColorSpace base = space.GetBaseSpace();
            // Refusing an Indexed base first limits the recursion to one level.
            return base.GetType() != CPDF_CST_Indexed && IsSupportedColorSpace(base);
        }
        default:
            return false;
    }
}

bool UsesLzwDecode(const GLOB_Object& filter) {
    if (filter.IsNullHandle()) return false;
    const int t = filter.GetType();
    if (t == GLOB_TypeName) return filter.GetName() == "LZWDecode";
    if (t != GLOB_TypeArray) return false;
    // The name counts at any position, since a filter array is a chain of decoding steps.
    for (int i = 0; i < filter.Length(); ++i) {
        const GLOB_Object e = filter.GetAt(i);
        if (e.GetType() == GLOB_TypeName && e.GetName() == "LZWDecode") return true;
    }
    return false;
}

CPDF_Function TENG_FunctionOf(const GLOB_Object& obj) {
    if (obj.IsNullHandle()) return CPDF_Function();
    const int t = obj.GetType();
    if (t == GLOB_TypeDict || t == GLOB_TypeStream) return CPDF_Function(obj);
    return CPDF_Function();
}

// Indexed returns false here although IsSupportedColorSpace accepts it, so a caller needs to pass
// its base space. Only names are given: a DeviceGray value of 1 is white, while a Black tint of 1
// is full ink.
bool TENG_SpaceColorants(const CPDF_ColorSpace& space, std::vector<std::string>& names) {
    switch (space.GetType()) {
        case CPDF_CST_DeviceCMYK:
            names = {"Cyan", "Magenta", "Yellow", "Black"};
            return true;
        case CPDF_CST_DeviceGray:
            names = {"Black"};
            return true;
        case CPDF_CST_Separation:
        case CPDF_CST_DeviceN:
            names = space.GetColorants();
            return true;
        default:
            names.clear();
            return false;
    }
}

CPDF_Path TENG_RectPath(double x0, double y0, double x1, double y1) {
    CPDF_Path p;
    p.AddOperator(5, GRPH_Point(x0, y0));
    p.AddOperator(4, GRPH_Point(x1, y0));
    p.AddOperator(4, GRPH_Point(x1, y1));
    p.AddOperator(4, GRPH_Point(x0, y1));
    p.AddOperator(0);
    p.SetFillRule(1);
    return p;
}

// Mapping every point, rather than the corners of a ready-made box, keeps the result tight under
// rotation. The first point seeds the rectangle so that its default value cannot stretch it; a
// path without points returns that default.
GRPH_Rect TENG_MappedBounds(const CPDF_Path& path, const GRPH_Matrix& m) {
    GRPH_Rect r;
    bool first = true;
    for (int i = 0; i < path.GetPointCount(); ++i) {
        double x = path.GetPoint(i).x, y = path.GetPoint(i).y;
        m.TransformPoint(x, y);
        if (first) {
            r = GRPH_Rect(x, y, x, y);
            first = false;
        } else {
            r.IncludePoint(x, y);
        }
    }
    return r;
}

// The offset is added after scaling, in the units of the target space: with a = 2 and e = 10, an
// offset of 3 gives e = 13, not 16.
GRPH_Matrix TENG_Shifted(GRPH_Matrix m, const GRPH_Point& offset) {
    m.e += offset.x;
    m.f += offset.y;
    return m;
}
