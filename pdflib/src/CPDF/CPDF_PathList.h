#pragma once
// The clip path list of a graphics state: the clipping paths in the order in
// which they were applied, each in default user space with its own fill rule;
// the clip region is the intersection of all of them. A handle on a shared
// copy-on-write record; the paths inside share their own cores.
#include <cstddef>
#include <ostream>
#include <vector>

#include "CPDF/CPDF_Path.h"
#include "GRPH/GRPH_Matrix.h"
#include "GRPH/GRPH_Rect.h"
#include "TMPL/TMPL_RefCountPrivateBase.h"

struct iCPDF_PathListCore {
    std::vector<CPDF_Path> m_paths;
};

class CPDF_PathList : public TMPL_RefCountPrivateBase<iCPDF_PathListCore> {
public:
    class Iterator;

    explicit CPDF_PathList(unsigned reserve = 0);

    unsigned Count() const { return static_cast<unsigned>(Read().m_paths.size()); }
    bool IsEmpty() const { return Read().m_paths.empty(); }
    const CPDF_Path& At(unsigned index) const;
    // Makes the record private first, so that the path can be replaced.
    CPDF_Path& AtForWrite(unsigned index);

    void Append(const CPDF_Path& path);
    void AppendAll(const CPDF_PathList& list);
    void RemoveLast();
    void Clear();
    void Transform(const GRPH_Matrix& m);

    // The bounds of the clip region: the first path's box intersected with
    // every path's box; all zero for an empty list.
    GRPH_Rect BoundingBox() const;
    // The box spanning all paths' boxes; all zero for an empty list.
    GRPH_Rect UnionBox() const;

    bool IsEqual(const CPDF_PathList& other, double tolerance) const;
    bool operator==(const CPDF_PathList& other) const;
    bool operator!=(const CPDF_PathList& other) const { return !(*this == other); }
    // This list has at least the other's paths and begins with them.
    bool StartsWith(const CPDF_PathList& other) const;
    // The leading paths both lists have in common.
    CPDF_PathList CommonPrefix(const CPDF_PathList& other) const;
    // This list's paths after those it has in common with the other.
    CPDF_PathList Remainder(const CPDF_PathList& other) const;

    std::ostream& Print(std::ostream& os) const;
    // The text form to the trace at level INFO.
    void Dump() const;

private:
    unsigned CommonCount(const CPDF_PathList& other) const;
};

// Walks the entries of a list; holds its own share of the list.
class CPDF_PathList::Iterator {
public:
    explicit Iterator(const CPDF_PathList& list) : m_list(list) {}
    bool More() const { return m_index < m_list.Count(); }
    // The current entry (sharing its record); then advances.
    CPDF_Path Next() { return m_list.At(m_index++); }

private:
    CPDF_PathList m_list;
    unsigned m_index = 0;
};

std::ostream& operator<<(std::ostream& os, const CPDF_PathList& list);
