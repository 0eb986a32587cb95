#pragma once
// Unicode full case folding for code points up to U+FFFF. The table is sorted
// by code point and generated (scripts/gen_casefold_table.py).
#include <cstddef>
#include <string>

class iGLIB_CaseFolder {
public:
    struct Entry {
        char16_t code;
        unsigned char length;  // 1 to 3 folded units
        char16_t folded[3];
    };

    // The entry for c, or null when c folds to itself.
    static const Entry* Find(wchar_t c);
    // Appends the case folding of text to out.
    static void Fold(const wchar_t* text, std::size_t length, std::wstring& out);

    static const Entry kTable[];
    static const std::size_t kTableSize;
};
