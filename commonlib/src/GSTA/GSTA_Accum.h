#pragma once
// A small stack of named items for nested timing or counting. Each item has
// two accumulator objects: A collects what the item has finished, B runs
// while the item is on top of the stack. Pushing an item pauses the item
// below it; popping resumes it. The stack is bounded: a push beyond its depth
// is refused with an exception, never written past the end.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "GSTA/GSTA_AccumObject.h"

class GSTA_Accum {
public:
    static constexpr int kMaxDepth = 16;
    // Code of the exception of a push onto a full stack.
    static constexpr int32_t kStackFull = 1129004;

    GSTA_Accum() = default;
    GSTA_Accum(const GSTA_Accum&) = delete;
    GSTA_Accum& operator=(const GSTA_Accum&) = delete;
    ~GSTA_Accum();

    // Clears, copies the names and makes A, B and a zero counter per item,
    // then the clock; with no items nothing is made.
    void Init(const std::vector<std::string>& items, GSTA_AccumFactory factory);
    void Clear();
    void Reset();
    void Push(int item);
    void Pop(int item);
    void Report(std::ostream& os) const;

    int ItemCount() const { return static_cast<int>(m_names.size()); }
    const std::string& ItemName(int item) const { return m_names.at(static_cast<size_t>(item)); }
    int32_t PushCount(int item) const { return m_counters.at(static_cast<size_t>(item)); }
    GSTA_AccumObject* A(int item) const { return m_a.at(static_cast<size_t>(item)); }
    int Depth() const { return m_top + 1; }
    int Top() const { return m_top >= 0 ? m_stack[m_top] : -1; }

private:
    void CheckItem(int item) const;
    void Dump() const;
    // Ends the running part of the item on top: A += B, and B starts anew.
    void SettleTop();

    std::vector<std::string> m_names;
    std::vector<GSTA_AccumObject*> m_a;
    std::vector<GSTA_AccumObject*> m_b;
    std::vector<int32_t> m_counters;
    GSTA_AccumObject* m_clock = nullptr;
    int m_stack[kMaxDepth] = {};
    int m_top = -1;
};
