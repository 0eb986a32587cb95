#pragma once
// The outlines of glyphs met on a page, simplified once and reused: a later
// occurrence of the same glyph (same font, glyph and linear transform) gets
// a copy of the first occurrence's outline moved to its own origin.
#include <map>

#include "CPDF/CPDF_GlyphPathID.h"
#include "TENG/TENG_SpathSet.h"

class TENG_Context;

class TENG_GlyphCache {
public:
    TENG_GlyphCache();

    struct Entry {
        int first = 0;
        int count = 0;
        double x = 0, y = 0;  // the origin of the occurrence that was stored
    };

    // 1 when cached: the outline is appended to the target, moved to this glyph's origin.
    int Lookup(const CPDF_GlyphPathID& glyph, TENG_SpathSet& target) const;
    // Copies spaths first.. (count -1: to the last) of the source and enters the glyph
    // unless an equal one is entered already.
    void Store(const CPDF_GlyphPathID& glyph, const TENG_SpathSet& source, int first, int count);
    int Size() const { return static_cast<int>(m_entries.size()); }

private:
    struct Less {
        bool operator()(const CPDF_GlyphPathID& a, const CPDF_GlyphPathID& b) const { return a.Compare(b); }
    };
    TENG_SpathSet m_set;
    std::map<CPDF_GlyphPathID, Entry, Less> m_entries;
};

// The context's cache (made on first use).
TENG_GlyphCache& context_glyph_cache(TENG_Context& c);
int glyph_cache_lookup(TENG_Context& c, const CPDF_GlyphPathID& glyph, TENG_SpathSet& target);
void glyph_cache_store(TENG_Context& c, const CPDF_GlyphPathID& glyph, const TENG_SpathSet& source, int first,
                       int count);
