#pragma once
// Helpers of the rasteriser tests: bitmaps read back as text and colour maps
// that hand their parameters back, for pixel-exact expectations.
#include <string>
#include <vector>

#include "REND/REND_ColorMap.h"
#include "REND/REND_FullColorBitmap.h"
#include "REND/REND_OneBitBitmap.h"

namespace rend_test {

// A one-bit bitmap as rows of '#' (set) and '.' (clear).
inline std::string Picture(const REND_OneBitBitmap& b) {
    std::string s;
    for (int y = 0; y < b.Height(); ++y) {
        for (int x = 0; x < b.Width(); ++x) s += b.GetPixel(x, y) ? '#' : '.';
        s += '\n';
    }
    return s;
}

// A one-component bitmap as rows of its bytes; `blank` prints as '.'.
inline std::string Bytes(const REND_FullColorBitmap& b, int blank = -1) {
    std::string s;
    for (int y = 0; y < b.Height(); ++y) {
        for (int x = 0; x < b.Width(); ++x) {
            int v = b.PixelAt(x, y)[0];
            if (x) s += ' ';
            s += v == blank ? std::string(".") : std::to_string(v);
        }
        s += '\n';
    }
    return s;
}

// The bytes of row y, component 0.
inline std::vector<int> Row(const REND_FullColorBitmap& b, int y) {
    std::vector<int> r;
    for (int x = 0; x < b.Width(); ++x) r.push_back(b.PixelAt(x, y)[0]);
    return r;
}

// A one-component bitmap of the size, every byte `fill`.
inline void Prepare(REND_FullColorBitmap& b, int w, int h, int fill, int components = 1) {
    b.Allocate(w, h, components, 1, 0);
    std::fill(b.Buffer(), b.Buffer() + b.BufferSize(), static_cast<unsigned char>(fill));
}

// n parameters to n components, each times a factor (so that parameters
// 0..1 become bytes).
class ScaledMap : public REND_ColorMap {
public:
    explicit ScaledMap(int n = 1, double factor = 1.0) : m_n(n), m_factor(factor) {}
    void Map(const REND_Fixed* params, REND_Fixed* components) const override {
        for (int i = 0; i < m_n; ++i) components[i] = static_cast<REND_Fixed>(params[i] * m_factor);
    }
    int NumParameters() const override { return m_n; }
    int NumComponents() const override { return m_n; }

private:
    int m_n;
    double m_factor;
};

inline REND_Fixed Fx(double v) { return REND_FixedFromDouble(v); }

}  // namespace rend_test
