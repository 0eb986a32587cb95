#include "GLIB/GLIB_MessageTarget.h"

#include <algorithm>
#include <functional>

namespace {
bool StateLess(const GLIB_MessageDispatcher& a, const void* id) {
    return std::less<const void*>()(a.GetStateId(), id);
}
}  // namespace

GLIB_MessageTarget::GLIB_MessageTarget() = default;

GLIB_MessageTarget::GLIB_MessageTarget(const GLIB_MessageTarget&) {}

GLIB_MessageTarget& GLIB_MessageTarget::operator=(const GLIB_MessageTarget&) { return *this; }

GLIB_MessageTarget::~GLIB_MessageTarget() { UnregisterFromAll(); }

bool GLIB_MessageTarget::AddDispatcher(const GLIB_MessageDispatcher& dispatcher) {
    auto it = std::lower_bound(m_dispatchers.begin(), m_dispatchers.end(), dispatcher.GetStateId(), StateLess);
    if (it != m_dispatchers.end() && it->SharesStateWith(dispatcher)) return false;
    m_dispatchers.insert(it, dispatcher);
    return true;
}

bool GLIB_MessageTarget::RemoveDispatcher(const GLIB_MessageDispatcher& dispatcher) {
    auto it = std::lower_bound(m_dispatchers.begin(), m_dispatchers.end(), dispatcher.GetStateId(), StateLess);
    if (it == m_dispatchers.end() || !it->SharesStateWith(dispatcher)) return false;
    // The list is made consistent before the share is released: the last
    // release frees the state and may call back into this target.
    GLIB_MessageDispatcher held(*it);
    m_dispatchers.erase(it);
    return true;
}

bool GLIB_MessageTarget::HoldsDispatcher(const GLIB_MessageDispatcher& dispatcher) const {
    auto it = std::lower_bound(m_dispatchers.begin(), m_dispatchers.end(), dispatcher.GetStateId(), StateLess);
    return it != m_dispatchers.end() && it->SharesStateWith(dispatcher);
}

void GLIB_MessageTarget::UnregisterFromAll() {
    while (!m_dispatchers.empty()) {
        GLIB_MessageDispatcher first(m_dispatchers.front());
        first.Unregister(this);
        // Unregister makes this target forget the dispatcher; make sure of it
        // so that the loop always ends.
        RemoveDispatcher(first);
    }
}
