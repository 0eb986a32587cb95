/*
 * Answers registry calls from a text file parsed into a tree of Key objects. Opening a key through
 * a root handle parses the file afresh, and the other calls walk the tree that the last such open
 * left. An open handle stands for a lower-case path, not for a Key, so it outlives a reload and is
 * looked up again when used. Tree, handle table and file name share one Registry object; the
 * exported functions lock its mutex before touching it, and the helpers expect it to be held.
 */
#include "WIN32/WIN32_Registry.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A key and its subkeys, a tree as deep as the file's sections go.
struct Key {
    std::string name;  // as written
    // Borrowed pointers to the objects that byName owns. RegEnumKeyExA counts by this index, since
    // the map alone would give the names in sorted order.
    std::vector<Key*> children;  // in file order
    std::map<std::string, std::unique_ptr<Key>> byName;  // lower-case name -> subkey
    std::map<std::string, std::string> values;  // lower-case name ("" default) -> value
};

// The deepest key a section may name, in levels (as deep as Windows' own
// registry goes); a section deeper than that is skipped.
constexpr std::size_t kMaxDepth = 512;

struct Registry {
    std::mutex mutex;
    std::string file;  // set by WIN32_SetRegistryFile
    Key top;  // its subkeys: the roots and whatever else the file's sections start with
    std::map<HKEY, std::string> open;  // handle -> lower-case full path
    // Starts far below the root handles at 0x80000000, so that RootName does not take an opened
    // key for a root.
    HKEY next = 0x1000;
};

Registry& State() {
    static Registry registry;
    return registry;
}

// The empty result for other handles doubles as the test for "not a root" in the functions below.
std::string RootName(HKEY key) {
    switch (key) {
        case HKEY_CLASSES_ROOT: return "HKEY_CLASSES_ROOT";
        case HKEY_CURRENT_USER: return "HKEY_CURRENT_USER";
        case HKEY_LOCAL_MACHINE: return "HKEY_LOCAL_MACHINE";
        case HKEY_USERS: return "HKEY_USERS";
        default: return std::string();
    }
}

// Works the name out anew on each call, so a changed setting or variable counts from the next
// Load. A variable that is set but empty is passed over like a missing one.
std::string FileToRead(const Registry& r) {
    if (!r.file.empty()) return r.file;
    const char* env = std::getenv("VORN_HOST_CONFIG");
    if (env && *env) return env;
#ifdef VORN_DEFAULT_HOST_CONFIG
    return VORN_DEFAULT_HOST_CONFIG;
#else
    return std::string();
#endif
}

std::string Trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return std::string();
    std::size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// A quoted text with \\ and \" escapes; the position after it.
bool ReadQuoted(const std::string& s, std::size_t& pos, std::string& out) {
    out.clear();
    if (pos >= s.size() || s[pos] != '"') return false;
    for (++pos; pos < s.size(); ++pos) {
        char c = s[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        // A backslash takes the next character as it is, whichever it is, so an escaped quote does
        // not end the text.
        if (c == '\\' && pos + 1 < s.size()) c = s[++pos];
        out += c;
    }
    return false;
}

// The key at a lower-case full path ("hkey_local_machine\\software"), null
// when the file has none.
Key* FindKey(Registry& r, const std::string& path) {
    // Takes one part of the path per round: in "hkey_users\a" the first part ends at the backslash
    // at position 10, and the second runs to the end. Nothing is lowered here, so the caller must
    // pass lower case.
    Key* key = &r.top;
    for (std::size_t at = 0;;) {
        std::size_t slash = path.find('\\', at);
        auto it = key->byName.find(path.substr(at, slash == std::string::npos ? std::string::npos : slash - at));
        if (it == key->byName.end()) return nullptr;
        key = it->second.get();
        if (slash == std::string::npos) return key;
        at = slash + 1;
    }
}

// The key at a path as written, made with the keys above it where missing;
// null when the path is deeper than kMaxDepth.
Key* EnsureKey(Registry& r, const std::string& path) {
    // A path with n backslashes has n + 1 levels, so 511 of them pass and 512 do not. The bound
    // matters because destroying a Key destroys its subkeys from within, one nested call per
    // level.
    if (static_cast<std::size_t>(std::count(path.begin(), path.end(), '\\')) >= kMaxDepth) return nullptr;
    Key* key = &r.top;
    for (std::size_t at = 0;;) {
        std::size_t slash = path.find('\\', at);
        std::string name = path.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
        // For a new name operator[] puts in a null pointer, which the test below fills. A section
        // met again in another case reaches the same Key and keeps the first spelling.
        std::unique_ptr<Key>& child = key->byName[Lower(name)];
        if (!child) {
            child = std::make_unique<Key>();
            child->name = name;
            key->children.push_back(child.get());
        }
        key = child.get();
        if (slash == std::string::npos) return key;
        at = slash + 1;
    }
}

void Load(Registry& r) {
    // The old tree goes first, so a missing or unreadable file leaves an empty registry and no
    // stale keys.
    r.top = Key();
    std::string path = FileToRead(r);
    if (path.empty()) return;
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    // "/etc/app/host.cfg" gives "/etc/app". A file directly under "/" gives an empty text here,
    // which the next line turns into "/".
    std::string folder = path.substr(0, path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/'));
    if (folder.empty() && path.find('/') == 0) folder = "/";
    std::string line;
    Key* current = nullptr;
    while (std::getline(in, line)) {
        // This also removes the '\r' that getline leaves from Windows line ends; with it in place
        // the test for ']' below would fail.
        line = Trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            std::string keyPath = Trim(line.substr(1, line.size() - 2));
            while (!keyPath.empty() && keyPath.back() == '\\') keyPath.pop_back();
            // An empty or too deep section sets current to null, so that its values are skipped
            // and do not land in the section before it.
            current = keyPath.empty() ? nullptr : EnsureKey(r, keyPath);
            continue;
        }
        if (!current) continue;
        std::string name;
        std::size_t pos = 0;
        // For '@' the name stays empty, which is the name RegQueryValueExA looks up for the
        // default value.
        if (line[0] == '@') {
            pos = 1;
        } else if (!ReadQuoted(line, pos, name)) {
            continue;
        }
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
        if (pos >= line.size() || line[pos] != '=') continue;
        ++pos;
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
        std::string value;
        if (!ReadQuoted(line, pos, value)) continue;
        // The search goes on after the folder put in: a folder whose name
        // holds "${ConfigDir}" is no new place to replace.
        for (std::size_t at = 0; (at = value.find("${ConfigDir}", at)) != std::string::npos; at += folder.size())
            value.replace(at, std::strlen("${ConfigDir}"), folder);
        // A name given twice in one key, in whatever case, keeps the later value.
        current->values[Lower(name)] = value;
    }
}

// The full path of a handle (a root or an open key), empty when unknown.
std::string PathOf(Registry& r, HKEY key) {
    std::string root = RootName(key);
    if (!root.empty()) return Lower(root);
    auto it = r.open.find(key);
    return it == r.open.end() ? std::string() : it->second;
}

}  // namespace

LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD options, REGSAM access, HKEY* result) {
    (void)options;
    (void)access;
    if (!result) return static_cast<LONG>(ERROR_INVALID_HANDLE);
    *result = 0;
    Registry& r = State();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (!RootName(key).empty()) Load(r);
    std::string base = PathOf(r, key);
    if (base.empty()) return static_cast<LONG>(ERROR_INVALID_HANDLE);
    std::string path = base;
    if (subKey && *subKey) path += "\\" + Lower(subKey);
    while (!path.empty() && path.back() == '\\') path.pop_back();
    // A root opens even when the file has no section for it. Any other path must be in the tree,
    // including that of an open handle, since a reload may have removed its key.
    if (!RootName(key).empty() && (!subKey || !*subKey)) {
        // A root is always there.
    } else if (!FindKey(r, path)) {
        return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    }
    HKEY handle = r.next++;
    r.open[handle] = path;
    *result = handle;
    return static_cast<LONG>(ERROR_SUCCESS);
}

LONG RegEnumKeyExA(HKEY key, DWORD index, char* name, DWORD* nameLength, DWORD* reserved, char* className,
                   DWORD* classLength, void* lastWriteTime) {
    (void)reserved;
    (void)lastWriteTime;
    Registry& r = State();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::string path = PathOf(r, key);
    if (path.empty() || !nameLength) return static_cast<LONG>(ERROR_INVALID_HANDLE);
    const Key* found = FindKey(r, path);
    // A key that a reload has removed looks here like one without subkeys.
    if (!found || index >= found->children.size()) return static_cast<LONG>(ERROR_NO_MORE_ITEMS);
    const std::string& child = found->children[index]->name;
    // A name of 8 characters needs a buffer of 9. With less, or with a null name, *nameLength
    // becomes 9 and nothing is copied; on success it becomes 8.
    if (!name || child.size() + 1 > *nameLength) {
        *nameLength = static_cast<DWORD>(child.size() + 1);
        return static_cast<LONG>(ERROR_MORE_DATA);
    }
    std::memcpy(name, child.c_str(), child.size() + 1);
    *nameLength = static_cast<DWORD>(child.size());
    // Keys have no class here, so the caller gets an empty text of length 0.
    if (className && classLength && *classLength) className[0] = '\0';
    if (classLength) *classLength = 0;
    return static_cast<LONG>(ERROR_SUCCESS);
}

LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* dataLength) {
    (void)reserved;
    Registry& r = State();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::string path = PathOf(r, key);
    if (path.empty()) return static_cast<LONG>(ERROR_INVALID_HANDLE);
    const Key* found = FindKey(r, path);
    if (!found) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    // Load stored the names in lower case, so the asked name is lowered to match.
    auto value = found->values.find(Lower(valueName ? valueName : ""));
    if (value == found->values.end()) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    if (type) *type = REG_SZ;
    DWORD needed = static_cast<DWORD>(value->second.size() + 1);
    // Null data asks for the size alone and succeeds: for "abc" *dataLength becomes 4.
    if (!data) {
        if (dataLength) *dataLength = needed;
        return static_cast<LONG>(ERROR_SUCCESS);
    }
    // A buffer that is too small stays untouched, and the caller learns the size to come back
    // with.
    if (!dataLength || *dataLength < needed) {
        if (dataLength) *dataLength = needed;
        return static_cast<LONG>(ERROR_MORE_DATA);
    }
    std::memcpy(data, value->second.c_str(), needed);
    *dataLength = needed;
    return static_cast<LONG>(ERROR_SUCCESS);
}

LONG RegCloseKey(HKEY key) {
    Registry& r = State();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Roots are not in the handle table, so closing one succeeds and changes nothing.
    if (!RootName(key).empty()) return static_cast<LONG>(ERROR_SUCCESS);
    return static_cast<LONG>(r.open.erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE);
}

void WIN32_SetRegistryFile(const std::string& path) {
    Registry& r = State();
    std::lock_guard<std::mutex> lock(r.mutex);
    // The loaded tree stays in use until a key is next opened through a root.
    r.file = path;
}

std::string WIN32_GetRegistryFile() {
    Registry& r = State();
    std::lock_guard<std::mutex> lock(r.mutex);
    return FileToRead(r);
}
