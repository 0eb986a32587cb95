#pragma once
// Bookkeeping of a greedy shortest-edit-script search over two sequences A
// and B (furthest-reaching path per diagonal). Diagonal k holds the points
// (x, y) with y = x + k. The caller compares the elements and drives the
// search; ComputeEditScript is such a driver.
#include <cstdint>
#include <deque>
#include <vector>

#include "GNRC/GNRC_CancelCallback.h"
#include "GNRC/GNRC_LCSEditRun.h"

class GNRC_LongestCommonSubseq {
public:
    GNRC_LongestCommonSubseq();
    GNRC_LongestCommonSubseq(const GNRC_LongestCommonSubseq&) = delete;
    GNRC_LongestCommonSubseq& operator=(const GNRC_LongestCommonSubseq&) = delete;
    ~GNRC_LongestCommonSubseq();

    // Records one edit step ending on diagonal k: from k - 1 consuming an
    // element of B (fromLower), else from k + 1 consuming an element of A.
    void ExtendDiagonals(int k, bool fromLower);
    int GetFurthest(int k) const;
    int GetFurthestPlusK(int k) const { return k + GetFurthest(k); }
    void SetFurthest(int k, int x);
    // The runs of diagonal k's path in order of position; empty when k is not stored.
    void GetEditScript(int k, std::deque<GNRC_LCSEditRun>& out) const;

    bool IsStored(int k) const;
    int GetOffset() const { return m_offset; }
    int GetLowestDiagonal() const { return -m_offset; }
    int GetHighestDiagonal() const { return static_cast<int>(m_furthest.size()) - m_offset - 1; }

    // Runs the whole search over A of n elements and B of m elements, with
    // equal(i, j) telling whether A[i] equals B[j]. When one sequence ends
    // with the common start, the rest of the other is one run at once. A tie in the reached x
    // takes the step that consumes an element of B. When cancel is given, its
    // current progress is reported again after every pass (which throws the
    // cancel exception when cancellation was requested).
    template <class Equal>
    static void ComputeEditScript(int n, int m, Equal equal, std::deque<GNRC_LCSEditRun>& out,
                                  GNRC_CancelCallback* cancel = nullptr);

private:
    struct Node;
    static void ReleaseChain(Node* node);
    std::size_t IndexOf(int k) const;  // fatal when k is not stored

    std::deque<Node*> m_chains;
    std::deque<int32_t> m_furthest;
    int32_t m_offset;
};

template <class Equal>
void GNRC_LongestCommonSubseq::ComputeEditScript(int n, int m, Equal equal, std::deque<GNRC_LCSEditRun>& out,
                                                 GNRC_CancelCallback* cancel) {
    out.clear();
    if (n < 0) n = 0;
    if (m < 0) m = 0;
    GNRC_LongestCommonSubseq lcs;
    int x = 0;
    while (x < n && x < m && equal(x, x)) ++x;
    lcs.SetFurthest(0, x);
    if (x == n && x == m) return;
    if (x == n || x == m) {
        // One sequence ends with the common start: the rest of the other is
        // one run, laid step by step without searching (a search would take
        // as many passes as the rest is long).
        int k = 0;
        if (x == n)
            for (; k < m - x; ++k) lcs.ExtendDiagonals(k + 1, true);
        else
            for (; -k < n - x; --k) lcs.ExtendDiagonals(k - 1, false);
        lcs.GetEditScript(k, out);
        return;
    }
    // The pass in which each diagonal was last reached, for the diagonals
    // -span .. span: pass d reads and writes diagonals -d - 1 .. d + 1 only,
    // so the list grows with the passes instead of covering all n + m + 1
    // diagonals of a long pair of sequences from the start.
    std::vector<int> reached;
    int64_t span = 0;
    auto pass = [&](int k) -> int& { return reached[static_cast<std::size_t>(static_cast<int64_t>(k) + span)]; };
    auto cover = [&](int64_t d) {
        if (d + 1 <= span) return;
        int64_t wider = span * 2 > d + 1 ? span * 2 : d + 1;
        if (wider < 64) wider = 64;
        std::vector<int> grown(static_cast<std::size_t>(2 * wider + 1), -1);
        for (std::size_t i = 0; i < reached.size(); ++i) grown[i + static_cast<std::size_t>(wider - span)] = reached[i];
        reached.swap(grown);
        span = wider;
    };
    cover(0);
    pass(0) = 0;
    const int64_t maxD = static_cast<int64_t>(n) + m;
    for (int d = 1; d <= maxD; ++d) {
        cover(d);
        for (int k = -d; k <= d; k += 2) {
            if (k < -n || k > m) continue;
            // A predecessor counts when it was reached in the previous pass and
            // the step from it stays inside the grid.
            const bool lowOk = k - 1 >= -n && pass(k - 1) == d - 1 && lcs.GetFurthest(k - 1) + k <= m;
            const bool upOk = k + 1 <= m && pass(k + 1) == d - 1 && lcs.GetFurthest(k + 1) + 1 <= n;
            if (!lowOk && !upOk) continue;
            const bool fromLower = lowOk && (!upOk || lcs.GetFurthest(k + 1) < lcs.GetFurthest(k - 1));
            lcs.ExtendDiagonals(k, fromLower);
            int px = lcs.GetFurthest(k);
            while (px < n && px + k < m && equal(px, px + k)) ++px;
            lcs.SetFurthest(k, px);
            pass(k) = d;
            if (px == n && px + k == m) {
                lcs.GetEditScript(k, out);
                return;
            }
        }
        if (cancel) cancel->ReportProgress(cancel->GetProgress());
    }
}
