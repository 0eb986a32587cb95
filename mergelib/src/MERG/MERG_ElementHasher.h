#pragma once
// Reduces a page element to a short list of hash values such that two
// elements the comparator finds equal share at least one value: coordinates
// are hashed by the cells of a grid eight position tolerances wide, and a
// coordinate whose tolerance interval spans a cell boundary is hashed in both
// cells (the list doubles), so that two coordinates within the tolerance of
// each other always meet in one cell.
#include <cstdint>
#include <string>
#include <vector>

#include "MERG/MERG_ComparatorSettings.h"

class CPDE_Element;
class CPDF_GraphicsState;

using MERG_HashList = std::vector<std::uint32_t>;

// The 256 mixing constants: distinct, below 2^31, bits 15 and 31 clear.
const std::uint32_t* MERG_HashTable();

void MERG_HashMixByte(std::uint32_t& h, unsigned byte);
void MERG_HashMixBytes(std::uint32_t& h, const std::string& bytes);
void MERG_HashMixInt(std::uint32_t& h, std::int32_t v);
void MERG_HashMixAll(MERG_HashList& list, std::int32_t v);
void MERG_HashMixByteAll(MERG_HashList& list, unsigned byte);
void MERG_HashMixBytesAll(MERG_HashList& list, const std::string& bytes);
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
    std::vector<std::string> m_colorants;
    MERG_ComparatorSettings m_settings;
    double m_cell;
};
