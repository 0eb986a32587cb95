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

HOST_PageList::HOST_PageList(QPDF& q, std::function<void()> readTree) : m_q(q), m_readTree(std::move(readTree)) {}

void HOST_PageList::ReadAll() {
    if (m_whole) return;
    m_whole = true;
    m_stack.clear();
    m_seen.clear();
    m_readTree();
    m_pages = m_q.getAllPages();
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
    std::size_t i = 0;
    for (;;) {
        for (; i < m_pages.size(); ++i)
            if (m_pages[i].getObjGen() == page) return static_cast<long long>(i);
        if (m_whole || m_ended) return -1;
        if (!Step()) {
            ReadAll();
            i = 0;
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
        m_stack.push_back(Frame{kids});
        return true;
    }
    if (!IsName(kid, "/Type", "/Page")) return false;
    m_pages.push_back(kid);
    return static_cast<long long>(m_pages.size()) <= m_count;
}
