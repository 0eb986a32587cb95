#include "TENG/TENG_GlyphCache.h"

TENG_GlyphCache::TENG_GlyphCache() { m_set.Init({50, 500, 500, 500, 0, 0, 0, 0, 0, 0, 0, 0}); }

int TENG_GlyphCache::glyph_cache_lookup(const TENG_GlyphRecord& glyph, TENG_Geometry& target) {
    const auto it = m_map.find(glyph);
    if (it == m_map.end()) return 0;
    const Entry& e = it->second;
    const int at = target.nspaths;
    const int n = copy_spaths(target, m_set, e.first, e.count);
    if (n > 0) {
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
    m_map.emplace(glyph, Entry{at, n, glyph.x, glyph.y});
}

void TENG_GlyphCache::Clear() {
    m_map.clear();
    m_set.Clear();
}
