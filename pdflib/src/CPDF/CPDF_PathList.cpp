/*
 * Keeps an ordered list of paths in a record that copies of the handle share until one of them
 * changes it. Queries go through Read() and changes through Write(), which detaches this handle
 * first. The prefix operations all rest on CommonCount, which finds where two lists first differ.
 * Order matters in the comparisons, even though the boxes don't depend on it.
 */
#include "CPDF/CPDF_PathList.h"

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "GRPH/iGRPH_PathCore.h"

CPDF_PathList::CPDF_PathList(unsigned reserve) {
    if (reserve > 0) Write().m_paths.reserve(reserve);
}

const CPDF_Path& CPDF_PathList::At(unsigned index) const {
    // The index is unsigned, so a negative value passed by a caller arrives as a huge one and
    // fails here too. The returned reference points into the record's vector, so use it before the
    // list is next changed.
    if (index >= Count()) GLIB_FATAL("CPDF_PathList index " << index << " out of range (count " << Count() << ")");
    return Read().m_paths[index];
}

CPDF_Path& CPDF_PathList::AtForWrite(unsigned index) {
    if (index >= Count()) GLIB_FATAL("CPDF_PathList index " << index << " out of range (count " << Count() << ")");
    // Finish with this reference before copying the handle: a copy made in between shares the
    // record, and a write through the reference would then show in both lists.
    return Write().m_paths[index];
}

void CPDF_PathList::Append(const CPDF_Path& path) { Write().m_paths.push_back(path); }

void CPDF_PathList::AppendAll(const CPDF_PathList& list) {
    // Copy the other list first: it may be this very list.
    std::vector<CPDF_Path> paths = list.Read().m_paths;
    std::vector<CPDF_Path>& mine = Write().m_paths;
    mine.insert(mine.end(), paths.begin(), paths.end());
}

void CPDF_PathList::RemoveLast() {
    // pop_back on an empty vector is undefined, and returning here also avoids detaching a shared
    // record for nothing.
    if (IsEmpty()) return;
    Write().m_paths.pop_back();
}

void CPDF_PathList::Clear() { Write().m_paths.clear(); }

void CPDF_PathList::Transform(const GRPH_Matrix& m) {
    for (CPDF_Path& p : Write().m_paths) p.Transform(m);
}

GRPH_Rect CPDF_PathList::BoundingBox() const {
    const std::vector<CPDF_Path>& paths = Read().m_paths;
    if (paths.empty()) return GRPH_Rect();
    GRPH_Rect box = paths.front().BoundingBox();
    // Boxes 0 0 10 10 and 5 5 20 20 leave 5 5 10 10.
    for (const CPDF_Path& p : paths) box.Intersect(p.BoundingBox());
    return box;
}

GRPH_Rect CPDF_PathList::UnionBox() const {
    const std::vector<CPDF_Path>& paths = Read().m_paths;
    if (paths.empty()) return GRPH_Rect();
    // Starting from an all-zero rectangle instead would pull the origin into the union.
    GRPH_Rect box = paths.front().BoundingBox();
    for (const CPDF_Path& p : paths) {
        GRPH_Rect b = p.BoundingBox();
        box.IncludePoint(b.x0, b.y0);
        box.IncludePoint(b.x1, b.y1);
    }
    return box;
}

bool CPDF_PathList::IsEqual(const CPDF_PathList& other, double tolerance) const {
    if (SharesRecordWith(other)) return true;
    const std::vector<CPDF_Path>& a = Read().m_paths;
    const std::vector<CPDF_Path>& b = other.Read().m_paths;
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!a[i].GetCore().IsEqual(b[i].GetCore(), tolerance)) return false;
    return true;
}

bool CPDF_PathList::operator==(const CPDF_PathList& other) const { return IsEqual(other, GRPH_Tolerance); }

// Counts equal leading paths and stops at the first difference: lists of 3 and 5 paths that first
// differ at index 2 give 2. The result never exceeds either list's length, which Remainder needs
// for its unsigned subtraction.
unsigned CPDF_PathList::CommonCount(const CPDF_PathList& other) const {
    const std::vector<CPDF_Path>& a = Read().m_paths;
    const std::vector<CPDF_Path>& b = other.Read().m_paths;
    std::size_t n = a.size() < b.size() ? a.size() : b.size();
    std::size_t i = 0;
    while (i < n && a[i] == b[i]) ++i;
    return static_cast<unsigned>(i);
}

bool CPDF_PathList::StartsWith(const CPDF_PathList& other) const {
    // An empty other list is a prefix of any list, since both counts are then 0.
    return Count() >= other.Count() && CommonCount(other) == other.Count();
}

CPDF_PathList CPDF_PathList::CommonPrefix(const CPDF_PathList& other) const {
    unsigned n = CommonCount(other);
    CPDF_PathList result(n);
    for (unsigned i = 0; i < n; ++i) result.Append(At(i));
    return result;
}

CPDF_PathList CPDF_PathList::Remainder(const CPDF_PathList& other) const {
    unsigned n = CommonCount(other);
    CPDF_PathList result(Count() - n);
    // With 5 paths here and 2 in common, this copies indices 2, 3 and 4.
    for (unsigned i = n; i < Count(); ++i) result.Append(At(i));
    return result;
}

std::ostream& CPDF_PathList::Print(std::ostream& os) const {
    os << "\n";
    unsigned n = Count();
    for (unsigned i = 0; i < n; ++i) {
        os << "Path[" << i + 1 << " of " << n << "]:\n";
        At(i).Dump(os);
    }
    return os;
}

void CPDF_PathList::Dump() const {
    GLIB_OStringStream os;
    Print(os);
    GLIB_Trace(GLIB_TRACE_INFO, os.str().c_str(), __FILE__, __LINE__);
}

std::ostream& operator<<(std::ostream& os, const CPDF_PathList& list) { return list.Print(os); }
