/*
 * Stores text objects in one shared table of records and gives callers handles to them. Reading,
 * setting and encoding reach the record through FindText, which raises on a handle the table does
 * not know. Text is held wide and encoded only on request, so the narrow or UTF-8 bytes live in
 * the record and are rebuilt at each request. GetTable places creation, destruction and encoding
 * at their selector numbers; the other calls are for direct use.
 */
#include "HOST/HOST_ASExtra.h"

#include "GLIB/GLIB_String.h"
#include "HOST/HOST_Errors.h"
#include "HOST/HOST_Guard.h"
#include "HOST/HOST_HandleTable.h"

namespace {

struct TextRec {
    std::wstring text;
    // Backs the pointer ASTextGetEncoded returns, which holds until the next encoding of the same
    // object or its destruction.
    std::string encoded;  // the last encoded form handed out
};

HOST_HandleTable<TextRec>& Texts() {
    static HOST_HandleTable<TextRec> t;
    return t;
}

TextRec& FindText(ASText text) {
    TextRec* t = Texts().Find(text);
    if (!t) HOST_Errors::Raise(HOST_ErrSysGeneral, HOST_ErrBadHandle, "unknown text object");
    return *t;
}

std::string ToUtf8(const std::wstring& w) {
    std::string out;
    for (wchar_t wc : w) {
        uint32_t c = static_cast<uint32_t>(wc);
        // Surrogates and values above 0x10FFFF have no UTF-8 form; U+FFFD takes their place, as
        // the bytes EF BF BD.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // U+00E9 becomes C3 A9: its top bits give 3, its low six bits 0x29.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

ASText HOST_ASExtra::ASTextNew() {
    return HOST_Guarded([] {
        ASText t = Texts().Add(std::make_unique<TextRec>());
        if (!t) HOST_Errors::Raise(HOST_ErrSysGeneral, HOST_ErrNoMemory, "too many text objects");
        return t;
    });
}

void HOST_ASExtra::ASTextDestroy(ASText text) {
    HOST_Guarded([&] { Texts().Remove(text); });
}

const char* HOST_ASExtra::ASTextGetEncoded(ASText text, ASUns32 encoding) {
    return HOST_Guarded([&] {
        TextRec& t = FindText(text);
        // Any other encoding value takes the narrow form.
        if (encoding == HOST_TEXT_UTF8)
            t.encoded = ToUtf8(t.text);
        else
            t.encoded = GLIB_ToNarrow(t.text);
        return t.encoded.c_str();
    });
}

void HOST_ASExtra::SetText(ASText text, const std::wstring& value) {
    HOST_Guarded([&] { FindText(text).text = value; });
}

std::wstring HOST_ASExtra::GetText(ASText text) {
    return HOST_Guarded([&] { return FindText(text).text; });
}

size_t HOST_ASExtra::CountLive() { return Texts().Count(); }

const HOST_Table& HOST_ASExtra::GetTable() {
    static HOST_Entry entries[HOST_ASEXTRA_COUNT] = {};
    // Filled once, at the first call; selectors without an assignment keep their zero-initialised
    // entry.
    static HOST_Table table = [] {
        entries[HOST_SEL_ASTextNew] = HOST_ToEntry(&ASTextNew);
        entries[HOST_SEL_ASTextDestroy] = HOST_ToEntry(&ASTextDestroy);
        entries[HOST_SEL_ASTextGetEncoded] = HOST_ToEntry(&ASTextGetEncoded);
        return HOST_Table{"ASExtra", HOST_ASEXTRA_VERSION, HOST_ASEXTRA_COUNT, entries};
    }();
    return table;
}
