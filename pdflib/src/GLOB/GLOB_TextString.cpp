/*
 * Converts text between wide strings and PDF text strings, and compares and prints the latter. The
 * bytes FE FF at the front decide the form: IsUnicode tests for them, and the conversions and
 * Compare branch on its answer. Marked strings are decoded here as UTF-16 code units, while
 * single-byte strings are widened by the base library. Comparing mixed forms takes both sides
 * through wide text and back to code units, so that they meet in one form.
 */
#include "GLOB/GLOB_TextString.h"

#include <algorithm>
#include <cstring>

#include "GLIB/GLIB_String.h"

std::string GLOB_EncodeTextString(const std::wstring& text) {
    std::string out;
    if (text.empty()) return out;
    // Two bytes for the mark and two per character; a character above FFFF takes four, so the
    // string may still grow.
    out.reserve(2 + text.size() * 2);
    out += '\xFE';
    out += '\xFF';
    auto unit = [&out](uint32_t u) {
        out += static_cast<char>((u >> 8) & 0xFF);
        out += static_cast<char>(u & 0xFF);
    };
    for (wchar_t wc : text) {
        uint32_t c = static_cast<uint32_t>(wc);
        // Characters above FFFF become a surrogate pair. For 1F600, subtracting 10000 leaves F600;
        // its upper bits 3D give D83D and its low ten bits 200 give DE00, so the bytes are D8 3D
        // DE 00.
        if (c >= 0x10000 && c <= 0x10FFFF) {
            c -= 0x10000;
            unit(0xD800 + (c >> 10));
            unit(0xDC00 + (c & 0x3FF));
        } else {
            // Surrogate values already in the text pass through here unchanged, paired or not.
            unit(c & 0xFFFF);
        }
    }
    return out;
}

GLOB_TextString::GLOB_TextString(const wchar_t* text) {
    if (text) assign(GLOB_EncodeTextString(text));
}

GLOB_TextString::GLOB_TextString(const std::wstring& text) : std::string(GLOB_EncodeTextString(text)) {}

// The casts matter where char is signed: FE would otherwise compare as a negative number and not
// match.
bool GLOB_TextString::IsUnicode() const {
    return size() >= 2 && static_cast<unsigned char>((*this)[0]) == 0xFE &&
           static_cast<unsigned char>((*this)[1]) == 0xFF;
}

namespace {
// The UTF-16 code units after the mark; a final lone byte is dropped.
std::u16string Units(const std::string& s) {
    std::u16string units;
    // Starts behind the mark without checking for it, so callers pass marked or empty strings; an
    // empty one gives no units. FE FF 00 41 42 gives the single unit 0041.
    for (size_t i = 2; i + 1 < s.size(); i += 2)
        units += static_cast<char16_t>((static_cast<unsigned char>(s[i]) << 8) | static_cast<unsigned char>(s[i + 1]));
    return units;
}
}  // namespace

std::wstring GLOB_TextString::ToWide() const {
    if (!IsUnicode()) return GLIB_ToWide(static_cast<const std::string&>(*this));
    std::u16string units = Units(*this);
    std::wstring out;
    for (size_t i = 0; i < units.size(); ++i) {
        uint32_t u = units[i];
        // Only a high surrogate directly followed by a low one is joined: D83D DE00 gives 10000 +
        // F400 + 200 = 1F600. The extra increment skips the low half. An unpaired surrogate is
        // kept as a character of its own.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            out += static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else {
            out += static_cast<wchar_t>(u);
        }
    }
    return out;
}

std::string GLOB_TextString::ToNarrow() const {
    if (!IsUnicode()) return *this;
    return GLIB_ToNarrow(ToWide());
}

int GLOB_TextString::Compare(const GLOB_TextString& other) const {
    // Two single-byte strings are ordered by unsigned byte value without any conversion; when one
    // is the start of the other, the shorter comes first, so "ab" sorts before "abc".
    if (!IsUnicode() && !other.IsUnicode()) {
        size_t n = std::min(size(), other.size());
        int c = n ? std::memcmp(data(), other.data(), n) : 0;
        if (c != 0) return c < 0 ? -1 : 1;
        if (size() == other.size()) return 0;
        return size() < other.size() ? -1 : 1;
    }
    // Compared by UTF-16 code unit.
    std::wstring a = ToWide();
    std::wstring b = other.ToWide();
    // Encoding again splits characters above FFFF into surrogates, so 1F600 (first unit D83D)
    // sorts before FF5E, unlike in code point order.
    std::u16string ua = Units(GLOB_EncodeTextString(a));
    std::u16string ub = Units(GLOB_EncodeTextString(b));
    int c = ua.compare(ub);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::ostream& GLOB_WriteTextString(std::ostream& os, const GLOB_TextString& text) {
    std::string n = text.ToNarrow();
    os.write(n.data(), static_cast<std::streamsize>(n.size()));
    return os;
}

std::wostream& GLOB_WriteTextStringW(std::wostream& os, const GLOB_TextString& text) {
    std::wstring w = text.ToWide();
    os.write(w.data(), static_cast<std::streamsize>(w.size()));
    return os;
}

// The result is that of Compare, not a truth value: a match gives 0, which a condition takes as
// false.
int GLOB_TextStringsEqual(const GLOB_TextString& a, const GLOB_TextString& b) { return a.Compare(b); }
