#include "GLIB/iGLIB_MessageDispatcherImpl.h"

#include "GLIB/GLIB_CallbackBase.h"
#include "GLIB/GLIB_Message.h"
#include "GLIB/GLIB_MessageDispatcher.h"

iGLIB_MessageDispatcherImpl::iGLIB_MessageDispatcherImpl() = default;

iGLIB_MessageDispatcherImpl::~iGLIB_MessageDispatcherImpl() {
    while (!m_entries.empty()) {
        GLIB_CallbackBase* cb = m_entries.back().callback;
        m_entries.pop_back();
        delete cb;
    }
}

void iGLIB_MessageDispatcherImpl::ReleaseShare(iGLIB_MessageDispatcherImpl* impl, const GLIB_MessageDispatcher& handle) {
    if (!impl) return;
    --impl->m_shares;
    // While the state is being freed, callbacks told OnUnregister may copy and
    // drop handles on it; those must not free it a second time.
    if (impl->m_shares > 0 || impl->m_dying) return;
    impl->m_dying = true;
    while (!impl->m_entries.empty()) {
        Entry e = impl->m_entries.front();
        impl->m_entries.erase(impl->m_entries.begin());
        if (e.live) {
            --impl->m_count;
            try {
                e.callback->OnUnregister(handle);
            } catch (...) {
                // Releasing a share runs in destructors; a failing callback
                // must not stop the others from being freed.
            }
        }
        delete e.callback;
    }
    delete impl;
}

void iGLIB_MessageDispatcherImpl::Register(GLIB_CallbackBase* callback, const GLIB_MessageDispatcher& handle) {
    if (!callback) return;
    try {
        callback->OnRegister(handle);
        m_entries.push_back(Entry{callback, true});
    } catch (...) {
        // The dispatcher owns the callback from the call on, also when it fails.
        delete callback;
        throw;
    }
    ++m_count;
}

void iGLIB_MessageDispatcherImpl::Dispatch(GLIB_Message& message) {
    if (m_count == 0) return;
    ++m_passDepth;
    try {
        // While any pass runs, entries are only appended or marked removed,
        // never erased, so an index stays valid across callbacks and nested
        // passes. Entries appended during the pass are reached because the
        // size is read at every step; removed ones are skipped.
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            Entry e = m_entries[i];
            if (!e.live) continue;
            if (e.callback->Accepts(message)) e.callback->Invoke(message);
        }
    } catch (...) {
        EndPass();
        throw;
    }
    EndPass();
}

void iGLIB_MessageDispatcherImpl::EndPass() {
    // Removed entries are deleted once the outermost pass is over.
    if (--m_passDepth == 0 && m_hasRemoved) Compact();
}

bool iGLIB_MessageDispatcherImpl::IsRegistered(const GLIB_MessageTarget* target) const {
    for (const Entry& e : m_entries) {
        if (e.live && e.callback->IsForTarget(target)) return true;
    }
    return false;
}

int iGLIB_MessageDispatcherImpl::RemoveFor(const GLIB_MessageTarget* target, const GLIB_Message* messageOfClass) {
    int removed = 0;
    for (Entry& e : m_entries) {
        if (!e.live || !e.callback->IsForTarget(target)) continue;
        if (messageOfClass && !e.callback->Accepts(*messageOfClass)) continue;
        e.live = false;
        --m_count;
        ++removed;
    }
    if (removed) {
        m_hasRemoved = true;
        if (m_passDepth == 0) Compact();
    }
    return removed;
}

void iGLIB_MessageDispatcherImpl::Compact() {
    m_hasRemoved = false;
    for (std::size_t i = 0; i < m_entries.size();) {
        if (m_entries[i].live) {
            ++i;
            continue;
        }
        // Unlink first, then delete: a callback's destructor sees a consistent list.
        GLIB_CallbackBase* cb = m_entries[i].callback;
        m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
        delete cb;
    }
}

int iGLIB_MessageDispatcherImpl::RemoveAll(const GLIB_MessageDispatcher& handle) {
    // First mark every entry removed, so that a callback told OnUnregister
    // (or anything it triggers) sees none of them live; then tell them.
    std::vector<GLIB_CallbackBase*> told;
    for (Entry& e : m_entries) {
        if (!e.live) continue;
        e.live = false;
        --m_count;
        told.push_back(e.callback);
    }
    if (told.empty()) return 0;
    m_hasRemoved = true;
    // The entries stay in the list (marked) until the calls are done, so no
    // callback is deleted while it is being told.
    ++m_passDepth;
    try {
        for (GLIB_CallbackBase* cb : told) cb->OnUnregister(handle);
    } catch (...) {
        EndPass();
        throw;
    }
    EndPass();
    return static_cast<int>(told.size());
}
