#include "TENG/TENG_GlyphCache.h"

#include "TENG/TENG_Context.h"

TENG_GlyphCache::TENG_GlyphCache() : m_set(50, 500, 500, 500, 0, 0, 0, 0, 0, 0, 0, 0) {}

int TENG_GlyphCache::Lookup(const CPDF_GlyphPathID& glyph, TENG_SpathSet& target) const {
    const auto it = m_entries.find(glyph);
    if (it == m_entries.end()) return 0;
    const Entry& e = it->second;
    const int start = target.nspaths;
    const int n = copy_spaths(target, m_set, e.first, e.count);
    const double m[6] = {1, 0, 0, 1, glyph.GetE() - e.x, glyph.GetF() - e.y};
    if (n > 0) transform_spaths(target, start, n, m);
    return 1;
}

void TENG_GlyphCache::Store(const CPDF_GlyphPathID& glyph, const TENG_SpathSet& source, int first, int count) {
    if (m_entries.count(glyph)) return;
    const int before = m_set.nspaths;
    const int n = copy_spaths(m_set, source, first, count);
    m_entries.emplace(glyph, Entry{before, n > 0 ? n : 0, glyph.GetE(), glyph.GetF()});
}

TENG_GlyphCache& context_glyph_cache(TENG_Context& c) {
    if (!c.glyph_cache) c.glyph_cache = std::make_shared<TENG_GlyphCache>();
    return *c.glyph_cache;
}

int glyph_cache_lookup(TENG_Context& c, const CPDF_GlyphPathID& glyph, TENG_SpathSet& target) {
    return context_glyph_cache(c).Lookup(glyph, target);
}

void glyph_cache_store(TENG_Context& c, const CPDF_GlyphPathID& glyph, const TENG_SpathSet& source, int first,
                       int count) {
    context_glyph_cache(c).Store(glyph, source, first, count);
}
