#pragma once
// Glyph outlines of the text input, made once per page and reused: a later
// occurrence of the same glyph (same font, glyph and linear transformation)
// gets the first one's outline moved to its own origin.
#include <map>
#include <utility>

#include "CPDF/CPDF_GlyphPathID.h"
#include "TENG/TENG_SpathSet.h"

// One glyph as the text input meets it: its selector and its origin. Two records
// are the same glyph when their selectors are; the origins do not take part.
struct TENG_GlyphRecord {
    CPDF_GlyphPathID id;
    double x = 0, y = 0;
    bool operator<(const TENG_GlyphRecord& o) const { return id < o.id; }
};

class TENG_GlyphCache {
public:
    TENG_GlyphCache();
    // 1 when the glyph is cached: its outline is appended to target, moved to the glyph's origin.
    int glyph_cache_lookup(const TENG_GlyphRecord& glyph, TENG_Geometry& target);
    // Copies count spaths of source from first (-1: to the last) into the cache, under the glyph
    // unless an equal glyph is already there.
    void glyph_cache_store(const TENG_GlyphRecord& glyph, const TENG_Geometry& source, int first, int count);
    // Notes a glyph without an outline (a space): its look-ups append nothing.
    void glyph_cache_store_empty(const TENG_GlyphRecord& glyph);
    // 1 when the glyph is cached: count is the number of spaths a look-up
    // appends and, when there are any, box is the box (spaths_bounds with
    // hulls) they have, moved to the glyph's origin as a look-up moves them
    // (the same values: a move adds the same amount to every coordinate, and
    // the smallest and largest sums are the sums of the smallest and largest).
    int glyph_cache_box(const TENG_GlyphRecord& glyph, TENG_Box& box, int& count) const;
    void Clear();
    int Size() const { return static_cast<int>(m_map.size()); }

private:
    struct Entry {
        int first, count;
        double x, y;
        TENG_Box box;  // of the stored spaths, where they are stored
    };
    std::map<TENG_GlyphRecord, Entry> m_map;
    TENG_SpathSet m_set;
};
