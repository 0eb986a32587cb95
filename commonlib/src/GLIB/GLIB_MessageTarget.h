#pragma once
// Base of message receivers. A target keeps a share of every dispatcher it has
// callbacks registered with and unregisters from all of them when destroyed.
// A class whose members must not receive messages once its own destructor has
// begun calls UnregisterFromAll in that destructor.
#include <vector>

#include "GLIB/GLIB_MessageDispatcher.h"

class GLIB_MessageTarget {
public:
    GLIB_MessageTarget();
    // A copy is registered nowhere: the callbacks name the original.
    GLIB_MessageTarget(const GLIB_MessageTarget&);
    // Assignment keeps the target's own registrations.
    GLIB_MessageTarget& operator=(const GLIB_MessageTarget&);
    virtual ~GLIB_MessageTarget();

    // False when a handle on the same state is already held.
    bool AddDispatcher(const GLIB_MessageDispatcher& dispatcher);
    // False when no handle on that state is held.
    bool RemoveDispatcher(const GLIB_MessageDispatcher& dispatcher);
    void UnregisterFromAll();

    int GetDispatcherCount() const { return static_cast<int>(m_dispatchers.size()); }
    bool HoldsDispatcher(const GLIB_MessageDispatcher& dispatcher) const;

private:
    // Sorted by the identity of the shared state, without duplicates.
    std::vector<GLIB_MessageDispatcher> m_dispatchers;
};
