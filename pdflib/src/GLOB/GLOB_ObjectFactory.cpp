#include "GLOB/GLOB_ObjectFactory.h"

#include <atomic>

#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_Memory_Impl.h"

namespace {

// Trivially destructible, so it stays valid while static objects are torn down.
struct ScratchState {
    std::atomic<int> firstUse;
    std::atomic<int>* users;
    GLOB_Doc* doc;
};

ScratchState& State() {
    static ScratchState s{{0}, nullptr, nullptr};
    return s;
}

}  // namespace

void GLOB_ObjectFactory::Acquire() {
    ScratchState& s = State();
    // The first user makes the document; so does the first user after the
    // last one has released it.
    if (s.firstUse.fetch_add(1) == 0 || !s.users) {
        s.users = new std::atomic<int>(0);
        s.doc = new GLOB_Doc(GLOB_Memory_Impl::NewDoc());
    }
    s.users->fetch_add(1);
}

void GLOB_ObjectFactory::Release() {
    ScratchState& s = State();
    if (!s.users) return;
    if (s.users->fetch_sub(1) == 1) {
        delete s.users;
        s.users = nullptr;
        GLOB_Doc* doc = s.doc;
        s.doc = nullptr;
        delete doc;
    }
}

int GLOB_ObjectFactory::GetUserCount() {
    ScratchState& s = State();
    return s.users ? s.users->load() : 0;
}

GLOB_Doc GLOB_ObjectFactory::GetScratchDoc() {
    // The object layer's own user: makes sure the document exists for code
    // that runs before any other static user is constructed.
    static GLOB_ObjectFactory s_self;
    ScratchState& s = State();
    if (!s.doc) GLIB_FATAL("The scratch document was used after its last release");
    return *s.doc;
}

GLOB_Object GLOB_ObjectFactory::NewArray(int size, bool indirect) { return GetScratchDoc().NewArray(size, indirect); }
GLOB_Object GLOB_ObjectFactory::NewDict(int size, bool indirect) { return GetScratchDoc().NewDict(size, indirect); }
GLOB_Object GLOB_ObjectFactory::NewMark() { return GetScratchDoc().NewMark(); }
GLOB_Object GLOB_ObjectFactory::NewString(const std::string& bytes, bool indirect) {
    return GetScratchDoc().NewString(bytes, indirect);
}
GLOB_Object GLOB_ObjectFactory::NewStream(const GLOB_StreamData& data, const GLOB_Object& dict) {
    return GetScratchDoc().NewStream(data, dict);
}
