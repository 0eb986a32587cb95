#pragma once
// A callback that binds a receiver object to one of its member functions for
// messages of exactly the class M (a message of a class derived from M is not
// accepted).
#include <functional>
#include <type_traits>
#include <typeinfo>

#include "GLIB/GLIB_CallbackBase.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Message.h"
#include "GLIB/GLIB_MessageDispatcher.h"
#include "GLIB/GLIB_MessageTarget.h"

template <class T, class M>
class GLIB_Callback : public GLIB_CallbackBase {
    static_assert(std::is_base_of_v<GLIB_MessageTarget, T>, "the receiver must be a GLIB_MessageTarget");
    static_assert(std::is_base_of_v<GLIB_Message, M>, "the message must derive from GLIB_Message");

public:
    // The member's result, if any, is ignored.
    template <class U, class R>
    GLIB_Callback(T* receiver, R (U::*member)(M*))
        : m_receiver(receiver), m_call([member](T* r, M* m) { (r->*member)(m); }), m_messageType(&typeid(M)) {}
    template <class U, class R>
    GLIB_Callback(T* receiver, R (U::*member)(const M*))
        : m_receiver(receiver), m_call([member](T* r, M* m) { (r->*member)(m); }), m_messageType(&typeid(M)) {}

    void OnRegister(const GLIB_MessageDispatcher& dispatcher) override {
        if (m_receiver) Target()->AddDispatcher(dispatcher);
    }
    void OnUnregister(const GLIB_MessageDispatcher& dispatcher) override {
        if (m_receiver) Target()->RemoveDispatcher(dispatcher);
    }
    bool Accepts(const GLIB_Message& message) const override { return typeid(message) == *m_messageType; }
    void Invoke(GLIB_Message& message) override {
        M* m = dynamic_cast<M*>(&message);
        if (m && m_receiver) m_call(m_receiver, m);
    }
    bool IsForTarget(const GLIB_MessageTarget* target) const override { return Target() == target; }

    T* GetReceiver() const { return m_receiver; }

private:
    GLIB_MessageTarget* Target() const { return m_receiver; }

    T* m_receiver;
    std::function<void(T*, M*)> m_call;
    const std::type_info* m_messageType;
};

// Allocates a callback for receiver and member through the tracking
// allocation, ready to pass to a dispatcher's Register:
//   dispatcher.Register(GLIB_NewCallback(this, &MyTarget::OnSomething));
template <class T, class U, class R, class M>
GLIB_CallbackBase* GLIB_NewCallback(T* receiver, R (U::*member)(M*)) {
    return GLIB_NEW GLIB_Callback<T, std::remove_const_t<M>>(receiver, member);
}
