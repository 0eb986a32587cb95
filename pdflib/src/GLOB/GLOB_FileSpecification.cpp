#include "GLOB/GLOB_FileSpecification.h"

#include "GFIL/GFIL_FileSystemPosix.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_String.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_NameConstants.h"
#include "GLOB/GLOB_ObjectFactory.h"

namespace {

GLOB_Doc DocOrScratch(GLOB_Doc* document) {
    return document ? *document : GLOB_ObjectFactory::GetScratchDoc();
}

bool IsNullOrAbsent(const GLOB_Object& o) { return o.IsNullHandle() || o.GetType() == GLOB_TypeNull; }

[[noreturn]] void Fail(const char* head, const std::string& text) {
    GLIB_Exception e(1151044, (std::string(head) + text).c_str(), __FILE__, __LINE__);
    e.SetParameter(0, GLIB_ToWide(text).c_str());
    throw e;
}

bool IsStringOf(const GLOB_Object& o) { return !o.IsNullHandle() && o.GetType() == GLOB_TypeString; }

}  // namespace

GLOB_FileSpecification::GLOB_FileSpecification(GLOB_Doc* document)
    : GLOB_Object(DocOrScratch(document).NewString("", true)) {}

GLOB_FileSpecification::GLOB_FileSpecification(const GFIL_FileSpec& file, bool absolute, GLOB_Doc* document)
    : GLOB_Object(DocOrScratch(document).NewString("", false)) {
    GFIL_FileSpec base;
    // SetPath also writes an absolute path when the document's file has no path, so passing false
    // for absolute gives a relative path only where one can be formed.
    if (!absolute) base = DocOrScratch(document).GetFileSpec();
    SetPath("F", file, base);
}

// ---------------------------------------------------------------------------
// Path strings.

std::vector<std::wstring> GLOB_FileSpecification::SplitPath(const std::string& text, bool* absolute) {
    size_t pos = 0;
    int utf16 = 0;  // 1 big-endian, 2 little-endian
    if (text.size() >= 2) {
        unsigned char a = static_cast<unsigned char>(text[0]), b = static_cast<unsigned char>(text[1]);
        // The two-byte mark is skipped before the test for a leading "/", which is one byte even
        // in UTF-16 text. FE FF 2F 00 61 is therefore absolute with the single component "a".
        if (a == 0xFE && b == 0xFF) utf16 = 1;
        if (a == 0xFF && b == 0xFE) utf16 = 2;
        if (utf16) pos = 2;
    }
    bool abs = pos < text.size() && text[pos] == '/';
    if (abs) ++pos;
    if (absolute) *absolute = abs;
    std::vector<std::wstring> out;
    std::string bytes;
    // Converts the bytes gathered for one component and starts the next. In UTF-16 text an odd
    // last byte is dropped, since the loop needs two bytes per unit. An empty buffer still adds an
    // empty component.
    auto flush = [&]() {
        std::wstring c;
        if (utf16) {
            for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
                unsigned hi = static_cast<unsigned char>(bytes[i + (utf16 == 1 ? 0 : 1)]);
                unsigned lo = static_cast<unsigned char>(bytes[i + (utf16 == 1 ? 1 : 0)]);
                unsigned unit = hi * 256 + lo;
                // A surrogate pair becomes the one code point it stands for.
                if (unit >= 0xDC00 && unit <= 0xDFFF && !c.empty()) {
                    // D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, stored
                    // over the high half already in c. This relies on wchar_t holding more than 16
                    // bits.
                    unsigned prev = static_cast<unsigned>(c.back());
                    if (prev >= 0xD800 && prev <= 0xDBFF) {
                        c.back() = static_cast<wchar_t>(0x10000 + ((prev - 0xD800) << 10) + (unit - 0xDC00));
                        continue;
                    }
                }
                c.push_back(static_cast<wchar_t>(unit));
            }
        } else {
            for (char ch : bytes) c.push_back(static_cast<wchar_t>(static_cast<unsigned char>(ch)));
        }
        out.push_back(c);
        bytes.clear();
    };
    // Tells whether text follows the last separator, so "a/" gives just "a", while "a//b" keeps
    // the empty component in the middle: "a", "", "b".
    bool any = false;
    for (; pos < text.size(); ++pos) {
        char ch = text[pos];
        any = true;
        if (ch == '/') {
            // The escape is undone in the raw bytes, before any UTF-16 pairing, because EncodePath
            // also escapes byte by byte. "a\/b" stays one component, with the stored "\"
            // overwritten by "/".
            if (!bytes.empty() && bytes.back() == '\\') {
                bytes.back() = '/';
                continue;
            }
            flush();
            any = false;
            continue;
        }
        bytes.push_back(ch);
    }
    if (any) flush();
    return out;
}

// One character above 127 anywhere switches the whole string to big-endian UTF-16, because the
// mark stands once, at the front. The separators stay single bytes, as SplitPath expects: an
// absolute path with the one component U+00E9 becomes FE FF 2F 00 E9.
std::string GLOB_FileSpecification::EncodePath(const std::vector<std::wstring>& components, bool absolute) {
    bool wide = false;
    for (const auto& c : components)
        for (wchar_t ch : c)
            if (static_cast<unsigned long>(ch) > 127) wide = true;
    std::string out;
    if (wide) out += "\xFE\xFF";
    if (absolute) out += '/';
    for (size_t i = 0; i < components.size(); ++i) {
        if (i) out += '/';
        if (!wide) {
            out += GLIB_ToNarrow(components[i]);
            continue;
        }
        for (wchar_t ch : components[i]) {
            unsigned long v = static_cast<unsigned long>(ch);
            // Code points beyond 16 bits are written as surrogate pairs.
            unsigned units[2];
            int n = 1;
            if (v > 0xFFFF) {
                v -= 0x10000;
                units[0] = 0xD800 + static_cast<unsigned>(v >> 10);
                units[1] = 0xDC00 + static_cast<unsigned>(v & 0x3FF);
                n = 2;
            } else {
                units[0] = static_cast<unsigned>(v);
            }
            for (int k = 0; k < n; ++k) {
                for (unsigned byte : {units[k] >> 8, units[k] & 0xFF}) {
                    // Either half of a unit can be 2F, and SplitPath looks at bytes, so U+012F is
                    // written as 01 5C 2F to keep it from reading as a separator.
                    if (byte == '/') out += '\\';
                    out += static_cast<char>(byte);
                }
            }
        }
    }
    return out;
}

std::vector<std::wstring> GLOB_FileSpecification::FileComponents(const GFIL_FileSpec& file) {
    std::vector<std::wstring> out;
    std::wstring path = GFIL_GetPath(file);
    std::wstring part;
    for (wchar_t ch : path) {
        if (ch == L'/') {
            if (!part.empty()) out.push_back(part);
            part.clear();
        } else {
            part.push_back(ch);
        }
    }
    if (!part.empty()) out.push_back(part);
    return out;
}

// ---------------------------------------------------------------------------
// Reading.

GLOB_Object GLOB_FileSpecification::Get(const std::string& key) const {
    // Makes a plain string look like a dictionary that has only F, so the readers below need no
    // separate case for it. A missing entry comes back as a null handle.
    if (IsNullHandle()) return GLOB_Object();
    int type = GetType();
    if (type == GLOB_TypeDict) {
        GLOB_Object v;
        if (GLOB_Object::Lookup(key, v)) return v;
        return GLOB_Object();
    }
    if (type == GLOB_TypeString && key == GLOB_KeyF()) return *this;
    return GLOB_Object();
}

std::string GLOB_FileSpecification::GetString() const {
    // DOS wins over F when it is a string; a DOS entry of another type falls through to F. Mac and
    // Unix are not consulted.
    GLOB_Object dos = Get(GLOB_KeyDOS());
    if (IsStringOf(dos)) return dos.GetString();
    GLOB_Object f = Get(GLOB_KeyF());
    if (IsStringOf(f)) return f.GetString();
    return std::string();
}

bool GLOB_FileSpecification::IsAbsolute() const {
    std::string s = GetString();
    if (!s.empty() && s[0] == '/') return true;
    if (s.size() >= 3 && ((s[0] == '\xFE' && s[1] == '\xFF') || (s[0] == '\xFF' && s[1] == '\xFE')) && s[2] == '/')
        return true;
    return false;
}

std::wstring GLOB_FileSpecification::GetFileName() const {
    std::vector<std::wstring> c = SplitPath(GetString(), nullptr);
    return c.empty() ? std::wstring() : c.back();
}

// Builds the component list from the root in a fixed order: split, reject, prepend the document's
// folder, drop ".", then fold each "..". With a document at /docs/in/a.pdf, "../b.pdf" becomes
// docs, in, .., b.pdf and ends as docs, b.pdf.
std::vector<std::wstring> GLOB_FileSpecification::Resolve(const std::string& text,
                                                         std::vector<std::wstring>* folder) const {
    bool absolute = false;
    std::vector<std::wstring> comps = SplitPath(text, &absolute);
    if (comps.empty()) Fail("Invalid file specification ", text);
    for (const std::wstring& c : comps) {
        // A component is one name: a "/" or a zero inside it (possible
        // through "\/" escapes) would change the path's structure.
        if (c.find(L'/') != std::wstring::npos || c.find(L'\0') != std::wstring::npos)
            Fail("Invalid file specification ", text);
    }
    if (folder) folder->clear();
    if (!absolute) {
        GLOB_Doc doc = IsNullHandle() ? GLOB_Doc() : GetDoc();
        if (!doc.IsValid()) Fail("Invalid relative file specification ", text);
        std::vector<std::wstring> base = FileComponents(doc.GetFileSpec());
        if (!base.empty()) base.pop_back();
        if (folder) *folder = base;
        comps.insert(comps.begin(), base.begin(), base.end());
    }
    // "." names the folder it stands in.
    std::vector<std::wstring> kept;
    for (const auto& c : comps)
        if (c != L".") kept.push_back(c);
    comps.swap(kept);
    // A leading ".." would climb above the root, and a trailing one would name a folder instead of
    // a file.
    if (comps.empty() || comps.front() == L".." || comps.back() == L"..")
        Fail("Invalid relative file specification ", text);
    for (size_t i = 0; i + 1 < comps.size();) {
        if (comps[i + 1] == L"..") {
            // Nothing may be folded away at the root, so "/a/../b" is refused; this also keeps the
            // unsigned i from wrapping at --i.
            if (i == 0) Fail("Invalid relative file specification ", text);
            comps.erase(comps.begin() + static_cast<std::ptrdiff_t>(i), comps.begin() + static_cast<std::ptrdiff_t>(i) + 2);
            // Steps back one name, since the next ".." now belongs to it: a, b, c, .., .., d
            // shrinks to a, b, .., d and then to a, d.
            --i;
            continue;
        }
        ++i;
    }
    if (comps.empty() || comps.front() == L"..") Fail("Invalid relative file specification ", text);
    return comps;
}

GFIL_FileSpec GLOB_FileSpecification::ToFileSpec(bool allowOutsideDocumentFolder) const {
    std::string text = GetString();
    std::vector<std::wstring> folder;
    std::vector<std::wstring> comps = Resolve(text, &folder);
    // The test has to run on folded components, as docs, .., x would otherwise match the folder
    // docs. Whole names are compared, so /docs2/x does not count as inside /docs. At least one
    // name must follow the folder, and an empty folder admits nothing.
    if (!allowOutsideDocumentFolder) {
        if (folder.empty()) {
            // Absolute, or no document folder to resolve against: the
            // document's own folder is all a path from it may reach.
            GLOB_Doc doc = IsNullHandle() ? GLOB_Doc() : GetDoc();
            folder = doc.IsValid() ? FileComponents(doc.GetFileSpec()) : std::vector<std::wstring>();
            if (!folder.empty()) folder.pop_back();
        }
        bool inside = !folder.empty() && comps.size() > folder.size();
        for (size_t i = 0; inside && i < folder.size(); ++i) inside = comps[i] == folder[i];
        if (!inside) Fail("File specification outside the document's folder: ", text);
    }
    std::wstring path;
    for (const auto& c : comps) path += L"/" + c;
    return GFIL_CopyFileSpec(path);
}

std::wstring GLOB_FileSpecification::ToDOSPath() const {
    std::vector<std::wstring> comps = Resolve(GetString(), nullptr);
    std::wstring out;
    // A one-character first component is taken as a drive letter, anything else as a network root:
    // c, dir, f gives c:\dir\f and server, share, f gives \\server\share\f. Resolve never returns
    // an empty list, so front() is valid.
    if (comps.front().size() == 1)
        out = comps.front() + L":";
    else
        out = L"\\\\" + comps.front();
    for (size_t i = 1; i < comps.size(); ++i) out += L"\\" + comps[i];
    return out;
}

bool GLOB_FileSpecification::GetFileSystem(std::string* name) const {
    GLOB_Object fs = Get(GLOB_KeyFS());
    if (fs.IsNullHandle() || fs.GetType() != GLOB_TypeName) return false;
    if (name) *name = fs.GetName();
    return true;
}

bool GLOB_FileSpecification::IsVolatile() const {
    GLOB_Object v = Get(GLOB_KeyV());
    return !v.IsNullHandle() && v.GetType() == GLOB_TypeBoolean && v.GetBoolean();
}

bool GLOB_FileSpecification::GetFileID(std::string* first, std::string* second) const {
    GLOB_Object id = Get(GLOB_KeyID());
    if (id.IsNullHandle() || id.GetType() != GLOB_TypeArray || id.Length() != 2) return false;
    // Both halves are checked before either output is written, so on failure the caller's strings
    // keep their values.
    GLOB_Object a = id.GetAt(0), b = id.GetAt(1);
    if (!IsStringOf(a) || !IsStringOf(b)) return false;
    if (first) *first = a.GetString();
    if (second) *second = b.GetString();
    return true;
}

bool GLOB_FileSpecification::Validate(const GLOB_Object& object, std::string* report) {
    std::string text;
    auto validString = [&](const std::string& key, const GLOB_Object& v) {
        if (IsStringOf(v)) {
            if (!v.GetString().empty()) return true;
            text += "Empty " + key + " string.\n";
            return false;
        }
        text += "Invalid " + key + " object of type: " + GLOB_Object::TypeName(v.IsNullHandle() ? 0 : v.GetType()) +
                ".\n";
        return false;
    };
    if (!object.IsNullHandle() && object.GetType() == GLOB_TypeDict) {
        GLOB_Object v;
        if (object.Lookup(GLOB_KeyType(), v) && !(v.GetType() == GLOB_TypeName && v.GetName() == GLOB_KeyFilespec()))
            text += GLOB_KeyType() + " must be the name " + GLOB_KeyFilespec() + "\n";
        if (object.Lookup(GLOB_KeyFS(), v) && v.GetType() != GLOB_TypeName)
            text += std::string("Invalid file system name of type ") + GLOB_Object::TypeName(v.GetType()) + "\n";
        if (object.Lookup(GLOB_KeyID(), v) &&
            !(v.GetType() == GLOB_TypeArray && v.Length() == 2 && IsStringOf(v.GetAt(0)) && IsStringOf(v.GetAt(1))))
            text += "Invalid file identifier\n";
        if (object.Lookup(GLOB_KeyV(), v) && v.GetType() != GLOB_TypeBoolean)
            text += std::string("Invalid volatile flag of type: ") + GLOB_Object::TypeName(v.GetType()) + "\n";
        bool anyValid = false;
        for (const std::string* key : {&GLOB_KeyF(), &GLOB_KeyMac(), &GLOB_KeyDOS(), &GLOB_KeyUnix()}) {
            // validString runs for each key present, so one empty or mistyped string makes the
            // object invalid even if another is good; anyValid only decides whether the final line
            // is added.
            if (object.Lookup(*key, v) && validString(*key, v)) anyValid = true;
        }
        if (!anyValid) text += "File specification string is not defined.\n";
    } else {
        validString(GLOB_KeyF(), object);
    }
    if (report) *report += text;
    return text.empty();
}

// ---------------------------------------------------------------------------
// Writing.

void GLOB_FileSpecification::Put(const std::string& key, const GLOB_Object& value) {
    // Keeps the object a plain string while only F is set. The first other entry with a value
    // turns it into a dictionary that carries the old text as F. Both cases assign another object
    // to this handle, so later calls edit that one and not the object it referred to before.
    GLOB_Doc doc = GetDoc();
    bool nullValue = IsNullOrAbsent(value);
    int type = IsNullHandle() ? GLOB_TypeNull : GetType();
    if (type != GLOB_TypeDict) {
        if (key == GLOB_KeyF()) {
            GLOB_Object replacement;
            if (!nullValue)
                replacement = value.GetImpl() == GetImpl() ? value : doc.Copy(value, 1);
            else
                replacement = doc.NewString("", false);
            GLOB_Object::operator=(replacement);
            return;
        }
        // A string has no other entries, so removing one must not create a dictionary.
        if (nullValue) return;
        std::string old = type == GLOB_TypeString ? GLOB_Object::GetString() : std::string();
        GLOB_Object dict = doc.NewDict(2, true);
        dict.PutKey(GLOB_KeyType(), doc.NewName(GLOB_KeyFilespec(), false));
        dict.PutKey(GLOB_KeyF(), doc.NewString(old, false));
        GLOB_Object::operator=(dict);
    }
    if (nullValue) {
        if (Known(key)) Remove(key);
        return;
    }
    PutKey(key, value.GetImpl() == GetImpl() ? value : doc.Copy(value, 1));
}

void GLOB_FileSpecification::SetPath(const std::string& key, const GFIL_FileSpec& file, const GFIL_FileSpec& base) {
    if (file.IsNull() || !GFIL_HasPath(file)) {
        Put(key, GLOB_Object());
        return;
    }
    std::vector<std::wstring> comps = FileComponents(file);
    bool absolute = true;
    if (!base.IsNull() && GFIL_HasPath(base)) {
        std::vector<std::wstring> baseComps = FileComponents(base);
        // Leaving out both last names keeps the file's own name in the result even when file and
        // base are equal. For /docs/img/a.png against /docs/in/b.pdf, g is 2, same is 1, ups is 1,
        // and the text is ../img/a.png.
        long g = std::min<long>(static_cast<long>(comps.size()) - 1, static_cast<long>(baseComps.size()) - 1);
        long same = 0;
        while (same < g && comps[static_cast<size_t>(same)] == baseComps[static_cast<size_t>(same)]) ++same;
        comps.erase(comps.begin(), comps.begin() + same);
        long ups = static_cast<long>(baseComps.size()) - 1 - same;
        comps.insert(comps.begin(), static_cast<size_t>(ups < 0 ? 0 : ups), L"..");
        absolute = false;
    }
    GLOB_Doc doc = GetDoc();
    Put(key, doc.NewString(EncodePath(comps, absolute), false));
}

void GLOB_FileSpecification::SetFileSystem(const std::string& name) {
    Put(GLOB_KeyFS(), name.empty() ? GLOB_Object() : GetDoc().NewName(name, false));
}

void GLOB_FileSpecification::SetVolatile(bool value) {
    Put(GLOB_KeyV(), value ? GetDoc().NewBoolean(true, false) : GLOB_Object());
}

void GLOB_FileSpecification::SetFileID(const std::string& first, const std::string& second) {
    // The identifier is only written as a pair, matching GetFileID, so one empty half removes the
    // whole entry.
    if (first.empty() || second.empty()) {
        Put(GLOB_KeyID(), GLOB_Object());
        return;
    }
    GLOB_Doc doc = GetDoc();
    GLOB_Object id = doc.NewArray(2, false);
    id.PutAt(0, doc.NewString(first, false));
    id.PutAt(1, doc.NewString(second, false));
    Put(GLOB_KeyID(), id);
}

std::ostream& operator<<(std::ostream& os, const GLOB_FileSpecification& spec) { return os << spec.GetString(); }
