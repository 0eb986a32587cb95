#pragma once
// The readers of the entries of a graphics-state parameter dictionary
// (/ExtGState), sorted by key, built once per process on first use. A reader
// checks one entry's type and range, changes the graphics state or traces a
// warning, and returns the overprint flags it handled.
#include <cstddef>
#include <string>

#include "GLOB/GLOB_Object.h"

class CPDF_FontCache;
class CPDF_GraphicsState;
class FONT_ResourceContext;

class iCPDF_ExtGStateEntryTable {
public:
    enum Flags { kHandledOP = 1, kHandledop = 2 };
    struct Context {
        CPDF_FontCache* fontCache;
        const FONT_ResourceContext* resourceContext;
    };
    using Reader = int (*)(const GLOB_Object& value, CPDF_GraphicsState& state, const Context& context);
    struct Entry {
        const char* key;
        Reader reader;
    };

    static const iCPDF_ExtGStateEntryTable& Instance();
    // The reader of a key; null for a key outside the table.
    Reader Find(const std::string& key) const;
    std::size_t Size() const { return m_count; }

private:
    iCPDF_ExtGStateEntryTable();
    static constexpr std::size_t kEntries = 29;
    Entry m_entries[kEntries];
    std::size_t m_count = 0;
};
