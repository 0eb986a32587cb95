/*
 * Keeps a table of modules, each with resources parsed from a line-based text, and serves the
 * Win32 loading calls from it. WIN32_ParseResources reads the text line by line with a Lexer into
 * a resource set; AddModule then stores the finished module under a new handle, from which lookups
 * start. Modules, icons, cursors and found data sit in one ResourceState, guarded by the recursive
 * mutex of iWIN32_GetState(): exported functions that touch it take the lock, internal helpers
 * expect it to be held. Parsing for a new module runs before the lock, while no other thread can
 * see that module.
 */
#include "WIN32/WIN32_Resources.h"

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "GLIB/GLIB_OsText.h"
#include "GLIB/GLIB_String.h"
#include "WIN32/WIN32_Gdi.h"
#include "WIN32/WIN32_System.h"
#include "WIN32/iWIN32_State.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// One loaded module. dataOnly is set by LoadLibraryW and hides the module from GetModuleHandleW;
// modules from WIN32_RegisterModule leave it false.
struct Module {
    std::wstring path;
    WIN32_ResourceSet resources;
    bool dataOnly = false;
};

// Holds a copy of the size, not a link to the resource, so an icon still answers WIN32_GetIconSize
// after its module is freed.
struct Icon {
    int width = 0;
    int height = 0;
};

// What a data handle stands for: a module and a (type, id) pair, not a pointer to bytes. DataOf
// looks both up on every use, so a handle whose module is gone finds nothing instead of reaching
// freed memory.
struct LoadedData {
    HMODULE module = 0;
    std::pair<std::string, int> key;
};

struct ResourceState {
    std::map<HMODULE, std::unique_ptr<Module>> modules;
    std::map<HICON, Icon> icons;
    std::map<std::pair<HMODULE, int>, HCURSOR> cursors;
    std::map<HRSRC, LoadedData> found;  // FindResourceA results; a loaded resource has the same handle
};

// Built on first use. The language makes that first construction thread-safe, but the maps inside
// still need the lock.
ResourceState& Resources() {
    static ResourceState state;
    return state;
}

// Gives null for an unknown handle and leaves the last error alone; ModuleOf is the variant that
// sets it.
Module* FindModule(HMODULE h) {
    auto& m = Resources().modules;
    auto it = m.find(h);
    return it == m.end() ? nullptr : it->second.get();
}

// ---- the resource text ---------------------------------------------------

class Lexer {
public:
    // Keeps a reference to the line, not a copy, so the line must outlive the Lexer and stay
    // unchanged. The parser makes a new Lexer for each line it reads.
    explicit Lexer(const std::string& line) : m_line(line) {}

    bool AtEnd() {
        SkipBlanks();
        return m_pos >= m_line.size();
    }
    // Looks ahead without taking the quote, so an optional text can be told from a following word.
    bool NextIsText() {
        SkipBlanks();
        return m_pos < m_line.size() && m_line[m_pos] == '"';
    }
    // Refuses to start at a quote and leaves it in place for Text. A quote in the middle does not
    // end a word: ab"c is one word.
    bool Word(std::string& out) {
        SkipBlanks();
        if (m_pos >= m_line.size() || m_line[m_pos] == '"') return false;
        size_t start = m_pos;
        while (m_pos < m_line.size() && m_line[m_pos] != ' ' && m_line[m_pos] != '\t') ++m_pos;
        out = m_line.substr(start, m_pos - start);
        return true;
    }
    // Takes a whole word as a decimal number between low and high. On failure out keeps its value,
    // but the word has been used up, so a caller cannot try to read it as something else.
    bool Number(int& out, long long low, long long high) {
        std::string w;
        if (!Word(w) || w.empty()) return false;
        size_t i = 0;
        bool negative = false;
        if (w[0] == '-') {
            negative = true;
            i = 1;
        }
        if (i >= w.size()) return false;
        long long v = 0;
        for (; i < w.size(); ++i) {
            if (w[i] < '0' || w[i] > '9') return false;
            v = v * 10 + (w[i] - '0');
            // Checked at every digit, so a long run of digits is refused well before v could
            // overflow: v is at most 1000000000 when multiplied by 10.
            if (v > 1000000000LL) return false;
        }
        if (negative) v = -v;
        if (v < low || v > high) return false;
        out = static_cast<int>(v);
        return true;
    }
    // A quoted UTF-8 text with escapes.
    bool Text(std::string& out) {
        SkipBlanks();
        if (m_pos >= m_line.size() || m_line[m_pos] != '"') return false;
        ++m_pos;
        out.clear();
        while (m_pos < m_line.size()) {
            char c = m_line[m_pos++];
            if (c == '"') return true;
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash as the last character of the line has nothing to escape, so the text is
            // refused.
            if (m_pos >= m_line.size()) return false;
            char e = m_line[m_pos++];
            switch (e) {
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                // Exactly two hex digits give one raw byte: \x41 is 4 * 16 + 1 = 65, the letter A.
                // A character of several UTF-8 bytes needs one escape for each, as in \xC3\xA9,
                // and becomes one wide character when the whole text is converted later.
                case 'x': {
                    int value = 0;
                    for (int k = 0; k < 2; ++k) {
                        if (m_pos >= m_line.size()) return false;
                        int d = HexDigit(m_line[m_pos++]);
                        if (d < 0) return false;
                        value = value * 16 + d;
                    }
                    out += static_cast<char>(value);
                    break;
                }
                // An unknown escape fails the whole text, and with it the parse, since the callers
                // turn a failed Text into an error.
                default: return false;
            }
        }
        // The line ended before the closing quote; a text cannot run on to the next line.
        return false;
    }

    // Gives -1 for anything but a hex digit. Static and public because ParseColor and the DATA
    // lines use it without a Lexer.
    static int HexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

private:
    void SkipBlanks() {
        while (m_pos < m_line.size() && (m_line[m_pos] == ' ' || m_line[m_pos] == '\t' || m_line[m_pos] == '\r'))
            ++m_pos;
    }
    const std::string& m_line;
    size_t m_pos = 0;
};

std::wstring FromUtf8(const std::string& text) { return GLIB_OsTextToWide(text); }

// Reads exactly six digits as red, green, blue: "FF8000" becomes v = 0xFF8000, which splits into
// 255, 128 and 0. On failure out is unchanged.
bool ParseColor(const std::string& w, COLORREF& out) {
    if (w.size() != 6) return false;
    unsigned v = 0;
    for (char c : w) {
        int d = Lexer::HexDigit(c);
        if (d < 0) return false;
        v = v * 16 + static_cast<unsigned>(d);
    }
    out = RGB(static_cast<BYTE>(v >> 16), static_cast<BYTE>((v >> 8) & 0xFF), static_cast<BYTE>(v & 0xFF));
    return true;
}

// The text gives position and size, the RECT holds edges: 10 20 100 50 becomes left 10, top 20,
// right 110, bottom 70. The ranges keep the sums at 65534 or less.
bool ParseBounds(Lexer& lex, RECT& r) {
    int x, y, w, h;
    if (!lex.Number(x, -32768, 32767) || !lex.Number(y, -32768, 32767) || !lex.Number(w, 0, 32767) ||
        !lex.Number(h, 0, 32767))
        return false;
    r = RECT{x, y, x + w, y + h};
    return true;
}

// Takes words until the line ends or a quote comes up; with none the list stays empty.
void ParseStyles(Lexer& lex, std::vector<std::string>& styles) {
    std::string w;
    while (lex.Word(w)) styles.push_back(w);
}

// Compares exactly, so case counts.
bool HasStyleIn(const std::vector<std::string>& styles, const std::string& style) {
    for (const auto& s : styles)
        if (s == style) return true;
    return false;
}

// Win32 passes a numeric id in place of a name pointer, and such an id has 16 bits.
constexpr long long kMaxId = 65535;

}  // namespace

bool WIN32_DialogItemTemplate::HasStyle(const std::string& style) const { return HasStyleIn(styles, style); }
bool WIN32_DialogTemplate::HasStyle(const std::string& style) const { return HasStyleIn(styles, style); }

// Adds to out without clearing it, and on failure leaves there what was read so far, so a caller
// should drop the set when the result is false. The error text carries the number of the offending
// line, counted from 1.
bool WIN32_ParseResources(const std::string& text, WIN32_ResourceSet& out, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    // Null between resources, set from a DIALOG line to its END; it decides which keywords the
    // loop accepts. It points into out.dialogs, where map elements stay in place, and no other
    // dialog can be added before END.
    WIN32_DialogTemplate* dialog = nullptr;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        Lexer lex(line);
        std::string keyword;
        // Blank lines and lines whose first word starts with '#' are skipped, inside a dialog as
        // well. They are still counted, so that error numbers match the text.
        if (!lex.Word(keyword) || keyword.empty() || keyword[0] == '#') continue;
        if (dialog) {
            if (keyword == "END") {
                dialog = nullptr;
            } else if (keyword == "TITLE") {
                std::string t;
                if (!lex.Text(t)) return fail("TITLE needs a text");
                dialog->title = FromUtf8(t);
            } else if (keyword == "FONT") {
                std::string face;
                int size;
                if (!lex.Text(face) || !lex.Number(size, 1, 200)) return fail("FONT needs a face and a size");
                dialog->fontFace = FromUtf8(face);
                dialog->fontSize = size;
            } else if (keyword == "ITEM") {
                WIN32_DialogItemTemplate item;
                std::string t;
                // The calls run from left to right and each takes its part of the line, so their
                // order is the order of the fields. An item may have the id -1, while resource ids
                // start at 0.
                if (!lex.Number(item.id, -1, kMaxId) || !lex.Word(item.kind) || !ParseBounds(lex, item.bounds))
                    return fail("ITEM needs an id, a kind and bounds");
                // The text is optional: without a quote here, the next words are read as styles.
                if (lex.NextIsText()) {
                    if (!lex.Text(t)) return fail("bad item text");
                    item.text = FromUtf8(t);
                }
                ParseStyles(lex, item.styles);
                // Kinds with blanks (the dialog manager's type names) are written with underscores.
                for (auto& c : item.kind)
                    if (c == '_') c = ' ';
                dialog->items.push_back(std::move(item));
            } else {
                return fail("unknown dialog line " + keyword);
            }
            // Lines inside a dialog stop here and do not reach the resource keywords below.
            continue;
        }
        int id = 0;
        if (keyword == "STRING") {
            std::string t;
            if (!lex.Number(id, 0, kMaxId) || !lex.Text(t)) return fail("STRING needs an id and a text");
            // An id given again replaces the earlier text; the other kinds of resource do the
            // same.
            out.strings[id] = FromUtf8(t);
        } else if (keyword == "BITMAP" || keyword == "ICON") {
            WIN32_ResourceSet::Image image;
            if (!lex.Number(id, 0, kMaxId) || !lex.Number(image.width, 1, 4096) || !lex.Number(image.height, 1, 4096))
                return fail(keyword + " needs an id, a width and a height");
            std::string c;
            // The colour may be left out, and the image then keeps its default. A word that is
            // there must be a valid colour.
            if (lex.Word(c) && !ParseColor(c, image.color)) return fail("bad colour " + c);
            (keyword == "BITMAP" ? out.bitmaps : out.icons)[id] = image;
        } else if (keyword == "CURSOR") {
            if (!lex.Number(id, 0, kMaxId)) return fail("CURSOR needs an id");
            out.cursors.insert(id);
        } else if (keyword == "DATA") {
            std::string type, byte;
            if (!lex.Word(type) || !lex.Number(id, 0, kMaxId)) return fail("DATA needs a type and an id");
            std::vector<BYTE> bytes;
            while (lex.Word(byte)) {
                // Each byte is written with two digits: "0A" gives 10, while "A" alone is an
                // error. A DATA line without bytes is accepted and stored as an empty resource.
                if (byte.size() != 2 || Lexer::HexDigit(byte[0]) < 0 || Lexer::HexDigit(byte[1]) < 0)
                    return fail("bad byte " + byte);
                bytes.push_back(static_cast<BYTE>(Lexer::HexDigit(byte[0]) * 16 + Lexer::HexDigit(byte[1])));
            }
            out.data[{type, id}] = std::move(bytes);
        } else if (keyword == "VERSION") {
            std::string key, value;
            if (!lex.Word(key) || !lex.Text(value)) return fail("VERSION needs a key and a text");
            out.version[key] = FromUtf8(value);
        } else if (keyword == "DIALOG") {
            WIN32_DialogTemplate t;
            if (!lex.Number(t.id, 0, kMaxId) || !ParseBounds(lex, t.bounds)) return fail("DIALOG needs an id and bounds");
            ParseStyles(lex, t.styles);
            // The id is copied first because t is moved from before the second lookup needs it.
            int dialogId = t.id;
            out.dialogs[dialogId] = std::move(t);
            dialog = &out.dialogs[dialogId];
        } else {
            return fail("unknown resource " + keyword);
        }
        // DIALOG and DATA are exempt because their own loops take the remaining words. For the
        // other kinds a leftover is an error, so a surplus field does not go unnoticed.
        if (keyword != "DIALOG" && keyword != "DATA" && !lex.AtEnd()) return fail("unexpected text after " + keyword);
    }
    if (dialog) return fail("DIALOG without END");
    return true;
}

namespace {

// Takes ownership and returns the new handle. The plain pointer is fetched first, since module is
// null after the move.
HMODULE AddModule(std::unique_ptr<Module> module) {
    Module* m = module.get();
    HMODULE h = iWIN32_NewHandle();
    Resources().modules.emplace(h, std::move(module));
    // Version strings are handed on under the module's path, not its handle. A module without any
    // passes nothing on.
    if (!m->resources.version.empty()) iWIN32_SetVersionStrings(m->path, m->resources.version);
    return h;
}

const Module* ModuleOf(HMODULE h) {
    const Module* m = FindModule(h);
    if (!m) SetLastError(ERROR_MOD_NOT_FOUND);
    return m;
}

// "/opt/app/main.dll" gives "main.dll"; a path without '/' comes back whole.
std::wstring ModuleBaseName(const std::wstring& path) {
    size_t slash = path.find_last_of(L'/');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Returns 0 when the text does not parse; nothing is registered then, and error, if given, tells
// the line and the reason.
HMODULE WIN32_RegisterModule(const std::wstring& path, const std::string& resources, std::string* error) {
    auto module = std::make_unique<Module>();
    module->path = path;
    std::string why;
    if (!WIN32_ParseResources(resources, module->resources, why)) {
        if (error) *error = why;
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return 0;
    }
    Lock lock(iWIN32_GetState().mutex);
    return AddModule(std::move(module));
}

// An unknown handle is ignored and sets no error. Pointers into the module's resources, such as
// dialog templates, end with it.
void WIN32_UnregisterModule(HMODULE module) {
    Lock lock(iWIN32_GetState().mutex);
    Resources().modules.erase(module);
}

// The template belongs to the module, and the lock is released on return, so the pointer may be
// used only as long as the module stays loaded.
const WIN32_DialogTemplate* WIN32_FindDialogTemplate(HMODULE module, int id) {
    Lock lock(iWIN32_GetState().mutex);
    const Module* m = FindModule(module);
    if (!m) return nullptr;
    auto it = m->resources.dialogs.find(id);
    return it == m->resources.dialogs.end() ? nullptr : &it->second;
}

// Modules loaded for their data alone are counted too.
std::size_t WIN32_GetModuleCount() {
    Lock lock(iWIN32_GetState().mutex);
    return Resources().modules.size();
}

HMODULE GetModuleHandleW(const wchar_t* name) {
    Lock lock(iWIN32_GetState().mutex);
    if (name) {
        std::wstring n(name);
        // A full path names one module; a bare file name the first loaded module of that name.
        for (const auto& [h, m] : Resources().modules)
            if (!m->dataOnly && m->path == n) return h;
        // A second pass, so that an exact path anywhere in the table wins over a bare name met
        // earlier.
        for (const auto& [h, m] : Resources().modules)
            if (!m->dataOnly && ModuleBaseName(m->path) == n) return h;
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
}

HMODULE GetModuleHandleA(const char* name) {
    // Null is passed on as null, since there is no text to convert.
    if (!name) return GetModuleHandleW(nullptr);
    return GetModuleHandleW(GLIB_ToWide(name).c_str());
}

// size counts the terminator, the result does not. A path of 10 characters in a buffer of 5 gives
// 4 characters and a zero, returns 4 and sets the last error.
DWORD GetModuleFileNameW(HMODULE module, wchar_t* buffer, DWORD size) {
    Lock lock(iWIN32_GetState().mutex);
    const Module* m = ModuleOf(module);
    if (!m || !buffer || size == 0) return 0;
    size_t n = std::min<size_t>(m->path.size(), size - 1);
    std::wmemcpy(buffer, m->path.c_str(), n);
    buffer[n] = 0;
    if (n < m->path.size()) SetLastError(122);  // ERROR_INSUFFICIENT_BUFFER
    return static_cast<DWORD>(n);
}

DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size) {
    Lock lock(iWIN32_GetState().mutex);
    const Module* m = ModuleOf(module);
    if (!m || !buffer || size == 0) return 0;
    // Converted before measuring, because the narrow text may differ in length from the wide one
    // and size counts narrow characters.
    std::string path = GLIB_ToNarrow(m->path);
    size_t n = std::min<size_t>(path.size(), size - 1);
    std::memcpy(buffer, path.c_str(), n);
    buffer[n] = 0;
    if (n < path.size()) SetLastError(122);
    return static_cast<DWORD>(n);
}

// Reads a resource text from disk as a data-only module. Each call adds a module under a handle of
// its own, even for a path already loaded, so every successful load needs its own FreeLibrary.
HMODULE LoadLibraryW(const wchar_t* path) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string osPath;
    if (!GLIB_WideToOsText(path, osPath)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return 0;
    }
    std::ifstream in(osPath, std::ios::binary);
    if (!in) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    // A resource module is small; anything over 16 MiB is not one.
    constexpr std::streamoff kLimit = 16 << 20;
    // The size is checked before the buffer is made, so a huge file costs no memory. A failed seek
    // or tellg gives -1, which the test below also refuses.
    in.seekg(0, std::ios::end);
    std::streamoff length = in.tellg();
    if (length < 0 || length > kLimit) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return 0;
    }
    in.seekg(0);
    std::string text(static_cast<size_t>(length), '\0');
    in.read(text.data(), length);
    auto module = std::make_unique<Module>();
    module->path = path;
    module->dataOnly = true;
    std::string why;
    // A read that comes up short leaves the stream in a failed state and counts as a bad file. An
    // empty file passes and gives a module without resources.
    if (!in || !WIN32_ParseResources(text, module->resources, why)) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return 0;
    }
    Lock lock(iWIN32_GetState().mutex);
    return AddModule(std::move(module));
}

BOOL FreeLibrary(HMODULE module) {
    Lock lock(iWIN32_GetState().mutex);
    auto& m = Resources().modules;
    auto it = m.find(module);
    if (it == m.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Cursor entries are keyed by module handle, so those of this module go with it. erase returns
    // the next entry, which keeps the loop valid while it removes. Icons are left alone and live
    // until DestroyIcon.
    for (auto c = Resources().cursors.begin(); c != Resources().cursors.end();)
        c = c->first.first == module ? Resources().cursors.erase(c) : std::next(c);
    m.erase(it);
    return TRUE;
}

// size counts the terminator: "Hello" with size 4 is stored as "Hel" and returns 3. An empty
// string and a missing one both return 0, but a missing one also sets the last error.
int LoadStringW(HINSTANCE module, UINT id, wchar_t* buffer, int size) {
    Lock lock(iWIN32_GetState().mutex);
    const Module* m = ModuleOf(module);
    if (!m) return 0;
    auto it = m->resources.strings.find(static_cast<int>(id));
    if (it == m->resources.strings.end()) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    if (!buffer || size <= 0) return 0;
    size_t n = std::min<size_t>(it->second.size(), static_cast<size_t>(size - 1));
    std::wmemcpy(buffer, it->second.c_str(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

int LoadStringA(HINSTANCE module, UINT id, char* buffer, int size) {
    Lock lock(iWIN32_GetState().mutex);
    const Module* m = ModuleOf(module);
    if (!m) return 0;
    auto it = m->resources.strings.find(static_cast<int>(id));
    if (it == m->resources.strings.end()) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    if (!buffer || size <= 0) return 0;
    // Converted first, so the cut and the returned length are in narrow characters.
    std::string narrow = GLIB_ToNarrow(it->second);
    size_t n = std::min<size_t>(narrow.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, narrow.c_str(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

// Makes a new bitmap filled with the resource's single colour. The image is copied inside the
// inner block, so the lock is released before CreateDIBSection and the fill.
HBITMAP LoadBitmapA(HINSTANCE module, const char* name) {
    WIN32_ResourceSet::Image image;
    {
        Lock lock(iWIN32_GetState().mutex);
        const Module* m = ModuleOf(module);
        if (!m) return 0;
        // Resources are listed by number alone, so a name given as text takes end() and shares the
        // "not found" branch.
        auto it = IS_INTRESOURCE(name) ? m->resources.bitmaps.find(static_cast<int>(RESOURCE_ID(name)))
                                       : m->resources.bitmaps.end();
        if (it == m->resources.bitmaps.end()) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return 0;
        }
        image = it->second;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = image.width;
    // A negative height makes the rows run from top to bottom.
    info.bmiHeader.biHeight = -image.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, 0, 0);
    if (!bitmap) return 0;
    auto* pixel = static_cast<BYTE*>(bits);
    // At 4 bytes a pixel the rows have no padding, so one run covers the image: 3 by 2 is 6
    // pixels, 24 bytes. The parser's limit of 4096 a side keeps the product within int.
    for (int i = 0; i < image.width * image.height; ++i, pixel += 4) {
        // Pixels of a 32-bit DIB lie in memory as blue, green, red and an unused byte.
        pixel[0] = GetBValue(image.color);
        pixel[1] = GetGValue(image.color);
        pixel[2] = GetRValue(image.color);
        pixel[3] = 0;
    }
    return bitmap;
}

// Each load gives a new handle with its own entry, which the caller ends with DestroyIcon, unlike
// the shared cursors below.
HICON LoadIconA(HINSTANCE module, const char* name) {
    Lock lock(iWIN32_GetState().mutex);
    const Module* m = ModuleOf(module);
    if (!m) return 0;
    auto it = IS_INTRESOURCE(name) ? m->resources.icons.find(static_cast<int>(RESOURCE_ID(name)))
                                   : m->resources.icons.end();
    if (it == m->resources.icons.end()) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    HICON icon = iWIN32_NewHandle();
    Resources().icons[icon] = Icon{it->second.width, it->second.height};
    return icon;
}

BOOL DestroyIcon(HICON icon) {
    Lock lock(iWIN32_GetState().mutex);
    if (Resources().icons.erase(icon) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

// For an unknown icon width and height keep their values.
bool WIN32_GetIconSize(HICON icon, int& width, int& height) {
    Lock lock(iWIN32_GetState().mutex);
    auto it = Resources().icons.find(icon);
    if (it == Resources().icons.end()) return false;
    width = it->second.width;
    height = it->second.height;
    return true;
}

// Goes up with each LoadIconA that succeeds and down with DestroyIcon, so a count that stays high
// shows icons not destroyed.
std::size_t WIN32_GetLiveIconCount() {
    Lock lock(iWIN32_GetState().mutex);
    return Resources().icons.size();
}

HCURSOR LoadCursorA(HINSTANCE module, const char* name) {
    Lock lock(iWIN32_GetState().mutex);
    const Module* m = ModuleOf(module);
    if (!m) return 0;
    // The test for a numeric name comes first, because a pointer to text holds no id to look up.
    if (!IS_INTRESOURCE(name) || !m->resources.cursors.count(static_cast<int>(RESOURCE_ID(name)))) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    // Cursors are shared: every load of one resource gives the same handle.
    auto key = std::make_pair(module, static_cast<int>(RESOURCE_ID(name)));
    auto it = Resources().cursors.find(key);
    if (it != Resources().cursors.end()) return it->second;
    HCURSOR cursor = iWIN32_NewHandle();
    Resources().cursors[key] = cursor;
    return cursor;
}

// Finds a DATA resource, whose type is a text and whose name is a number; other combinations are
// reported as an unknown type.
HRSRC FindResourceA(HMODULE module, const char* name, const char* type) {
    Lock lock(iWIN32_GetState().mutex);
    const Module* m = ModuleOf(module);
    if (!m) return 0;
    if (!type || IS_INTRESOURCE(type) || !IS_INTRESOURCE(name)) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return 0;
    }
    auto key = std::make_pair(std::string(type), static_cast<int>(RESOURCE_ID(name)));
    // The scan tells the two errors apart: if the module has type WAVE with id 1, asking for WAVE
    // 2 reports the name, and asking for another type reports the type.
    if (!m->resources.data.count(key)) {
        bool typeKnown = false;
        for (const auto& entry : m->resources.data) typeKnown = typeKnown || entry.first.first == key.first;
        SetLastError(typeKnown ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
        return 0;
    }
    // Finding the same resource again returns its first handle, so repeated calls do not grow the
    // table.
    for (const auto& [h, found] : Resources().found)
        if (found.module == module && found.key == key) return h;
    HRSRC h = iWIN32_NewHandle();
    Resources().found[h] = LoadedData{module, key};
    return h;
}

namespace {
// Goes from handle to module to bytes, and gives null if any step fails. The pointer leads into
// the module's own storage, so nothing is copied.
const std::vector<BYTE>* DataOf(HRSRC resource) {
    auto it = Resources().found.find(resource);
    if (it == Resources().found.end()) return nullptr;
    const Module* m = FindModule(it->second.module);
    if (!m) return nullptr;
    auto d = m->resources.data.find(it->second.key);
    return d == m->resources.data.end() ? nullptr : &d->second;
}
}  // namespace

// Loading only checks that the data can still be reached and returns the same handle. The module
// comes from that handle, not from the parameter.
HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
    Lock lock(iWIN32_GetState().mutex);
    if (!DataOf(resource)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return 0;
    }
    return resource;
}

// Gives 0 both for an unknown handle and for an empty resource; LockResource tells them apart.
DWORD SizeofResource(HMODULE module, HRSRC resource) {
    Lock lock(iWIN32_GetState().mutex);
    const std::vector<BYTE>* d = DataOf(resource);
    return d ? static_cast<DWORD>(d->size()) : 0;
}

// The address points into the module and holds until the module is removed. Null means an unknown
// handle or a module that is gone.
const void* LockResource(HGLOBAL data) {
    Lock lock(iWIN32_GetState().mutex);
    const std::vector<BYTE>* d = DataOf(data);
    if (!d) return nullptr;
    // An empty resource still has an address.
    static const BYTE kEmpty = 0;
    return d->empty() ? &kEmpty : d->data();
}
