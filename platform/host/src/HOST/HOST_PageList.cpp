#include "HOST/HOST_PageList.h"

#include <utility>

namespace {

// Deeper than any page tree needs; a deeper one is read whole.
constexpr std::size_t kMaxDepth = 256;
// Documents of fewer objects are read whole at once: it costs little, and
// their pages are then counted as the tree holds them, not as /Count says.
constexpr long long kReadWholeBelow = 1000;

bool IsName(QPDFObjectHandle h, const char* key, const char* name) {
    QPDFObjectHandle v = h.getKey(key);
    return v.isName() && v.getName() == name;
}

}  // namespace

HOST_PageList::HOST_PageList(QPDF& q, std::function<void()> readTree, std::unordered_set<const QPDFObject*>* nodes)
    : m_q(q), m_readTree(std::move(readTree)), m_nodes(nodes) {}

void HOST_PageList::ReadAll() {
    if (m_whole) return;
    m_whole = true;
    m_stack.clear();
    m_seen.clear();
    m_readTree();
    m_pages.clear();
    m_index.clear();
    for (const QPDFObjectHandle& page : m_q.getAllPages()) Found(page);
}

void HOST_PageList::Found(const QPDFObjectHandle& page) {
    m_index.emplace(page.getObjGen(), static_cast<long long>(m_pages.size()));
    m_pages.push_back(page);
}

bool HOST_PageList::Appended(const QPDFObjectHandle& page) {
    if (m_whole) {
        Found(page);
        return true;
    }
    // Not counted yet: the count is read from the tree when asked for.
    if (!m_started) return true;
    // The walk finds the page at the end of the tree, as the root's count
    // (one more now) expects; a walk that has ended takes it now.
    ++m_count;
    if (m_ended) Found(page);
    return true;
}

long long HOST_PageList::Count() {
    if (!m_whole && !m_started) {
        m_started = true;
        QPDFObjectHandle root = m_q.getRoot().getKey("/Pages");
        QPDFObjectHandle count = root.isDictionary() ? root.getKey("/Count") : QPDFObjectHandle();
        QPDFObjectHandle kids = root.isDictionary() ? root.getKey("/Kids") : QPDFObjectHandle();
        QPDFObjectHandle size = m_q.getTrailer().getKey("/Size");
        bool large = size.isInteger() && size.getIntValue() >= kReadWholeBelow;
        if (large && root.isIndirect() && count.isInteger() && count.getIntValue() >= 0 && kids.isArray()) {
            m_count = count.getIntValue();
            m_seen.insert(root.getObjGen());
            Note(root);
            Note(kids);
            m_stack.push_back(Frame{kids});
        } else {
            ReadAll();
        }
    }
    if (m_whole) return static_cast<long long>(m_pages.size());
    return m_count;
}

QPDFObjectHandle HOST_PageList::At(long long index) {
    if (index < 0 || index >= Count()) return QPDFObjectHandle();
    if (!m_whole && !WalkTo(index)) ReadAll();
    if (index >= static_cast<long long>(m_pages.size())) return QPDFObjectHandle();
    return m_pages[static_cast<std::size_t>(index)];
}

long long HOST_PageList::IndexOf(QPDFObjGen page) {
    Count();
    for (;;) {
        auto found = m_index.find(page);
        if (found != m_index.end()) return found->second;
        if (m_whole || m_ended) return -1;
        // Walked on until the page is found (a step adds a page at most).
        while (!m_ended && m_index.find(page) == m_index.end()) {
            if (!Step()) {
                ReadAll();
                break;
            }
        }
    }
}

bool HOST_PageList::WalkTo(long long index) {
    while (static_cast<long long>(m_pages.size()) <= index && !m_ended)
        if (!Step()) return false;
    return true;
}

// One step of the walk: a kid of the deepest open node is taken (a page is
// added, a node opened) or a finished node closed.
bool HOST_PageList::Step() {
    if (m_stack.empty()) {
        m_ended = true;
        // The tree ends: its pages must be the root's count.
        return static_cast<long long>(m_pages.size()) == m_count;
    }
    Frame& top = m_stack.back();
    if (top.next >= top.kids.getArrayNItems()) {
        m_stack.pop_back();
        return true;
    }
    QPDFObjectHandle kid = top.kids.getArrayItem(top.next++);
    if (!kid.isIndirect() || !kid.isDictionary() || !m_seen.insert(kid.getObjGen()).second) return false;
    QPDFObjectHandle kids = kid.getKey("/Kids");
    if (kids.isArray()) {
        if (m_stack.size() >= kMaxDepth) return false;
        Note(kid);
        Note(kids);
        m_stack.push_back(Frame{kids});
        return true;
    }
    if (!IsName(kid, "/Type", "/Page")) return false;
    Found(kid);
    return static_cast<long long>(m_pages.size()) <= m_count;
}
