#pragma once
// Base of the callbacks that a GLIB_MessageDispatcher owns.
class GLIB_Message;
class GLIB_MessageDispatcher;
class GLIB_MessageTarget;

class GLIB_CallbackBase {
public:
    GLIB_CallbackBase() = default;
    GLIB_CallbackBase(const GLIB_CallbackBase&) = delete;
    GLIB_CallbackBase& operator=(const GLIB_CallbackBase&) = delete;
    virtual ~GLIB_CallbackBase();

    // Told when the callback is registered with a dispatcher.
    virtual void OnRegister(const GLIB_MessageDispatcher& dispatcher) = 0;
    // Told when the dispatcher's last share goes away while the callback is still registered.
    virtual void OnUnregister(const GLIB_MessageDispatcher& dispatcher) = 0;
    virtual bool Accepts(const GLIB_Message& message) const = 0;
    virtual void Invoke(GLIB_Message& message) = 0;
    virtual bool IsForTarget(const GLIB_MessageTarget* target) const = 0;
};
