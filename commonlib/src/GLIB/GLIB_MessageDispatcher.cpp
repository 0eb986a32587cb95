#include "GLIB/GLIB_MessageDispatcher.h"

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_MessageTarget.h"
#include "GLIB/iGLIB_MessageDispatcherImpl.h"

GLIB_MessageDispatcher::GLIB_MessageDispatcher() : m_impl(GLIB_NEW iGLIB_MessageDispatcherImpl) {}

GLIB_MessageDispatcher::GLIB_MessageDispatcher(const GLIB_MessageDispatcher& other) : m_impl(other.m_impl) {
    m_impl->AddShare();
}

GLIB_MessageDispatcher& GLIB_MessageDispatcher::operator=(const GLIB_MessageDispatcher& other) {
    if (m_impl == other.m_impl) return *this;
    other.m_impl->AddShare();
    // Released while this handle still names the old state, so callbacks told
    // OnUnregister get a handle on the state that goes away.
    iGLIB_MessageDispatcherImpl::ReleaseShare(m_impl, *this);
    m_impl = other.m_impl;
    return *this;
}

GLIB_MessageDispatcher::~GLIB_MessageDispatcher() { iGLIB_MessageDispatcherImpl::ReleaseShare(m_impl, *this); }

void GLIB_MessageDispatcher::Register(GLIB_CallbackBase* callback) { m_impl->Register(callback, *this); }

void GLIB_MessageDispatcher::Dispatch(GLIB_Message& message) {
    // A share of our own keeps the state alive for the whole pass, even when
    // a callback destroys this handle's owner and every registered target.
    GLIB_MessageDispatcher keep(*this);
    keep.m_impl->Dispatch(message);
}

bool GLIB_MessageDispatcher::IsRegistered(const GLIB_MessageTarget* target) const {
    return m_impl->IsRegistered(target);
}

bool GLIB_MessageDispatcher::Unregister(const GLIB_Message& messageOfClass, GLIB_MessageTarget* target) {
    GLIB_MessageDispatcher keep(*this);
    keep.m_impl->RemoveFor(target, &messageOfClass);
    if (keep.m_impl->IsRegistered(target)) return true;
    return target ? target->RemoveDispatcher(keep) : false;
}

bool GLIB_MessageDispatcher::Unregister(GLIB_MessageTarget* target) {
    GLIB_MessageDispatcher keep(*this);
    keep.m_impl->RemoveFor(target, nullptr);
    return target ? target->RemoveDispatcher(keep) : false;
}

int GLIB_MessageDispatcher::UnregisterAll() {
    GLIB_MessageDispatcher keep(*this);
    return keep.m_impl->RemoveAll(keep);
}

int GLIB_MessageDispatcher::GetCallbackCount() const { return m_impl->GetCount(); }

int GLIB_MessageDispatcher::GetShareCount() const { return m_impl->GetShareCount(); }
