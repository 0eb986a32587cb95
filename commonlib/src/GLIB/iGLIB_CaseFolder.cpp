/*
 * Appends folded text by looking up each unit in a sorted table with a binary search; units
 * without an entry are copied as they are.
 */
#include "GLIB/iGLIB_CaseFolder.h"

#include <algorithm>

const iGLIB_CaseFolder::Entry* iGLIB_CaseFolder::Find(wchar_t c) {
    // 'A' (0x41) is the first code point with a folding, and the table's 16-bit codes end at
    // 0xFFFF.
    if (c < 0x41 || c > 0xFFFF) return nullptr;
    const Entry* end = kTable + kTableSize;
    const Entry* it = std::lower_bound(kTable, end, c, [](const Entry& e, wchar_t v) {
        return static_cast<wchar_t>(e.code) < v;
    });
    if (it != end && static_cast<wchar_t>(it->code) == c) return it;
    return nullptr;
}

void iGLIB_CaseFolder::Fold(const wchar_t* text, std::size_t length, std::wstring& out) {
    // Only a first estimate, since one unit can fold to three. text must not point into out, whose
    // buffer may move here.
    out.reserve(out.size() + length);
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const Entry* e = Find(text[i]);
        if (!e) continue;
        // Copy the run of unfolded units in one move, then the folded form.
        out.append(text + runStart, i - runStart);
        for (unsigned k = 0; k < e->length; ++k) out.push_back(static_cast<wchar_t>(e->folded[k]));
        runStart = i + 1;
    }
    out.append(text + runStart, length - runStart);
}
