/*
 * Holds the nesting of marks and writes the EMC, BMC and BDC operators that take a content stream
 * from one nesting to another. Reading goes through Read() and changing through Write(), so a
 * change stays with the handle that makes it. In the two writing methods this list is the target
 * and `current` records what the stream has open; the caller must carry the same `current` from
 * call to call, or the operators will not balance.
 */
#include "CPDF/CPDF_MarksList.h"

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_ObjectWriterBase.h"

CPDF_MarksList::CPDF_MarksList(unsigned reserve) {
    if (reserve > 0) Write().m_marks.reserve(reserve);
}

const CPDF_Mark& CPDF_MarksList::At(unsigned index) const {
    if (index >= Count()) GLIB_FATAL("CPDF_MarksList index " << index << " out of range (count " << Count() << ")");
    return Read().m_marks[index];
}

// The reference points into this handle's record: use it before the list is copied or changed,
// since a later copy would share the record and a change may move the marks.
CPDF_Mark& CPDF_MarksList::AtForWrite(unsigned index) {
    if (index >= Count()) GLIB_FATAL("CPDF_MarksList index " << index << " out of range (count " << Count() << ")");
    return Write().m_marks[index];
}

void CPDF_MarksList::Append(const CPDF_Mark& mark) { Write().m_marks.push_back(mark); }

void CPDF_MarksList::RemoveLast() {
    if (IsEmpty()) GLIB_FATAL("CPDF_MarksList::RemoveLast on an empty list");
    Write().m_marks.pop_back();
}

void CPDF_MarksList::Erase(unsigned index, unsigned count) {
    // The sum is formed in 64 bits so that it cannot wrap: index 1 with count 4294967295 is
    // refused instead of coming out as 0.
    if (static_cast<unsigned long long>(index) + count > Count())
        GLIB_FATAL("CPDF_MarksList::Erase of " << count << " marks from " << index << " beyond the count " << Count());
    std::vector<CPDF_Mark>& m = Write().m_marks;
    m.erase(m.begin() + index, m.begin() + index + count);
}

void CPDF_MarksList::RemoveAtSwap(unsigned index) {
    if (index >= Count()) GLIB_FATAL("CPDF_MarksList index " << index << " out of range (count " << Count() << ")");
    std::vector<CPDF_Mark>& m = Write().m_marks;
    // The last mark fills the gap, so the order is not kept: removing index 1 from A B C D leaves
    // A D C.
    if (index + 1 != m.size()) m[index] = m.back();
    m.pop_back();
}

void CPDF_MarksList::PrependAll(const CPDF_MarksList& list) {
    if (list.IsEmpty()) return;
    // Copied before the insertion because `list` may be this very list, and a vector must not
    // insert a range of its own elements.
    std::vector<CPDF_Mark> marks = list.Read().m_marks;
    std::vector<CPDF_Mark>& m = Write().m_marks;
    m.insert(m.begin(), marks.begin(), marks.end());
}

void CPDF_MarksList::AppendAll(const CPDF_MarksList& list) {
    if (list.IsEmpty()) return;
    std::vector<CPDF_Mark> marks = list.Read().m_marks;
    std::vector<CPDF_Mark>& m = Write().m_marks;
    m.insert(m.end(), marks.begin(), marks.end());
}

void CPDF_MarksList::Clear() { Write().m_marks.clear(); }

// A negative start counts as 0; a start past the end finds nothing.
int CPDF_MarksList::FindByTag(const std::string& tag, int start) const {
    const std::vector<CPDF_Mark>& m = Read().m_marks;
    for (std::size_t i = start < 0 ? 0 : static_cast<std::size_t>(start); i < m.size(); ++i)
        if (m[i].Tag() == tag) return static_cast<int>(i);
    return -1;
}

int CPDF_MarksList::Find(const CPDF_Mark& mark, int start) const {
    const std::vector<CPDF_Mark>& m = Read().m_marks;
    for (std::size_t i = start < 0 ? 0 : static_cast<std::size_t>(start); i < m.size(); ++i)
        if (m[i] == mark) return static_cast<int>(i);
    return -1;
}

bool CPDF_MarksList::operator==(const CPDF_MarksList& other) const {
    // Handles on one record are equal without comparing property lists.
    if (SharesRecordWith(other)) return true;
    return Read().m_marks == other.Read().m_marks;
}

// Counts equal marks from the outermost inwards and stops at the first difference: A B C against A
// X C gives 1, since C lies inside different marks.
unsigned CPDF_MarksList::CommonCount(const CPDF_MarksList& other) const {
    const std::vector<CPDF_Mark>& a = Read().m_marks;
    const std::vector<CPDF_Mark>& b = other.Read().m_marks;
    std::size_t n = a.size() < b.size() ? a.size() : b.size();
    std::size_t i = 0;
    while (i < n && a[i] == b[i]) ++i;
    return static_cast<unsigned>(i);
}

void CPDF_MarksList::WriteEnd(GLOB_ObjectWriterBase& writer, CPDF_MarksList& current) const {
    if (*this == current) return;
    unsigned common = CommonCount(current);
    while (current.Count() > common) {
        writer.WriteOperator("EMC");
        // Shortened after each EMC, so `current` keeps matching what has been written.
        current.RemoveLast();
    }
}

void CPDF_MarksList::WriteTransition(GLOB_ObjectWriterBase& writer, CPDF_ResourcesDict& resources,
                                     CPDF_MarksList& current) const {
    if (*this == current) return;
    unsigned common = CommonCount(current);
    // With A B C open and A D as the target, this writes two EMC, and the next loop opens D.
    for (unsigned i = current.Count(); i > common; --i) writer.WriteOperator("EMC");
    for (unsigned i = common; i < Count(); ++i)
        writer.WriteOperator(At(i).WriteOperands(writer, resources) ? "BDC" : "BMC");
    current = *this;
}

std::ostream& CPDF_MarksList::Dump(std::ostream& os) const {
    os << "\n***** Marks List *****\n";
    unsigned n = Count();
    for (unsigned i = 0; i < n; ++i) {
        os << "Mark[" << i + 1 << " of " << n << "]:\n";
        At(i).Dump(os) << "\n";
    }
    return os;
}

std::ostream& operator<<(std::ostream& os, const CPDF_MarksList& list) { return list.Dump(os); }
