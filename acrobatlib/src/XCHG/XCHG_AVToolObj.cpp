/*
 * Registers C++ tool objects with the host and sends the host's tool callbacks to their virtual
 * methods. Register fills the record with static procedures, hands it to the host and enters the
 * returned tool in a registry. Most callbacks receive that tool and look the object up there,
 * while ComputeEnabled receives the record's address instead. Unregister and the destructor
 * destroy the callbacks and take the object out of the registry. The object must not move while
 * registered, because the registry and the record hold its address.
 */
#include "XCHG/XCHG_AVToolObj.h"

#include <cstring>
#include <map>

#include "PDFL/PDFL_CorCalls7.h"
#include "XCHG/XCHG_CallbackGuard.h"
#include "XCHG/XCHG_AVCalls7.h"
#include "XCHG/XCHG_HostTables.h"

namespace {
// The tool objects by their tools. Never destroyed: tool objects are
// members of the plug-in object, a static made before this registry's first
// use and therefore destroyed after it at exit, when a tool object that is
// still registered looks itself up here.
std::map<AVTool, XCHG_AVToolObj*>& Registry() {
    static auto* registry = new std::map<AVTool, XCHG_AVToolObj*>;
    return *registry;
}
}  // namespace

// The procedures the host calls. A tool that is not in the registry yields no object, and the
// procedure then does nothing or answers 0 or ASAtomNull.
struct iXCHG_ToolProcs {
    static XCHG_AVToolObj* Of(AVTool tool) { return XCHG_AVToolObj::FromTool(tool); }

    static XCHG_AVToolObj* OfRecord(void* data) {
        // Compares addresses without reading through data, so a record whose object has left the
        // registry gives null. The scan is linear in the number of registered tools.
        for (const auto& [tool, object] : Registry())
            if (&object->m_record == data) return object;
        return nullptr;
    }

    static void Activate(AVTool tool, ASBool persistent) {
        XCHG_Guard("XCHG_AVToolObj", "PrivateActivate", [&] {
            if (XCHG_AVToolObj* o = Of(tool)) {
                // The state is set before the virtual call, so an override that asks
                // IsPersistentNow already gets the value of this activation.
                o->m_active = 1;
                o->m_persistent = persistent;
                o->Activate(persistent);
            }
        });
    }
    static void Deactivate(AVTool tool) {
        XCHG_Guard("XCHG_AVToolObj", "PrivateDeactivate", [&] {
            if (XCHG_AVToolObj* o = Of(tool)) {
                // Cleared first, so during the override IsPersistentNow falls back to
                // IsPersistent.
                o->m_active = 0;
                o->Deactivate();
            }
        });
    }
    static ASBool DoClick(AVTool tool, AVPageView view, AVDevCoord x, AVDevCoord y, AVFlagBits16 flags, ASInt16 clicks) {
        // The return type is spelled out so that the guard's result is an ASBool whatever type the
        // conditional with 0 has.
        return XCHG_Guard("XCHG_AVToolObj", "DoClick", [&]() -> ASBool {
            XCHG_AVToolObj* o = Of(tool);
            return o ? o->DoClick(view, x, y, flags, clicks) : 0;
        });
    }
    static ASBool AdjustCursor(AVTool tool, AVPageView view, AVDevCoord x, AVDevCoord y) {
        return XCHG_Guard("XCHG_AVToolObj", "AdjustCursor", [&]() -> ASBool {
            XCHG_AVToolObj* o = Of(tool);
            return o ? o->AdjustCursor(view, x, y) : 0;
        });
    }
    static ASBool DoKeyDown(AVTool tool, ASUns16 key, AVFlagBits16 flags) {
        return XCHG_Guard("XCHG_AVToolObj", "DoKeyDown", [&]() -> ASBool {
            XCHG_AVToolObj* o = Of(tool);
            return o ? o->DoKeyDown(key, flags) : 0;
        });
    }
    static ASAtom GetType(AVTool tool) {
        return XCHG_Guard("XCHG_AVToolObj", "GetType", [&]() -> ASAtom {
            XCHG_AVToolObj* o = Of(tool);
            return o ? o->GetType() : ASAtomNull;
        });
    }
    static ASBool IsPersistent(AVTool tool) {
        return XCHG_Guard("XCHG_AVToolObj", "IsPersistent", [&]() -> ASBool {
            XCHG_AVToolObj* o = Of(tool);
            return o ? o->IsPersistent() : 0;
        });
    }
    static ASBool ComputeEnabled(void* data) {
        return XCHG_Guard("XCHG_AVToolObj", "ComputeEnabled", [&]() -> ASBool {
            XCHG_AVToolObj* o = OfRecord(data);
            return o ? o->ComputeEnabled() : 0;
        });
    }

    // Clears each field before destroying its callback, so a second pass over the same record
    // finds nothing to do. This lets the destructor run after Unregister.
    static void DestroyCallbacks(AVToolRec& r) {
        for (ASCallback* c : {&r.activate, &r.deactivate, &r.doClick, &r.adjustCursor, &r.doKeyDown, &r.getType,
                              &r.isPersistent, &r.computeEnabled}) {
            if (!*c) continue;
            ASCallback callback = *c;
            *c = 0;
            PDFL_ASCallbackDestroy(callback);
        }
    }
};

XCHG_AVToolObj::XCHG_AVToolObj() : m_record{}, m_active(0), m_persistent(0), m_tool(0) {
    m_record.size = sizeof(AVToolRec);
}

XCHG_AVToolObj::~XCHG_AVToolObj() {
    // A tool object that dies registered takes its procedures along, so the
    // host cannot call into it; the host's registration stays, inert.
    try {
        iXCHG_ToolProcs::DestroyCallbacks(m_record);
    } catch (...) {
    }
    auto& registry = Registry();
    auto it = registry.find(m_tool);
    // The entry is erased just when it still points here: another object registered under the same
    // tool value would have overwritten it. WillUnregister is not called, since a derived override
    // is out of reach by now.
    if (it != registry.end() && it->second == this) registry.erase(it);
}

void XCHG_AVToolObj::Activate(ASBool) {}
ASBool XCHG_AVToolObj::AdjustCursor(AVPageView, AVDevCoord, AVDevCoord) { return 0; }
ASBool XCHG_AVToolObj::ComputeEnabled() { return 1; }
void XCHG_AVToolObj::Deactivate() {}
void XCHG_AVToolObj::WillUnregister() {}
ASBool XCHG_AVToolObj::DoClick(AVPageView, AVDevCoord, AVDevCoord, AVFlagBits16, ASInt16) { return 0; }
ASBool XCHG_AVToolObj::DoKeyDown(ASUns16, AVFlagBits16) { return 0; }
void XCHG_AVToolObj::DidRegister() {}
ASBool XCHG_AVToolObj::IsPersistent() { return 0; }

XCHG_AVToolObj* XCHG_AVToolObj::FromTool(AVTool tool) {
    auto& registry = Registry();
    auto it = registry.find(tool);
    return it == registry.end() ? nullptr : it->second;
}

// Call this while the object is not registered: the record is wiped without destroying callbacks
// it may hold.
void XCHG_AVToolObj::Register() {
    std::memset(&m_record, 0, sizeof m_record);
    m_record.size = sizeof(AVToolRec);
    ASExtension extension = XCHG_GetExtensionID();
    auto make = [&](auto proc) { return PDFL_ASCallbackCreate(extension, reinterpret_cast<void*>(proc)); };
    m_record.activate = make(&iXCHG_ToolProcs::Activate);
    m_record.deactivate = make(&iXCHG_ToolProcs::Deactivate);
    m_record.doKeyDown = make(&iXCHG_ToolProcs::DoKeyDown);
    m_record.getType = make(&iXCHG_ToolProcs::GetType);
    m_record.isPersistent = make(&iXCHG_ToolProcs::IsPersistent);
    m_record.buttonID = 0;
    m_record.computeEnabled = make(&iXCHG_ToolProcs::ComputeEnabled);
    // This callback gets no tool, so the record's address serves as the key that OfRecord searches
    // for.
    m_record.computeEnabledData = &m_record;
    m_record.doClick = make(&iXCHG_ToolProcs::DoClick);
    m_record.adjustCursor = make(&iXCHG_ToolProcs::AdjustCursor);
    m_tool = XCHG_AVAppRegisterTool(&m_record);
    // The key is known once the host has returned the tool. On a first registration, a procedure
    // called earlier than this finds no object.
    Registry()[m_tool] = this;
    // Comes last, so an override can already use m_tool and FromTool.
    DidRegister();
}

void XCHG_AVToolObj::Unregister() {
    // Runs first, while the callbacks still exist and FromTool still finds the object. m_tool
    // keeps its value afterwards.
    WillUnregister();
    iXCHG_ToolProcs::DestroyCallbacks(m_record);
    auto& registry = Registry();
    auto it = registry.find(m_tool);
    if (it != registry.end() && it->second == this) registry.erase(it);
}

// While active, the host's choice counts: activated with persistent 1, this gives 1 even if
// IsPersistent returns 0. After deactivation it gives 0 again.
ASBool XCHG_AVToolObj::IsPersistentNow() { return m_active ? m_persistent : IsPersistent(); }
