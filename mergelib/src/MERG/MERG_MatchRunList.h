#pragma once
// The result of matching two pages, as runs of element positions of one side
// in writing order. A run that directly continues the last run of the list
// (same side, first = that run's last + 1) is merged into it.
#include <cstdint>
#include <deque>

struct MERG_MatchRun {
    MERG_MatchRun() = default;
    MERG_MatchRun(int s, std::int32_t f, std::int32_t l) : side(static_cast<std::uint8_t>(s)), first(f), last(l) {}
    bool operator==(const MERG_MatchRun& o) const { return side == o.side && first == o.first && last == o.last; }

    std::uint8_t side = 0;  // 1 first input, 0 second input
    std::int32_t first = 0;
    std::int32_t last = 0;
};

class MERG_MatchRunList {
public:
    MERG_MatchRunList() = default;

    void Append(const MERG_MatchRun& run);
    MERG_MatchRun At(std::size_t index) const { return m_runs.at(index); }
    std::size_t Count() const { return m_runs.size(); }
    void Clear();
    // The last position of the run appended last for that side.
    std::int32_t LastEnd(int side) const { return side ? m_lastEnd1 : m_lastEnd0; }

private:
    std::int32_t m_lastEnd1 = 0;
    std::int32_t m_lastEnd0 = 0;
    std::deque<MERG_MatchRun> m_runs;
};
