#pragma once
// The trap engine's display list of one merged page, with one small record
// per engine object: what kind of element the object is, on which merge
// membership it lies (its draw type) and one colour that stands for it.
// Clicks and rectangles hit-test the engine and keep the objects whose draw
// types the caller asks for; the change-layer operation rewrites draw types;
// the merge plug-in keeps copies of the record table for undo.
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "CPDF/CPDF_Color.h"
#include "GLOB/GLOB_ObjectID.h"
#include "GRPH/GRPH_Point.h"
#include "GRPH/GRPH_Rect.h"
#include "TENG/TENG_DisplayList.h"

// A colour component 0-1 as stored in a record: min(255, trunc(c * 256)).
std::uint32_t MNTF_UnitToByte(double component);
// A stored colour byte as a component: b / 255.
double MNTF_ByteToUnit(std::uint32_t byte);

// One 32-bit word: element type + 1 (bits 28-31, 0 for none), draw type
// (bits 24-27), red, green and blue bytes.
class MNTF_ObjectEntry {
public:
    // Element type -1, draw type 11 (none), black.
    MNTF_ObjectEntry();
    MNTF_ObjectEntry(int elementType, int drawType, const CPDF_Color& rgb);
    static MNTF_ObjectEntry FromWord(std::uint32_t word);

    int GetElementType() const;
    void SetElementType(int elementType);
    int GetDrawType() const;
    void SetDrawType(int drawType);
    // Red, green and blue as a three-component colour.
    CPDF_Color GetColorArray() const;
    // Takes the first three components; keeps the element and draw types.
    void SetColor(const CPDF_Color& rgb);
    void Clear() { m_word = 0; }

    std::uint32_t Word() const { return m_word; }
    bool operator==(const MNTF_ObjectEntry& other) const { return m_word == other.m_word; }
    bool operator!=(const MNTF_ObjectEntry& other) const { return m_word != other.m_word; }

private:
    std::uint32_t m_word;
};

// The records of a display list by engine object id. Ids come from marks in
// the page content, so the table never grows with the size of an id: ids
// close to the count of records held are kept in a dense run indexed
// directly, any other id in a small ordered map. Its memory follows the
// number of objects stored, not the largest id.
class MNTF_EntryTable {
public:
    // Past this many records beyond twice the records held, an id goes to
    // the sparse part instead of extending the dense run.
    static constexpr std::size_t kDenseSlack = 65536;

    MNTF_ObjectEntry Get(std::int32_t id) const;
    // A negative id is not stored.
    void Set(std::int32_t id, const MNTF_ObjectEntry& entry);
    // One more than the largest id stored (0 when empty).
    std::int64_t Size() const;
    std::size_t DenseSize() const { return m_dense.size(); }
    std::size_t SparseSize() const { return m_sparse.size(); }
    bool operator==(const MNTF_EntryTable& other) const;

private:
    std::deque<std::uint32_t> m_dense;
    std::map<std::int32_t, std::uint32_t> m_sparse;
    std::size_t m_stored = 0;
};

using MNTF_EntryTablePtr = std::shared_ptr<MNTF_EntryTable>;

class MNTF_DisplayList : public TENG_DisplayList {
public:
    // An empty list without a record table.
    MNTF_DisplayList();
    // Engine mode 1 with a time limit of 30 seconds.
    MNTF_DisplayList(const double pageBox[4], const GLOB_Object& trapSettings);
    MNTF_DisplayList(const double pageBox[4], const GLOB_Object& trapSettings, int mode, double limit);
    // Copies share the engine core and the record table.
    MNTF_DisplayList(const MNTF_DisplayList& other);
    MNTF_DisplayList& operator=(const MNTF_DisplayList& other);
    ~MNTF_DisplayList() override;

    bool IsEmpty() const override;

    // The default record for an id the table does not hold.
    MNTF_ObjectEntry GetEntry(std::int32_t id) const;
    void SetEntry(std::int32_t id, const MNTF_ObjectEntry& entry);

    // The objects under a point, or inside a box, whose draw type d has bit
    // (1 << d) set in the mask, in the engine's order; true when any remain.
    bool HitTest(const GRPH_Point& position, std::int32_t drawTypeMask, std::vector<int>& hits) const;
    bool ObjectsInBox(const GRPH_Rect& box, std::int32_t drawTypeMask, std::vector<int>& hits) const;
    using TENG_DisplayList::ObjectsInBox;
    // Keeps the hits whose draw type the mask allows, in order.
    void FilterByDrawType(std::int32_t drawTypeMask, std::vector<int>& hits) const;

    // A new table holding a copy of every record (null without a table).
    void GetEntryTable(MNTF_EntryTablePtr& out) const;
    // The records become a copy of the given table's, for this list and
    // every copy sharing its table.
    void SetEntryTable(const MNTF_EntryTablePtr& table);

private:
    MNTF_EntryTablePtr m_entries;
};

class CPDF_MarksList;
class CPDF_Page;
class MNTF_MergeLayers;

// For each draw type 0-9 the object id of the page's property-list entry
// that stands for that membership kind ((0, 0) when the page has none).
using MNTF_MembershipIds = std::array<GLOB_ObjectID, 10>;
MNTF_MembershipIds MNTF_PageMembershipIds(const MNTF_MergeLayers& layers, const CPDF_Page& page, bool isTrap);
// The draw type of the first mark whose properties are an indirect object
// named in the ids; 11 (none) when no mark is.
int MNTF_DrawTypeFromMarks(const MNTF_MembershipIds& ids, const CPDF_MarksList& marks);
