#pragma once
// Base of senders: owns a dispatcher through which it broadcasts messages
// about itself. Copies share the dispatcher state, so all copies reach the
// same callbacks.
#include "GLIB/GLIB_MessageDispatcher.h"

class GLIB_Observable {
public:
    GLIB_Observable();
    GLIB_Observable(const GLIB_Observable&) = default;
    GLIB_Observable& operator=(const GLIB_Observable&) = default;
    virtual ~GLIB_Observable();

    void Register(GLIB_CallbackBase* callback) { m_dispatcher.Register(callback); }
    bool Unregister(GLIB_MessageTarget* target) { return m_dispatcher.Unregister(target); }
    bool IsRegistered(const GLIB_MessageTarget* target) const { return m_dispatcher.IsRegistered(target); }

    GLIB_MessageDispatcher& GetDispatcher() { return m_dispatcher; }
    const GLIB_MessageDispatcher& GetDispatcher() const { return m_dispatcher; }

private:
    GLIB_MessageDispatcher m_dispatcher;
};
