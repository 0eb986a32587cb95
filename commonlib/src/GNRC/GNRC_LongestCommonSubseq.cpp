/*
 * Keeps, for each stored diagonal, the furthest x reached and a linked chain of the edit steps
 * that led there. m_chains and m_furthest run in parallel, with diagonal k at index k + m_offset,
 * so both must grow together at the same end. A driver calls ExtendDiagonals for an edit step,
 * walks over matching elements itself and stores the new x with SetFurthest. GetEditScript then
 * turns the chain of one diagonal into runs. Paths that branch from a common start share its nodes
 * through reference counts.
 */
#include "GNRC/GNRC_LongestCommonSubseq.h"

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_Trace.h"

// One edit step; shared by every path that continues from it, never changed.
struct GNRC_LongestCommonSubseq::Node {
    int32_t kind;
    int32_t x;
    int32_t y;
    int32_t length;
    Node* next;  // the previous step; this node holds one reference on it
    int32_t refs;
};

// Diagonal 0 exists from the start at x = 0 with an empty chain, which gives the first step a
// neighbour to come from.
GNRC_LongestCommonSubseq::GNRC_LongestCommonSubseq() : m_chains(1, nullptr), m_furthest(1, 0), m_offset(0) {}

GNRC_LongestCommonSubseq::~GNRC_LongestCommonSubseq() {
    for (Node* chain : m_chains) ReleaseChain(chain);
}

// Drops one reference; frees the nodes down the chain whose count reaches 0.
// Iterative, so a long path cannot exhaust the stack.
void GNRC_LongestCommonSubseq::ReleaseChain(Node* node) {
    // The walk stops at the first node that another path still holds, because that node keeps the
    // rest of the chain alive.
    while (node && --node->refs == 0) {
        Node* next = node->next;
        delete node;
        node = next;
    }
}

bool GNRC_LongestCommonSubseq::IsStored(int k) const {
    // The sum is taken in 64 bits so that a k near the int limits cannot overflow.
    const int64_t index = static_cast<int64_t>(k) + m_offset;
    return index >= 0 && index < static_cast<int64_t>(m_furthest.size());
}

std::size_t GNRC_LongestCommonSubseq::IndexOf(int k) const {
    if (!IsStored(k))
        GLIB_FATAL("GNRC_LongestCommonSubseq: diagonal " << k << " is not stored (stored: " << GetLowestDiagonal()
                                                         << " to " << GetHighestDiagonal() << ")");
    return static_cast<std::size_t>(static_cast<int64_t>(k) + m_offset);
}

int GNRC_LongestCommonSubseq::GetFurthest(int k) const { return m_furthest[IndexOf(k)]; }

void GNRC_LongestCommonSubseq::SetFurthest(int k, int x) { m_furthest[IndexOf(k)] = x; }

void GNRC_LongestCommonSubseq::ExtendDiagonals(int k, bool fromLower) {
    // A step comes from a stored neighbour; check before growing anything.
    const int source = fromLower ? k - 1 : k + 1;
    if ((fromLower && k == INT32_MIN) || (!fromLower && k == INT32_MAX) ||
        (!IsStored(source) && !(fromLower ? source >= GetLowestDiagonal() : source <= GetHighestDiagonal())))
        GLIB_FATAL("GNRC_LongestCommonSubseq: no path on diagonal " << source << " to extend to diagonal " << k);
    if (!IsStored(k)) {
        if (k < GetLowestDiagonal()) {
            // With only diagonal 0 stored, k = -1 adds one slot in front and m_offset becomes 1,
            // so -1 sits at index 0 and 0 moves to index 1.
            const int64_t grow = static_cast<int64_t>(GetLowestDiagonal()) - k;
            m_chains.insert(m_chains.begin(), static_cast<std::size_t>(grow), nullptr);
            m_furthest.insert(m_furthest.begin(), static_cast<std::size_t>(grow), 0);
            m_offset = -k;
        } else {
            const int64_t grow = static_cast<int64_t>(k) - GetHighestDiagonal();
            m_chains.insert(m_chains.end(), static_cast<std::size_t>(grow), nullptr);
            m_furthest.insert(m_furthest.end(), static_cast<std::size_t>(grow), 0);
        }
    }
    // Both indices are taken after the growth, since an insertion at the front shifts them.
    const std::size_t from = IndexOf(source);
    const std::size_t to = IndexOf(k);
    const int32_t kind = fromLower ? 1 : 0;
    // A step that consumes B keeps x and raises y; one that consumes A raises x and keeps y. From
    // x = 2 on diagonal 0, the step to k = 1 records {1, 1, 2}, B[2] after A[1], and the step to k
    // = -1 records {0, 2, 1}, A[2] removed.
    const int32_t x = fromLower ? m_furthest[from] : m_furthest[from] + 1;
    m_furthest[to] = x;
    Node* node = GLIB_NEW Node{kind, x - 1, x + k - 1, 1, m_chains[from], 1};
    // The source diagonal keeps its own reference on the shared tail, so the new node needs one
    // more.
    if (node->next) ++node->next->refs;
    ReleaseChain(m_chains[to]);
    m_chains[to] = node;
}

void GNRC_LongestCommonSubseq::GetEditScript(int k, std::deque<GNRC_LCSEditRun>& out) const {
    out.clear();
    if (!IsStored(k)) return;
    // The chain leads from the last step back to the first, so runs are built at the front of out.
    // The nodes {1, 1, 3} and then {1, 1, 2} merge into the single run {1, 1, 2} of length 2.
    for (const Node* n = m_chains[IndexOf(k)]; n; n = n->next) {
        if (!out.empty()) {
            GNRC_LCSEditRun& front = out.front();
            const bool continues = front.kind == n->kind &&
                                   (n->kind == 1 ? (n->x == front.x && n->y == front.y - 1)
                                                 : (n->x == front.x - 1 && n->y == front.y));
            if (continues) {
                front = {n->kind, n->x, n->y, front.length + 1};
                continue;
            }
        }
        out.push_front({n->kind, n->x, n->y, 1});
    }
}
