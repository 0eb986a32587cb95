/*
 * Keeps accumulators per item for a stack of nested items. Init must come before Push and Pop;
 * both advance one shared clock, settle the item on top and then change the stack.
 */
#include "GSTA/GSTA_Accum.h"

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"

GSTA_Accum::~GSTA_Accum() { Clear(); }

void GSTA_Accum::Init(const std::vector<std::string>& items, GSTA_AccumFactory factory) {
    Clear();
    if (items.empty()) return;
    if (!factory) GLIB_THROW(GLIB_Exception, 1129002, "GSTA_Accum::Init needs a factory for its items");
    m_names = items;
    for (size_t i = 0; i < items.size(); ++i) {
        // The factory must return objects made with new, since Clear deletes them; three items
        // take seven calls, counting the clock.
        m_a.push_back(factory());
        m_b.push_back(factory());
        m_counters.push_back(0);
    }
    m_clock = factory();
}

void GSTA_Accum::Clear() {
    for (auto* a : m_a) delete a;
    for (auto* b : m_b) delete b;
    delete m_clock;
    m_clock = nullptr;
    m_a.clear();
    m_b.clear();
    m_counters.clear();
    m_names.clear();
    m_top = -1;
}

// Empties the stack without settling it, so a later Pop of an item still open only warns.
void GSTA_Accum::Reset() {
    for (size_t i = 0; i < m_names.size(); ++i) {
        m_b[i]->Reset();
        m_a[i]->Reset();
        m_counters[i] = 0;
    }
    m_top = -1;
}

void GSTA_Accum::CheckItem(int item) const {
    if (item < 0 || item >= ItemCount())
        GLIB_THROW(GLIB_Exception, 1129002, "GSTA_Accum: no item " << item << " among " << ItemCount());
}

// Closes the top item's current interval into m_a, then starts m_b again from the same clock
// reading.
void GSTA_Accum::SettleTop() {
    if (m_top < 0) return;
    int t = m_stack[m_top];
    m_a[static_cast<size_t>(t)]->Stop(*m_clock);
    m_a[static_cast<size_t>(t)]->Add(*m_b[static_cast<size_t>(t)]);
    m_b[static_cast<size_t>(t)]->Start(*m_clock);
}

void GSTA_Accum::Push(int item) {
    CheckItem(item);
    // Checked before anything changes, so a throw leaves the stack and counters as they were.
    if (m_top + 1 >= kMaxDepth)
        GLIB_THROW(GLIB_Exception, kStackFull,
                   "GSTA_Accum::Push: the stack holds at most " << kMaxDepth << " items; cannot push "
                                                                << m_names[static_cast<size_t>(item)]);
    m_clock->Advance();
    SettleTop();
    m_stack[++m_top] = item;
    ++m_counters[static_cast<size_t>(item)];
    m_b[static_cast<size_t>(item)]->Start(*m_clock);
}

void GSTA_Accum::Pop(int item) {
    CheckItem(item);
    if (m_top < 0) {
        GLIB_TRACE(GLIB_TRACE_WARNING, "GSTA_Accum::Pop expecting to pop " << m_names[static_cast<size_t>(item)]);
        Dump();
        return;
    }
    // A mismatch is only reported: the item actually on top is still settled and removed, not the
    // one named.
    if (m_stack[m_top] != item) {
        GLIB_TRACE(GLIB_TRACE_WARNING, "GSTA_Accum::Pop expecting to pop " << m_names[static_cast<size_t>(item)]);
        Dump();
    }
    m_clock->Advance();
    SettleTop();
    --m_top;
    // The uncovered item starts afresh here, having been settled when the item above was pushed.
    if (m_top >= 0) m_b[static_cast<size_t>(m_stack[m_top])]->Start(*m_clock);
}

void GSTA_Accum::Dump() const {
    GLIB_TRACE(GLIB_TRACE_INFO, "  Accum stack contains " << (m_top + 1) << " items.");
    for (int i = m_top; i >= 0; --i)
        GLIB_TRACE(GLIB_TRACE_INFO, "  Accum[ " << i << " ] = " << m_names[static_cast<size_t>(m_stack[i])]);
}

void GSTA_Accum::Report(std::ostream& os) const {
    // The first accumulator writes the report for the whole object; without items nothing is
    // written.
    if (!m_a.empty()) m_a[0]->Report(os, *this);
}
