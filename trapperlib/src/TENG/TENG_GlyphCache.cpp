/*
 * Keeps glyph outlines in one spath set, with a map from each glyph to its range there and the
 * origin it was stored at. After a failed look-up the caller stores the outline, and later
 * occurrences are copied and shifted.
 */
#include "TENG/TENG_GlyphCache.h"

TENG_GlyphCache::TENG_GlyphCache() { m_set.Init({50, 500, 500, 500, 0, 0, 0, 0, 0, 0, 0, 0}); }

int TENG_GlyphCache::glyph_cache_lookup(const TENG_GlyphRecord& glyph, TENG_Geometry& target) {
    const auto it = m_map.find(glyph);
    if (it == m_map.end()) return 0;
    const Entry& e = it->second;
    // A glyph stored without an outline still counts as found.
    if (e.count == 0) return 1;
    const int at = target.nspaths;
    const int n = copy_spaths(target, m_set, e.first, e.count);
    if (n > 0) {
        // A pure shift between origins: stored at x = 10 and wanted at 25, the outline moves by
        // 15.
        const double m[6] = {1, 0, 0, 1, glyph.x - e.x, glyph.y - e.y};
        transform_spaths(target, at, n, m);
    }
    return 1;
}

void TENG_GlyphCache::glyph_cache_store(const TENG_GlyphRecord& glyph, const TENG_Geometry& source, int first,
                                        int count) {
    if (first < 0 || first >= source.nspaths) return;
    if (count < 0 || first + count > source.nspaths) count = source.nspaths - first;
    const int at = m_set.nspaths;
    const int n = copy_spaths(m_set, source, first, count);
    TENG_Box box = TENG_EmptyBox;
    if (n > 0) spaths_bounds(m_set, at, at + n - 1, box, 1);
    m_map.emplace(glyph, Entry{at, n, glyph.x, glyph.y, box});
}

int TENG_GlyphCache::glyph_cache_box(const TENG_GlyphRecord& glyph, TENG_Box& box, int& count) const {
    const auto it = m_map.find(glyph);
    if (it == m_map.end()) return 0;
    const Entry& e = it->second;
    count = e.count;
    // The caller's box is left untouched here.
    if (count <= 0) return 1;
    const double dx = glyph.x - e.x, dy = glyph.y - e.y;
    box = {e.box.xmin + dx, e.box.xmax + dx, e.box.ymin + dy, e.box.ymax + dy};
    return 1;
}

void TENG_GlyphCache::glyph_cache_store_empty(const TENG_GlyphRecord& glyph) {
    m_map.emplace(glyph, Entry{m_set.nspaths, 0, glyph.x, glyph.y, TENG_EmptyBox});
}

void TENG_GlyphCache::Clear() {
    m_map.clear();
    // Entries hold indices into this set, so both must be emptied together.
    m_set.Clear();
}
