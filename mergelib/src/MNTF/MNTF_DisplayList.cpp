/*
 * Adds a record to the objects of a trap engine display list: element type, draw type and RGB
 * colour, packed into one 32-bit word. The words lie in a table indexed by object id, which copies
 * of a display list share, so a record set through one copy is seen by the others. Hit tests and
 * box queries ask the base class for object ids and then keep those whose recorded draw type is in
 * the caller's mask. Draw types come from marked content: the ids of a page's membership
 * properties are gathered first, and an object's marks are then compared with them.
 */
#include "MNTF/MNTF_DisplayList.h"

#include <algorithm>
#include <cmath>

#include "CPDF/CPDF_MarksList.h"
#include "CPDF/CPDF_Page.h"
#include "MNTF/MNTF_MergeLayers.h"

namespace {

constexpr std::uint32_t kEntryDrawTypeShift = 24;
constexpr std::uint32_t kEntryTypeShift = 28;
// Bits 28 to 31 hold the element type plus one, bits 24 to 27 the draw type and the low 24 bits
// the colour. This default reads back as element type -1, DrawNone and black.
constexpr std::uint32_t kDefaultEntryWord = static_cast<std::uint32_t>(DrawNone) << kEntryDrawTypeShift;

}  // namespace

std::uint32_t MNTF_UnitToByte(double c) {
    if (!(c > 0)) return 0;  // also NaN
    if (c > 1) c = 1;
    // Scaling by 256 and truncating gives equal steps: 0.5 becomes 128, while 1.0 gives 256 and is
    // held at 255. Bytes survive the way through MNTF_ByteToUnit and back: 128 / 255 * 256 is
    // about 128.5 and truncates to 128.
    const double scaled = std::trunc(c * 256.0);
    return scaled >= 255.0 ? 255u : static_cast<std::uint32_t>(scaled);
}

// The mask lets callers pass a shifted word without clearing the higher bits first.
double MNTF_ByteToUnit(std::uint32_t byte) { return static_cast<double>(byte & 0xFFu) * (1.0 / 255.0); }

MNTF_ObjectEntry::MNTF_ObjectEntry() : m_word(kDefaultEntryWord) {}

MNTF_ObjectEntry::MNTF_ObjectEntry(int elementType, int drawType, const CPDF_Color& rgb) : m_word(0) {
    SetElementType(elementType);
    SetDrawType(drawType);
    SetColor(rgb);
}

MNTF_ObjectEntry MNTF_ObjectEntry::FromWord(std::uint32_t word) {
    MNTF_ObjectEntry e;
    e.m_word = word;
    return e;
}

int MNTF_ObjectEntry::GetElementType() const { return static_cast<int>(m_word >> kEntryTypeShift) - 1; }

void MNTF_ObjectEntry::SetElementType(int elementType) {
    // Stored plus one so that -1 fits as 0. Types -1 to 14 keep their value; 15 would wrap to 0
    // and read back as -1.
    const auto stored = static_cast<std::uint32_t>(elementType + 1) & 0xFu;
    m_word = (m_word & 0x0FFFFFFFu) | (stored << kEntryTypeShift);
}

int MNTF_ObjectEntry::GetDrawType() const { return static_cast<int>((m_word >> kEntryDrawTypeShift) & 0xFu); }

void MNTF_ObjectEntry::SetDrawType(int drawType) {
    const auto stored = static_cast<std::uint32_t>(drawType) & 0xFu;
    m_word = (m_word & ~(0xFu << kEntryDrawTypeShift)) | (stored << kEntryDrawTypeShift);
}

CPDF_Color MNTF_ObjectEntry::GetColorArray() const {
    const double rgb[3] = {MNTF_ByteToUnit(m_word >> 16), MNTF_ByteToUnit(m_word >> 8), MNTF_ByteToUnit(m_word)};
    return CPDF_Color(rgb);
}

void MNTF_ObjectEntry::SetColor(const CPDF_Color& rgb) {
    // Components the colour lacks stay 0 and those after the third are ignored. The top byte with
    // both types is left as it was.
    std::uint32_t bytes[3] = {0, 0, 0};
    for (int i = 0; i < 3 && i < rgb.NumComponents(); ++i) bytes[i] = MNTF_UnitToByte(rgb.GetComponent(i));
    m_word = (m_word & 0xFF000000u) | (bytes[0] << 16) | (bytes[1] << 8) | bytes[2];
}

// ---------------------------------------------------------------------------

MNTF_ObjectEntry MNTF_EntryTable::Get(std::int32_t id) const {
    // An id without a record reads as the default entry, so callers cannot tell it from one stored
    // with default values.
    if (id < 0) return MNTF_ObjectEntry();
    const auto index = static_cast<std::size_t>(id);
    if (index < m_dense.size()) return MNTF_ObjectEntry::FromWord(m_dense[index]);
    auto it = m_sparse.find(id);
    return it == m_sparse.end() ? MNTF_ObjectEntry() : MNTF_ObjectEntry::FromWord(it->second);
}

void MNTF_EntryTable::Set(std::int32_t id, const MNTF_ObjectEntry& entry) {
    if (id < 0) return;
    const auto index = static_cast<std::size_t>(id);
    if (index < m_dense.size()) {
        m_dense[index] = entry.Word();
        return;
    }
    auto it = m_sparse.find(id);
    if (it != m_sparse.end()) {
        it->second = entry.Word();
        return;
    }
    // Counts ids that were in neither part. The dense run may grow to kDenseSlack plus twice this
    // count, which keeps its size in proportion to the records: at a count of 10, id kDenseSlack +
    // 19 extends the run and kDenseSlack + 20 goes to the sparse part.
    ++m_stored;
    if (index >= kDenseSlack + 2 * m_stored) {
        m_sparse.emplace(id, entry.Word());
        return;
    }
    // Ids in the gap get the default word and so still read as unset.
    m_dense.resize(index + 1, kDefaultEntryWord);
    m_dense[index] = entry.Word();
    // Records that the dense run now covers leave the sparse part.
    while (!m_sparse.empty() && static_cast<std::size_t>(m_sparse.begin()->first) < m_dense.size()) {
        // Get looks in the dense run first, so a record left in the sparse part would be hidden by
        // the default word written over its id. The keys are in ascending order, so the loop can
        // stop at the first one beyond the run.
        m_dense[static_cast<std::size_t>(m_sparse.begin()->first)] = m_sparse.begin()->second;
        m_sparse.erase(m_sparse.begin());
    }
}

std::int64_t MNTF_EntryTable::Size() const {
    std::int64_t size = static_cast<std::int64_t>(m_dense.size());
    // One past the highest id held, gaps included; this is not the number of records.
    if (!m_sparse.empty()) size = std::max<std::int64_t>(size, std::int64_t{m_sparse.rbegin()->first} + 1);
    return size;
}

// Compares what the tables read as, not how they store it: the same records set in another order
// may be split differently between the two parts, and a stored default equals a missing record.
bool MNTF_EntryTable::operator==(const MNTF_EntryTable& other) const {
    // Every id either side holds reads the same from both.
    auto agrees = [](const MNTF_EntryTable& a, const MNTF_EntryTable& b) {
        for (std::size_t i = 0; i < a.m_dense.size(); ++i)
            if (b.Get(static_cast<std::int32_t>(i)).Word() != a.m_dense[i]) return false;
        for (const auto& [id, word] : a.m_sparse)
            if (b.Get(id).Word() != word) return false;
        return true;
    };
    // Both directions are needed, as each pass visits just the ids held by its first table.
    return agrees(*this, other) && agrees(other, *this);
}

// ---------------------------------------------------------------------------

MNTF_DisplayList::MNTF_DisplayList() = default;

MNTF_DisplayList::MNTF_DisplayList(const double pageBox[4], const GLOB_Object& trapSettings)
    : MNTF_DisplayList(pageBox, trapSettings, 1, 30.0) {}

MNTF_DisplayList::MNTF_DisplayList(const double pageBox[4], const GLOB_Object& trapSettings, int mode, double limit)
    : TENG_DisplayList(pageBox, trapSettings, mode, limit), m_entries(std::make_shared<MNTF_EntryTable>()) {}

// The copy points to the same record table; GetEntryTable is the way to an independent one.
MNTF_DisplayList::MNTF_DisplayList(const MNTF_DisplayList& other) = default;

MNTF_DisplayList& MNTF_DisplayList::operator=(const MNTF_DisplayList& other) {
    if (this == &other) return *this;
    TENG_DisplayList::operator=(other);
    m_entries = other.m_entries;
    return *this;
}

MNTF_DisplayList::~MNTF_DisplayList() = default;

bool MNTF_DisplayList::IsEmpty() const { return TENG_DisplayList::IsEmpty() || !m_entries; }

MNTF_ObjectEntry MNTF_DisplayList::GetEntry(std::int32_t id) const {
    return m_entries ? m_entries->Get(id) : MNTF_ObjectEntry();
}

void MNTF_DisplayList::SetEntry(std::int32_t id, const MNTF_ObjectEntry& entry) {
    // A list made by the default constructor gets its table here. Copies taken before that do not
    // share it.
    if (!m_entries) m_entries = std::make_shared<MNTF_EntryTable>();
    m_entries->Set(id, entry);
}

void MNTF_DisplayList::FilterByDrawType(std::int32_t drawTypeMask, std::vector<int>& hits) const {
    const auto mask = static_cast<std::uint32_t>(drawTypeMask);
    std::vector<int> kept;
    kept.reserve(hits.size());
    for (int id : hits) {
        const int d = GetEntry(id).GetDrawType();
        // Bit d of the mask admits draw type d: mask 5 keeps types 0 and 2. Objects without a
        // record count as DrawNone, and the order of the hits is kept.
        if ((mask >> d) & 1u) kept.push_back(id);
    }
    hits.swap(kept);
}

bool MNTF_DisplayList::HitTest(const GRPH_Point& position, std::int32_t drawTypeMask, std::vector<int>& hits) const {
    hits.clear();
    HitTestObjects(position, hits);
    FilterByDrawType(drawTypeMask, hits);
    return !hits.empty();
}

bool MNTF_DisplayList::ObjectsInBox(const GRPH_Rect& box, std::int32_t drawTypeMask, std::vector<int>& hits) const {
    hits.clear();
    TENG_DisplayList::ObjectsInBox(box, hits);
    FilterByDrawType(drawTypeMask, hits);
    return !hits.empty();
}

void MNTF_DisplayList::GetEntryTable(MNTF_EntryTablePtr& out) const {
    // Hands out a snapshot that later SetEntry calls do not change, or null when there is no
    // table.
    out = m_entries ? std::make_shared<MNTF_EntryTable>(*m_entries) : nullptr;
}

void MNTF_DisplayList::SetEntryTable(const MNTF_EntryTablePtr& table) {
    // Copied into the shared table, so that every copy of this list (the
    // caller's and an operation's) sees the records put back.
    if (!m_entries) m_entries = std::make_shared<MNTF_EntryTable>();
    // Handing back the table in use changes nothing. A null table clears the records for every
    // list that shares them.
    if (table.get() == m_entries.get()) return;
    *m_entries = table ? *table : MNTF_EntryTable();
}

MNTF_MembershipIds MNTF_PageMembershipIds(const MNTF_MergeLayers& layers, const CPDF_Page& page, bool isTrap) {
    MNTF_MembershipIds ids{};
    const std::vector<CPDF_Mark> marks = layers.FindMembershipMarks(page, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, isTrap);
    for (int d = 0; d < 10; ++d) {
        const GLOB_Object props = marks[static_cast<std::size_t>(d)].GetProperties();
        // Properties written directly have no object id to compare, so their place keeps the
        // initial id, which the lookup below takes as absent when its number is 0.
        if (props.GetType() != 0 && props.IsIndirect()) ids[static_cast<std::size_t>(d)] = props.GetObjectID();
    }
    return ids;
}

// The first mark whose properties match a membership decides, and lower draw types are tried
// first. Both object number and generation must agree; without a match the object is DrawNone.
int MNTF_DrawTypeFromMarks(const MNTF_MembershipIds& ids, const CPDF_MarksList& marks) {
    for (unsigned m = 0; m < marks.Count(); ++m) {
        const GLOB_Object props = marks.At(m).GetProperties();
        if (props.GetType() == 0 || !props.IsIndirect()) continue;
        const GLOB_ObjectID id = props.GetObjectID();
        for (int d = 0; d < 10; ++d) {
            const GLOB_ObjectID& want = ids[static_cast<std::size_t>(d)];
            if (want.GetNumber() != 0 && want.GetNumber() == id.GetNumber() &&
                want.GetGeneration() == id.GetGeneration())
                return d;
        }
    }
    return DrawNone;
}
