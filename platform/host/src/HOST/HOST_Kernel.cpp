/*
 * Holds the process-wide registry through which function tables are found by name and version,
 * together with extension names, callback handles and configuration values. All of it sits in one
 * state object created on first use. FindTable and MakeHandshakeRec register the host's own tables
 * first, so a lookup works without a separate start-up call. Nothing here takes a lock.
 */
#include "HOST/HOST_Kernel.h"

#include <cstring>
#include <map>
#include <vector>

#include "HOST/HOST_ASExtra.h"
#include "HOST/HOST_AcroSupport.h"
#include "HOST/HOST_Core.h"
#include "HOST/HOST_Cos.h"
#include "HOST/HOST_DocWarnings.h"
#include "HOST/HOST_Errors.h"
#include "HOST/HOST_HandleTable.h"
#include "HOST/HOST_PDModel.h"

namespace {

struct KernelState {
    std::vector<const HOST_Table*> tables;
    std::vector<std::string> extensions;  // extension n at index n - 1
    // The table owns a small heap cell holding each procedure pointer, so Find yields a pointer to
    // that pointer.
    HOST_HandleTable<void*> callbacks;
    std::map<std::string, ASUns32> configuration{{"CanEdit", 1}};
    bool initialized = false;
};

KernelState& Kernel() {
    static KernelState state;
    return state;
}

}  // namespace

ASCallback HOST_Kernel::AddCallback(void* proc) {
    ASCallback handle = Kernel().callbacks.Add(std::make_unique<void*>(proc));
    if (!handle) HOST_Errors::Raise(HOST_ErrSysGeneral, HOST_ErrNoMemory, "too many callbacks");
    return handle;
}

void HOST_Kernel::RemoveCallback(ASCallback callback) { Kernel().callbacks.Remove(callback); }

void HOST_Kernel::Initialize() {
    KernelState& s = Kernel();
    if (s.initialized) return;
    // Set before registering, so the host's tables are entered once; one that is unregistered
    // later does not come back.
    s.initialized = true;
    RegisterTable(&HOST_Core::GetTable());
    RegisterTable(&HOST_AcroSupport::GetTable());
    RegisterTable(&HOST_Cos::GetTable());
    RegisterTable(&HOST_PDModel::GetTable());
    RegisterTable(&HOST_ASExtra::GetTable());
    RegisterTable(&HOST_DocWarnings::GetTable());
}

// Keeps the pointer, not a copy, so the table and its name must outlive the registration. A table
// with the same name and version takes the old one's place, which keeps each pair unique.
void HOST_Kernel::RegisterTable(const HOST_Table* table) {
    if (!table || !table->name) return;
    KernelState& s = Kernel();
    for (auto& t : s.tables) {
        if (std::strcmp(t->name, table->name) == 0 && t->version == table->version) {
            t = table;
            return;
        }
    }
    s.tables.push_back(table);
}

void HOST_Kernel::UnregisterTable(const char* name, ASUns32 version) {
    if (!name) return;
    auto& tables = Kernel().tables;
    for (auto it = tables.begin(); it != tables.end(); ++it) {
        if (std::strcmp((*it)->name, name) == 0 && (*it)->version == version) {
            tables.erase(it);
            return;
        }
    }
}

// Picks the lowest version that is at least the one asked for: with versions 1, 3 and 5
// registered, asking for 2 gives 3, and asking for 6 gives null.
const HOST_Table* HOST_Kernel::FindTable(const char* name, ASUns32 version) {
    Initialize();
    if (!name) return nullptr;
    const HOST_Table* best = nullptr;
    for (const HOST_Table* t : Kernel().tables) {
        if (std::strcmp(t->name, name) != 0 || t->version < version) continue;
        if (!best || t->version < best->version) best = t;
    }
    return best;
}

ASExtension HOST_Kernel::NewExtension(const std::string& fileName) {
    KernelState& s = Kernel();
    s.extensions.push_back(fileName);
    // Numbers start at 1, leaving 0 as no extension; entries are never removed, so a number keeps
    // its meaning.
    return static_cast<ASExtension>(s.extensions.size());
}

std::string HOST_Kernel::GetExtensionFileName(ASExtension extension) {
    KernelState& s = Kernel();
    if (extension == 0 || extension > s.extensions.size()) return std::string();
    return s.extensions[extension - 1];
}

HOST_HandshakeRec HOST_Kernel::MakeHandshakeRec(ASExtension extension) {
    Initialize();
    HOST_HandshakeRec rec{};
    rec.handshakeVersion = 0x20000;
    rec.extensionID = extension;
    rec.coreTable = FindTable("Core", 0x20000);
    rec.handshakeCallback = 0;
    return rec;
}

void* HOST_Kernel::GetCallbackProc(ASCallback callback) {
    void** proc = Kernel().callbacks.Find(callback);
    return proc ? *proc : nullptr;
}

size_t HOST_Kernel::CountCallbacks() { return Kernel().callbacks.Count(); }

void HOST_Kernel::SetConfiguration(const std::string& key, ASUns32 value) { Kernel().configuration[key] = value; }

// An unknown key reads as 0, the same as a key set to 0, and the lookup does not add it.
ASUns32 HOST_Kernel::GetConfiguration(const std::string& key) {
    auto& c = Kernel().configuration;
    auto it = c.find(key);
    return it == c.end() ? 0 : it->second;
}
