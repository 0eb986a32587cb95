#pragma once
// Pushes an item of an accumulator for the lifetime of the guard.
#include "GSTA/GSTA_Accum.h"

class GSTA_AccumScope {
public:
    GSTA_AccumScope(GSTA_Accum& accum, int item) : m_accum(accum), m_item(item) { m_accum.Push(item); }
    ~GSTA_AccumScope() { m_accum.Pop(m_item); }
    GSTA_AccumScope(const GSTA_AccumScope&) = delete;
    GSTA_AccumScope& operator=(const GSTA_AccumScope&) = delete;

private:
    GSTA_Accum& m_accum;
    int m_item;
};
