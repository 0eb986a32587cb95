#pragma once
// Reduces a page element to a short list of hash values such that two
// elements the comparator finds equal share at least one value: coordinates
// are hashed by the cells of a grid eight position tolerances wide, and a
// coordinate whose tolerance interval spans a cell boundary is hashed in both
// cells (the list doubles), so that two coordinates within the tolerance of
// each other always meet in one cell.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CPDF/CPDF_ColorantTint.h"
#include "CPDF/CPDF_GraphicsState.h"
#include "MERG/MERG_ComparatorSettings.h"

class CPDE_Element;

using MERG_HashList = std::vector<std::uint32_t>;

// The 256 mixing constants: distinct, below 2^31, bits 15 and 31 clear.
const std::uint32_t* MERG_HashTable();

void MERG_HashMixByte(std::uint32_t& h, unsigned byte);
void MERG_HashMixBytes(std::uint32_t& h, const std::string& bytes);
void MERG_HashMixInt(std::uint32_t& h, std::int32_t v);
void MERG_HashMixAll(MERG_HashList& list, std::int32_t v);
void MERG_HashMixByteAll(MERG_HashList& list, unsigned byte);
void MERG_HashMixBytesAll(MERG_HashList& list, const std::string& bytes);
// Mixes a coordinate's cell in a way that depends on the order of the cells
// and of their bytes: sums of table constants would give a point (x, y) the
// value of (y, x), and cells 258 and 513 the same value.
void MERG_HashMixCell(std::uint32_t& h, std::int32_t cell);
std::uint32_t MERG_HashBucket(std::uint32_t h, std::uint32_t n);
// A double made a 32-bit cell index by truncation toward zero; values beyond
// the 32-bit range give its ends and a NaN gives 0, so huge coordinates hash
// in a defined way.
std::int32_t MERG_TruncateToInt32(double v);
// Mixes the cell of v into every value; when [v - t, v + t] spans two cells
// of size c the list doubles, the copy taking the second cell.
void MERG_HashCoordinate(double v, double t, double c, MERG_HashList& list);

class MERG_ElementHasher {
public:
    MERG_ElementHasher(const std::vector<std::string>& colorants, const MERG_ComparatorSettings& settings);

    // Replaces the list by the element's hash values.
    void Hash(const CPDE_Element& element, MERG_HashList& list) const;

    void Visit(const CPDE_Element& element, MERG_HashList& list) const;
    void HashFormXObject(const CPDE_Element& element, MERG_HashList& list) const;
    void HashImage(const CPDE_Element& element, MERG_HashList& list) const;
    void HashMarkPoint(const CPDE_Element& element, MERG_HashList& list) const;
    void HashPath(const CPDE_Element& element, MERG_HashList& list) const;
    void HashPostScript(const CPDE_Element& element, MERG_HashList& list) const;
    void HashRaw(const CPDE_Element& element, MERG_HashList& list) const;
    void HashShading(const CPDE_Element& element, MERG_HashList& list) const;
    void HashTextObject(const CPDE_Element& element, MERG_HashList& list) const;
    void HashTextString(const CPDE_Element& element, MERG_HashList& list) const;
    void HashPoint(double x, double y, MERG_HashList& list) const;
    void HashColor(const CPDF_GraphicsState& state, bool stroke, MERG_HashList& list) const;

    double CellSize() const { return m_cell; }

private:
    // What a colour mixes into the hash values: the positions of the
    // colorants it paints, or its colour space family when its colorants
    // cannot be told. Kept for the last few device colours, since a page
    // paints few colours many times.
    struct ColorBytes {
        CPDF_GraphicsState state;  // its core only
        bool stroke = false;
        std::vector<unsigned> bytes;
    };
    static constexpr std::size_t kKeptColors = 8;
    std::vector<unsigned> ColorBytesOf(const CPDF_GraphicsState& state, bool stroke) const;

    std::vector<std::string> m_colorants;
    MERG_ComparatorSettings m_settings;
    double m_cell;
    // The painted colorants of the element being hashed, reused.
    mutable std::vector<CPDF_ColorantTint> m_tints;
    mutable std::vector<ColorBytes> m_colors;
    mutable std::size_t m_nextColor = 0;
    // Whether positions are mixed in (off past the first sub-elements of a
    // text object), and how many sub-elements of a text object are.
    static constexpr std::size_t kPositionedSubElements = 2;
    mutable bool m_positions = true;
};
