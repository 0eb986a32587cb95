#pragma once
// The shared state behind GLIB_MessageDispatcher handles.
#include <cstdint>
#include <vector>

class GLIB_CallbackBase;
class GLIB_Message;
class GLIB_MessageDispatcher;
class GLIB_MessageTarget;

class iGLIB_MessageDispatcherImpl {
public:
    iGLIB_MessageDispatcherImpl();
    iGLIB_MessageDispatcherImpl(const iGLIB_MessageDispatcherImpl&) = delete;
    iGLIB_MessageDispatcherImpl& operator=(const iGLIB_MessageDispatcherImpl&) = delete;
    ~iGLIB_MessageDispatcherImpl();

    void AddShare() { ++m_shares; }
    // Lowers the share count; the last release tells every remaining callback
    // OnUnregister (handle), deletes them and frees the state.
    static void ReleaseShare(iGLIB_MessageDispatcherImpl* impl, const GLIB_MessageDispatcher& handle);

    void Register(GLIB_CallbackBase* callback, const GLIB_MessageDispatcher& handle);
    void Dispatch(GLIB_Message& message);
    bool IsRegistered(const GLIB_MessageTarget* target) const;
    // Removes the target's callbacks (only those accepting the class of
    // messageOfClass when it is given); returns the number removed.
    int RemoveFor(const GLIB_MessageTarget* target, const GLIB_Message* messageOfClass);
    // Removes every callback, telling each OnUnregister (handle); returns the
    // number removed.
    int RemoveAll(const GLIB_MessageDispatcher& handle);

    int GetCount() const { return static_cast<int>(m_count); }
    int GetShareCount() const { return static_cast<int>(m_shares); }

private:
    struct Entry {
        GLIB_CallbackBase* callback;
        bool live;  // false once removed; the entry stays until no pass runs
    };
    void EndPass();
    void Compact();

    std::vector<Entry> m_entries;
    std::size_t m_count = 0;    // live entries
    int m_passDepth = 0;        // passes running on this state (nested dispatches)
    bool m_hasRemoved = false;  // removed entries wait for the end of the outermost pass
    bool m_dying = false;       // the last share has gone; the state is being freed
    std::uint32_t m_shares = 1;
};
