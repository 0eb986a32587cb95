#pragma once
// The "ASExtra" table: text objects.
#include <string>

#include "HOST/HOST_Table.h"

enum : ASUns32 {
    HOST_SEL_ASTextNew = 3,
    HOST_SEL_ASTextDestroy = 12,
    HOST_SEL_ASTextGetEncoded = 23,
    HOST_ASEXTRA_COUNT = 147
};

constexpr ASUns32 HOST_ASEXTRA_VERSION = 0x70000;

typedef ASText (*HOST_PROC_ASTextNew)();
typedef void (*HOST_PROC_ASTextDestroy)(ASText text);
typedef const char* (*HOST_PROC_ASTextGetEncoded)(ASText text, ASUns32 encoding);

class HOST_ASExtra {
public:
    static const HOST_Table& GetTable();

    static ASText ASTextNew();
    static void ASTextDestroy(ASText text);
    // The text in HOST_TEXT_ANSI (Windows-1252, "?" for a character without a
    // narrow form) or HOST_TEXT_UTF8; owned by the text object.
    static const char* ASTextGetEncoded(ASText text, ASUns32 encoding);

    // For the host's other parts (window titles): set and read the text.
    static void SetText(ASText text, const std::wstring& value);
    static std::wstring GetText(ASText text);
    static size_t CountLive();
};
