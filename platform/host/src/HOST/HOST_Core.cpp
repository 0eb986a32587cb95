#include "HOST/HOST_Core.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "HOST/HOST_Errors.h"
#include "HOST/HOST_Exception.h"
#include "HOST/HOST_Guard.h"
#include "HOST/HOST_HandleTable.h"
#include "HOST/HOST_Kernel.h"

namespace {

// Looks atoms up by any text (a C string, a view) without making a string.
struct AtomHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

struct AtomTable {
    std::deque<std::string> texts;  // a deque: the texts handed out never move
    std::unordered_map<std::string, ASAtom, AtomHash, std::equal_to<>> atoms;
};

// Finds an atom's text. Looking up by view needs C++20's heterogeneous lookup
// of unordered containers; the clang build compiles this library as C++17
// (see CMakeLists.txt) and looks up a string made for the purpose.
std::unordered_map<std::string, ASAtom, AtomHash, std::equal_to<>>::const_iterator FindAtom(const AtomTable& t,
                                                                                          std::string_view text) {
#if defined(__cpp_lib_generic_unordered_lookup) && __cpp_lib_generic_unordered_lookup >= 201811L
    return t.atoms.find(text);
#else
    return t.atoms.find(std::string(text));
#endif
}

AtomTable& Atoms() {
    static AtomTable table;
    return table;
}

// The atoms met last, by a quick hash of their text: dictionary keys and
// names are looked up again and again, and the full hash of a text and the
// table's lookup cost several times a look here. An entry holds the atom
// plus one (0: empty, so the table needs no initialising); two bytes an
// entry keep it to one page of memory.
std::array<std::uint16_t, 1024> g_recentAtoms{};

size_t RecentIndex(std::string_view text) {
    const size_t n = text.size();
    std::uint64_t a = 0, b = 0;
    if (n >= 8) {
        std::memcpy(&a, text.data(), 8);
        std::memcpy(&b, text.data() + n - 8, 8);
    } else {
        for (size_t i = 0; i < n; ++i) a = (a << 8) | static_cast<unsigned char>(text[i]);
    }
    std::uint64_t h = (a ^ (b * 0x9E3779B97F4A7C15ull) ^ n) * 0xFF51AFD7ED558CCDull;
    return static_cast<size_t>(h >> 54);  // 10 bits: the table's 1024 entries
}

// The atom of a text, made when it has none yet.
ASAtom AtomOfText(std::string_view text) {
    AtomTable& t = Atoms();
    std::uint16_t& recent = g_recentAtoms[RecentIndex(text)];
    if (recent != 0 && std::string_view(t.texts[recent - 1u]) == text) return static_cast<ASAtom>(recent - 1u);
    auto it = FindAtom(t, text);
    if (it != t.atoms.end()) {
        recent = static_cast<std::uint16_t>(it->second + 1u);
        return it->second;
    }
    if (t.texts.size() >= ASAtomNull) HOST_Errors::Raise(HOST_ErrSysGeneral, HOST_ErrTooManyAtoms);
    ASAtom atom = static_cast<ASAtom>(t.texts.size());
    t.texts.emplace_back(text);
    t.atoms.emplace(t.texts.back(), atom);
    recent = static_cast<std::uint16_t>(atom + 1u);
    return atom;
}

int& FrameDepth() {
    static int depth = 0;
    return depth;
}

}  // namespace

void HOST_Core::ASRaise(ASErrorCode code) { HOST_Errors::Raise(code); }

void HOST_Core::ASPushExceptionFrame(void* environment, ASRestoreProc restore) { ++FrameDepth(); }

void HOST_Core::ASPopExceptionFrame() {
    if (FrameDepth() > 0) --FrameDepth();
}

ASErrorCode HOST_Core::ASGetExceptionErrorCode() { return HOST_Errors::GetCurrent(); }

int HOST_Core::GetFrameDepth() { return FrameDepth(); }

ASAtom HOST_Core::ASAtomFromString(const char* text) {
    return HOST_Guarded([&] {
        if (!text) HOST_Errors::Raise(HOST_ErrSysGeneral, HOST_ErrBadParameter, "null atom text");
        return AtomOfText(text);
    });
}

ASAtom HOST_Core::AtomFromName(const std::string& name) {
    std::string_view text(name);
    if (!text.empty() && text.front() == '/') text.remove_prefix(1);
    if (text.find('\0') != std::string_view::npos)
        HOST_Errors::Raise(HOST_ErrSysCos, HOST_ErrCosBadObject, "the name /" + std::string(text.substr(0, text.find('\0'))) +
                                                                     "#00... holds a NUL byte");
    // Looked up as it stands: names are mostly dictionary keys that have
    // their atom already, and copying each into a string cost more than the
    // lookup.
    return HOST_Guarded([&] { return AtomOfText(text); });
}

ASBool HOST_Core::ASAtomExistsForString(const char* text, ASAtom* atom) {
    return HOST_Guarded([&]() -> ASBool {
        if (!text) return 0;
        AtomTable& t = Atoms();
        auto it = FindAtom(t, text);
        if (it == t.atoms.end()) return 0;
        if (atom) *atom = it->second;
        return 1;
    });
}

const char* HOST_Core::ASAtomGetString(ASAtom atom) {
    return HOST_Guarded([&] {
        AtomTable& t = Atoms();
        if (atom >= t.texts.size())
            HOST_Errors::Raise(HOST_ErrSysGeneral, HOST_ErrBadParameter, "atom " + std::to_string(atom) + " does not exist");
        return t.texts[atom].c_str();
    });
}

ASCallback HOST_Core::ASCallbackCreate(ASExtension extension, void* proc) {
    return HOST_Guarded([&] {
        return HOST_Kernel::AddCallback(proc);
    });
}

void HOST_Core::ASCallbackDestroy(ASCallback callback) {
    HOST_Guarded([&] {
        HOST_Kernel::RemoveCallback(callback);
    });
}

const HOST_Table* HOST_Core::ASExtensionMgrGetHFT(ASAtom name, ASUns32 version) {
    return HOST_Guarded([&]() -> const HOST_Table* {
        AtomTable& t = Atoms();
        if (name >= t.texts.size()) return nullptr;
        return HOST_Kernel::FindTable(t.texts[name].c_str(), version);
    });
}

ASUns32 HOST_Core::ASGetConfiguration(ASAtom key) {
    return HOST_Guarded([&]() -> ASUns32 {
        AtomTable& t = Atoms();
        if (key >= t.texts.size()) return 0;
        return HOST_Kernel::GetConfiguration(t.texts[key]);
    });
}

ASInt32 HOST_Core::ASExtensionGetFileName(ASExtension extension, char* buffer, ASInt32 size) {
    return HOST_Guarded([&]() -> ASInt32 {
        if (!buffer || size <= 0) return 0;
        std::string name = HOST_Kernel::GetExtensionFileName(extension);
        size_t n = std::min(name.size(), static_cast<size_t>(size - 1));
        std::memcpy(buffer, name.data(), n);
        buffer[n] = '\0';
        return static_cast<ASInt32>(n);
    });
}

const HOST_Table& HOST_Core::GetTable() {
    static HOST_Entry entries[HOST_CORE_COUNT] = {};
    static HOST_Table table = [] {
        entries[HOST_SEL_ASRaise] = HOST_ToEntry(&ASRaise);
        entries[HOST_SEL_ASPushExceptionFrame] = HOST_ToEntry(&ASPushExceptionFrame);
        entries[HOST_SEL_ASPopExceptionFrame] = HOST_ToEntry(&ASPopExceptionFrame);
        entries[HOST_SEL_ASGetExceptionErrorCode] = HOST_ToEntry(&ASGetExceptionErrorCode);
        entries[HOST_SEL_ASAtomFromString] = HOST_ToEntry(&ASAtomFromString);
        entries[HOST_SEL_ASAtomExistsForString] = HOST_ToEntry(&ASAtomExistsForString);
        entries[HOST_SEL_ASAtomGetString] = HOST_ToEntry(&ASAtomGetString);
        entries[HOST_SEL_ASCallbackCreate] = HOST_ToEntry(&ASCallbackCreate);
        entries[HOST_SEL_ASCallbackDestroy] = HOST_ToEntry(&ASCallbackDestroy);
        entries[HOST_SEL_ASExtensionMgrGetHFT] = HOST_ToEntry(&ASExtensionMgrGetHFT);
        entries[HOST_SEL_ASGetConfiguration] = HOST_ToEntry(&ASGetConfiguration);
        entries[HOST_SEL_ASExtensionGetFileName] = HOST_ToEntry(&ASExtensionGetFileName);
        return HOST_Table{"Core", HOST_CORE_VERSION, HOST_CORE_COUNT, entries};
    }();
    return table;
}
