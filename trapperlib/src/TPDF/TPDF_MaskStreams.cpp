/*
 * Decodes both masks in full, combines them byte by byte and encodes the result again. The output
 * is assigned only after both inputs have been read.
 */
#include "TPDF/TPDF_MaskStreams.h"

#include <cmath>
#include <string>

#include "GLOB/GLOB_ObjectType.h"

void TPDF_MergeMaskStreams(GLOB_StreamData& out, const CPDF_ImageParams& params, const GLOB_StreamData& a,
                           const GLOB_StreamData& b) {
    bool orBytes = false;
    GLOB_Object decode;
    if (params.Lookup("Decode", &decode) && decode.GetType() == GLOB_TypeArray && decode.Length() > 0) {
        const GLOB_Object first = decode.GetAt(0);
        const double v = first.GetType() == GLOB_TypeInteger ? static_cast<double>(first.GetInteger())
                         : first.GetType() == GLOB_TypeReal  ? first.GetReal()
                                                             : 0.0;
        // A missing or empty Decode, or a first entry that is not a number, selects AND. With [1
        // 0] the bytes 0x0F and 0x30 merge to 0x3F, with [0 1] to 0x00.
        orBytes = std::fabs(v - 1.0) <= 1.0 / 65535.0;
    }
    const std::string x = a.ReadDecoded(), y = b.ReadDecoded();
    const std::string& longer = x.size() >= y.size() ? x : y;
    // Starting from the longer mask keeps its tail, as the loop rewrites just the common bytes.
    std::string merged = longer;
    const std::size_t common = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < common; ++i) {
        const auto p = static_cast<unsigned char>(x[i]), q = static_cast<unsigned char>(y[i]);
        merged[i] = static_cast<char>(orBytes ? (p | q) : (p & q));
    }
    out = GLOB_StreamData(CPDF_MakeName("FlateDecode"), GLOB_Object(), 1);
    out.Write(merged.data(), static_cast<std::int64_t>(merged.size()));
    out.FinishWriting();
}
