#pragma once
// The nesting of marked-content marks in force for one painted element,
// outermost first, and the writing of the operators that bring a content
// stream from one nesting to another. A handle on a shared copy-on-write
// record; the marks inside share their own records.
#include <ostream>
#include <string>
#include <vector>

#include "CPDF/CPDF_Mark.h"
#include "TMPL/TMPL_RefCountPrivateBase.h"

class CPDF_ResourcesDict;
class GLOB_ObjectWriterBase;

struct iCPDF_MarksListCore {
    std::vector<CPDF_Mark> m_marks;
};

class CPDF_MarksList : public TMPL_RefCountPrivateBase<iCPDF_MarksListCore> {
public:
    class Iterator;

    explicit CPDF_MarksList(unsigned reserve = 0);

    unsigned Count() const { return static_cast<unsigned>(Read().m_marks.size()); }
    bool IsEmpty() const { return Read().m_marks.empty(); }
    const CPDF_Mark& At(unsigned index) const;
    CPDF_Mark& AtForWrite(unsigned index);

    void Append(const CPDF_Mark& mark);
    void RemoveLast();
    void Erase(unsigned index, unsigned count);
    void RemoveAtSwap(unsigned index);
    void PrependAll(const CPDF_MarksList& list);
    void AppendAll(const CPDF_MarksList& list);
    void Clear();

    // First index at or after `start` with that tag (or that mark); -1 when none.
    int FindByTag(const std::string& tag, int start = 0) const;
    int Find(const CPDF_Mark& mark, int start = 0) const;

    bool operator==(const CPDF_MarksList& other) const;
    bool operator!=(const CPDF_MarksList& other) const { return !(*this == other); }

    // This list is the target, `current` what the stream has open: closes
    // the open marks that the target does not share (EMC, innermost first);
    // `current` becomes the common prefix.
    void WriteEnd(GLOB_ObjectWriterBase& writer, CPDF_MarksList& current) const;
    // Closes what WriteEnd closes, then opens the target's remaining marks
    // (BMC or BDC, outermost first); `current` becomes the target.
    void WriteTransition(GLOB_ObjectWriterBase& writer, CPDF_ResourcesDict& resources, CPDF_MarksList& current) const;

    std::ostream& Dump(std::ostream& os) const;

private:
    unsigned CommonCount(const CPDF_MarksList& other) const;
};

// Walks the entries of a list; holds its own share of the list.
class CPDF_MarksList::Iterator {
public:
    explicit Iterator(const CPDF_MarksList& list) : m_list(list) {}
    bool More() const { return m_index < m_list.Count(); }
    // The current entry (sharing its record); then advances.
    CPDF_Mark Next() { return m_list.At(m_index++); }

private:
    CPDF_MarksList m_list;
    unsigned m_index = 0;
};

std::ostream& operator<<(std::ostream& os, const CPDF_MarksList& list);
