/*
 * Builds and compares the key of a glyph outline. The linear part of the matrix becomes 16.16
 * integers, and the glyph selector becomes 16 bits: the low half of an integer, or a checksum of a
 * string or name. The translation is kept beside the key.
 */
#include "CPDF/CPDF_GlyphPathID.h"

#include <cmath>
#include <limits>
#include <tuple>

#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_Trace.h"
#include "GNRC/GNRC_Crc16.h"

namespace {

std::int32_t Fixed(double v) {
    double f = v * 65536.0;
    // The negated test also catches NaN, which gives the largest value because f < 0 is then
    // false. In range, 1.5 becomes 98304.
    if (!(std::fabs(f) < 2147483647.0))
        return f < 0 ? std::numeric_limits<std::int32_t>::min() : std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(f);  // toward zero
}

}  // namespace

CPDF_GlyphPathID::CPDF_GlyphPathID(std::uint16_t fontKey, const CPDF_Glyph& glyph, const GRPH_Matrix& matrix)
    : m_fontKey(fontKey),
      m_a(Fixed(matrix.a)),
      m_b(Fixed(matrix.b)),
      m_c(Fixed(matrix.c)),
      m_d(Fixed(matrix.d)),
      m_e(matrix.e),
      m_f(matrix.f) {
    const FONT_CMap::CIDValue& cid = glyph.GetCID();
    switch (cid.GetKind()) {
        case FONT_CMap::CIDValue::kInteger:
            m_glyphKey = static_cast<std::uint16_t>(static_cast<std::uint32_t>(cid.GetInteger()) & 0xFFFF);
            break;
        case FONT_CMap::CIDValue::kString:
        case FONT_CMap::CIDValue::kName:
            m_glyphKey = GNRC_Crc16(0, cid.GetText().data(), cid.GetText().size());
            break;
        default: {
            GLIB_OStringStream os;
            cid.Write(os);
            GLIB_FATAL("Unsupported glyph selector type: " << os.str());
        }
    }
}

bool CPDF_GlyphPathID::Compare(const CPDF_GlyphPathID& o) const {
    // e and f take no part here or in IsEqual, so one glyph drawn at two positions gives equal
    // keys.
    return std::tie(m_fontKey, m_glyphKey, m_a, m_b, m_c, m_d) < std::tie(o.m_fontKey, o.m_glyphKey, o.m_a, o.m_b, o.m_c, o.m_d);
}

bool CPDF_GlyphPathID::IsEqual(const CPDF_GlyphPathID& o) const {
    return std::tie(m_fontKey, m_glyphKey, m_a, m_b, m_c, m_d) == std::tie(o.m_fontKey, o.m_glyphKey, o.m_a, o.m_b, o.m_c, o.m_d);
}
