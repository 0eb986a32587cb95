#pragma once
// The graphics states in force in a content stream being written, one per
// open q level (the top is the current one), and the flag that the top level
// was pushed by the writing code itself and may take further clip paths.
#include <cstddef>

#include "CPDF/CPDF_GraphicsState.h"
#include "GLOB/GLOB_ObjectWriterBase.h"
#include "TMPL/TMPL_Stack.h"

class CPDF_WrittenStateStack {
public:
    explicit CPDF_WrittenStateStack(std::int32_t capacity = 32, std::int32_t growth = 16)
        : m_states(capacity, growth) {}

    std::size_t Depth() const { return m_states.Size(); }
    bool IsEmpty() const { return m_states.IsEmpty(); }
    CPDF_GraphicsState& Top() { return m_states.Top(); }
    const CPDF_GraphicsState& Top() const { return m_states.Top(); }
    CPDF_GraphicsState& At(std::size_t i) { return m_states[i]; }
    void Push(const CPDF_GraphicsState& state) { m_states.Push(state); }
    void Pop() { m_states.Pop(); }

    // Where new clip paths go: a level of their own (q, and a copy of the top
    // pushed) when the stack holds one state, or when the top level was not
    // pushed for clipping and no more than 8 levels are open; otherwise the
    // current level. Returns whether the top level now counts as pushed for
    // clipping.
    bool OpenClipLevel(GLOB_ObjectWriterBase& writer, bool topPushed) {
        std::size_t depth = Depth();
        if (depth <= 1 || (!topPushed && depth <= kMaxClipLevels)) {
            Push(Top());
            writer.WriteOperator("q");
            return true;
        }
        return topPushed;
    }

    bool GetPushed() const { return m_pushed; }
    void SetPushed(bool pushed) { m_pushed = pushed; }

    // The most levels opened for clipping.
    static constexpr std::size_t kMaxClipLevels = 8;

private:
    TMPL_Stack<CPDF_GraphicsState> m_states;
    bool m_pushed = false;
};
