/*
 * Keeps operands in a reference-counted core that several stack handles can share, and folds the
 * operands above a mark into one array or dictionary. Changing operations go through MakeUnique,
 * or swap in a new core in Reset, so a change made through one handle is not seen through another.
 * The back of the vector is the top of the stack. The document held in the core is the one in
 * which arrays and dictionaries are built.
 */
#include "GLOB/GLOB_OperandStack.h"

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_ObjectFactory.h"

iGLOB_OperandStackCore::iGLOB_OperandStackCore() : m_doc(GLOB_ObjectFactory::GetScratchDoc()) {
    m_operands.reserve(32);
}

// The count is not copied, because no handle holds the new core yet; MakeUnique sets it to 1.
iGLOB_OperandStackCore::iGLOB_OperandStackCore(const iGLOB_OperandStackCore& other)
    : m_growth(other.m_growth), m_operands(other.m_operands), m_doc(other.m_doc), m_refCount(0) {}

// Counts the operands above the nearest mark, leaving out the mark itself. Without a mark the
// result equals the size of the stack, which is how the build methods notice a missing opening:
// mark 1 2 gives 2 of 3, but 1 2 gives 2 of 2.
int iGLOB_OperandStackCore::CountToMark() const {
    int n = 0;
    for (auto it = m_operands.rbegin(); it != m_operands.rend(); ++it, ++n)
        if (it->GetKind() == GLOB_Operand::KindMark) return n;
    return n;
}

void iGLOB_OperandStackCore::Dump(std::ostream& os) const {
    int index = 0;
    // Index 0 is the top here, the reverse of operator[], where 0 is the bottom.
    for (auto it = m_operands.rbegin(); it != m_operands.rend(); ++it, ++index) {
        os << "  [" << index << "]: ";
        it->Dump(os);
        os << "\n";
    }
}

void iGLOB_OperandStackCore::Trace() const {
    int index = 0;
    for (auto it = m_operands.rbegin(); it != m_operands.rend(); ++it, ++index) {
        GLIB_OStringStream os;
        os << "  [" << index << "]: ";
        it->Dump(os);
        GLIB_Trace(GLIB_TRACE_INFO, os.str().c_str(), __FILE__, __LINE__);
    }
}

GLOB_OperandStack::GLOB_OperandStack() : m_core(new iGLOB_OperandStackCore) { m_core->m_refCount = 1; }

GLOB_OperandStack::GLOB_OperandStack(const GLOB_Doc& doc) : m_core(new iGLOB_OperandStackCore) {
    m_core->m_refCount = 1;
    // A document handle without an implementation is ignored, which leaves the scratch document in
    // place.
    if (doc.GetImpl()) m_core->m_doc = doc;
}

GLOB_OperandStack::GLOB_OperandStack(const GLOB_OperandStack& other) : m_core(other.m_core) { ++m_core->m_refCount; }

GLOB_OperandStack& GLOB_OperandStack::operator=(const GLOB_OperandStack& other) {
    if (m_core == other.m_core) return *this;
    ++other.m_core->m_refCount;
    ReleaseCore(m_core);
    m_core = other.m_core;
    return *this;
}

GLOB_OperandStack::~GLOB_OperandStack() { ReleaseCore(m_core); }

// The count is a plain integer, so handles sharing a core need outside locking if several threads
// use them.
void GLOB_OperandStack::ReleaseCore(iGLOB_OperandStackCore* core) {
    if (--core->m_refCount == 0) delete core;
}

// Must run before any write to the operands. A sole holder keeps its core, so a run of pushes
// copies nothing. The copy is finished before the old core is let go, so a failed allocation
// leaves the handle as it was.
void GLOB_OperandStack::MakeUnique() {
    if (m_core->m_refCount == 1) return;
    auto* copy = new iGLOB_OperandStackCore(*m_core);
    copy->m_refCount = 1;
    ReleaseCore(m_core);
    m_core = copy;
}

void GLOB_OperandStack::Push(const GLOB_Operand& operand) {
    MakeUnique();
    auto& v = m_core->m_operands;
    if (v.size() == v.capacity()) v.reserve(v.size() + static_cast<size_t>(m_core->m_growth));
    v.push_back(operand);
}

void GLOB_OperandStack::Pop(int n) {
    MakeUnique();
    auto& v = m_core->m_operands;
    // A negative n removes nothing, and 5 on a stack of 3 removes 3, so the subtraction below
    // cannot wrap.
    size_t k = n < 0 ? 0 : std::min(static_cast<size_t>(n), v.size());
    v.resize(v.size() - k);
}

void GLOB_OperandStack::Append(const GLOB_OperandStack& other) {
    if (other.GetCount() == 0) return;
    // The copy lets a stack be appended to itself: pushing while looping over the same vector
    // would invalidate the loop's iterators.
    std::vector<GLOB_Operand> copy = other.m_core->m_operands;
    MakeUnique();
    for (const auto& o : copy) m_core->m_operands.push_back(o);
}

void GLOB_OperandStack::Clear() {
    MakeUnique();
    m_core->m_operands.clear();
}

// Unlike Clear, this does not copy shared operands merely to drop them: it takes an empty core and
// carries the document over. A sole holder keeps its core, and with it the vector's capacity.
void GLOB_OperandStack::Reset() {
    if (m_core->m_refCount == 1) {
        m_core->m_operands.clear();
        return;
    }
    auto* fresh = new iGLOB_OperandStackCore;
    fresh->m_refCount = 1;
    fresh->m_doc = m_core->m_doc;
    ReleaseCore(m_core);
    m_core = fresh;
}

bool GLOB_OperandStack::IsEqual(const GLOB_OperandStack& other) const {
    if (GetCount() != other.GetCount()) return false;
    for (int i = 0; i < GetCount(); ++i)
        if (!(*this)[i].IsEqual(other[i])) return false;
    return true;
}

// Replaces the nearest mark and the n operands above it by one array, in the order they were
// pushed. For mark 1 2, n is 2 and first is 1. A missing mark throws before the stack is touched.
void GLOB_OperandStack::BuildArray(bool indirect) {
    int n = CountToMark();
    if (n == GetCount()) GLIB_THROW(GLIB_Exception, 1151001, "Array is missing opening [");
    MakeUnique();
    GLOB_Doc& doc = m_core->m_doc;
    GLOB_Object array = doc.NewArray(n, indirect);
    GLOB_Impl* impl = array.GetImpl();
    size_t first = m_core->m_operands.size() - static_cast<size_t>(n);
    for (int i = 0; i < n; ++i) {
        GLOB_Object o = m_core->m_operands[first + static_cast<size_t>(i)].ToObject(&doc);
        if (!o.IsNullHandle() && o.GetImpl() != impl) o = impl->Copy(o, 1);
        impl->ArrayPut(array, i, o);
    }
    // first - 1 is the index of the mark, which goes too; the check above guarantees there is one,
    // so this cannot wrap.
    m_core->m_operands.resize(first - 1);
    m_core->m_operands.emplace_back(array);
}

// Takes the operands above the mark as key and value pairs, so n must be even: /A 1 /B 2 gives n =
// 4 and room for 2 entries.
void GLOB_OperandStack::BuildDict(bool indirect) {
    int n = CountToMark();
    if (n == GetCount()) GLIB_THROW(GLIB_Exception, 1151001, "Dictionary is missing opening <<");
    if (n % 2 != 0)
        GLIB_THROW(GLIB_Exception, 1151002, "Dictionary must have an even number of objects between << and >>, found "
                                                << n);
    MakeUnique();
    GLOB_Doc& doc = m_core->m_doc;
    size_t first = m_core->m_operands.size() - static_cast<size_t>(n);
    // Keys are checked before anything is made, so a failure leaves no half-built dictionary.
    for (int i = 0; i < n; i += 2) {
        const GLOB_Operand& key = m_core->m_operands[first + static_cast<size_t>(i)];
        if (key.GetKind() != GLOB_Operand::KindName) {
            // The key becomes an object just so that the message can name its type.
            GLOB_Object k = key.ToObject(&doc);
            GLIB_THROW(GLIB_Exception, 1151002,
                       "Dictionary keys must be names, found " << GLOB_Object::TypeName(k.GetType()) << ": ");
        }
    }
    GLOB_Object dict = doc.NewDict(n / 2, indirect);
    GLOB_Impl* impl = dict.GetImpl();
    for (int i = 0; i < n; i += 2) {
        const std::string& key = m_core->m_operands[first + static_cast<size_t>(i)].GetText();
        GLOB_Object v = m_core->m_operands[first + static_cast<size_t>(i) + 1].ToObject(&doc);
        if (!v.IsNullHandle() && v.GetImpl() != impl) v = impl->Copy(v, 1);
        impl->DictPut(dict, key, v);
    }
    m_core->m_operands.resize(first - 1);
    m_core->m_operands.emplace_back(dict);
}
