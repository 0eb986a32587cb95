#pragma once
// A handle on a shared dispatcher state: a list of callbacks that receive the
// messages dispatched through any handle on the state.
//
// Dispatch rules:
// - callbacks are called in registration order, each at most once per pass,
//   and only when they accept the message's exact class;
// - a callback registered during a pass is called later in that same pass;
// - a callback removed during a pass (by Unregister or by its target's
//   destruction) is never called afterwards; its deletion waits until the
//   outermost pass on the state has ended, so a callback may remove itself or
//   destroy its own target from inside Invoke;
// - a Dispatch on the same state from inside a callback runs a complete pass
//   of its own; the outer pass then goes on after its current entry;
// - the state stays alive until the pass ends, even when every handle and
//   target on it is destroyed meanwhile;
// - an exception from a callback ends the pass and reaches the caller.
class GLIB_CallbackBase;
class GLIB_Message;
class GLIB_MessageTarget;
class iGLIB_MessageDispatcherImpl;

class GLIB_MessageDispatcher {
public:
    GLIB_MessageDispatcher();
    GLIB_MessageDispatcher(const GLIB_MessageDispatcher& other);
    GLIB_MessageDispatcher& operator=(const GLIB_MessageDispatcher& other);
    ~GLIB_MessageDispatcher();

    // Takes ownership of the callback (allocated with GLIB_NEW). A null
    // pointer is ignored.
    void Register(GLIB_CallbackBase* callback);

    void Dispatch(GLIB_Message& message);
    void Dispatch(GLIB_Message&& message) { Dispatch(static_cast<GLIB_Message&>(message)); }
    void Dispatch(GLIB_Message* message) {
        if (message) Dispatch(*message);
    }

    bool IsRegistered(const GLIB_MessageTarget* target) const;
    // Removes the target's callbacks that accept the class of the message.
    // Returns true while the target keeps other callbacks here; otherwise the
    // target forgets this dispatcher and the result of that is returned.
    bool Unregister(const GLIB_Message& messageOfClass, GLIB_MessageTarget* target);
    // Removes every callback of the target; the target forgets this dispatcher.
    bool Unregister(GLIB_MessageTarget* target);
    // Removes every callback; each is told OnUnregister, so its target forgets
    // this dispatcher. During a pass the entries are only marked removed and
    // are deleted when the outermost pass ends. Returns the number removed.
    int UnregisterAll();

    // Number of registered (not removed) callbacks.
    int GetCallbackCount() const;
    // Number of handles and target records sharing the state.
    int GetShareCount() const;
    // Identity of the shared state.
    const void* GetStateId() const { return m_impl; }
    bool SharesStateWith(const GLIB_MessageDispatcher& other) const { return m_impl == other.m_impl; }

private:
    iGLIB_MessageDispatcherImpl* m_impl;
};
