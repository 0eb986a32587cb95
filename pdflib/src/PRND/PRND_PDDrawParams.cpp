#include "PRND/PRND_PDDrawParams.h"

#include <algorithm>
#include <cmath>

#include "PRND/PRND_CancelCallbackBase.h"

namespace {
// The largest coordinate of an update rectangle that fixed point holds whole.
constexpr double kLargestCoordinate = 32767.0;

PDDrawParamsRec* NewRecord() {
    PDDrawParamsRec* r = GLIB_NEW PDDrawParamsRec{};
    r->size = sizeof(PDDrawParamsRec);
    return r;
}
}  // namespace

PRND_PDDrawParams::PRND_PDDrawParams() : m_record(NewRecord()) {}

PRND_PDDrawParams::PRND_PDDrawParams(const PDDrawParamsRec& record) : m_record(GLIB_NEW PDDrawParamsRec(record)) {}

PDDrawParamsRec& PRND_PDDrawParams::Unique() {
    if (m_record.GetRefCount() > 1) m_record = TMPL_ReferenceCountPointer<PDDrawParamsRec>(GLIB_NEW PDDrawParamsRec(*m_record));
    return *m_record;
}

ASFixed PRND_PDDrawParams::FloatToFixed(double value) {
    double v = value * 65536.0 + 0.5;
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return ASFixedMax;
    if (v <= -2147483648.0) return ASFixedMin;
    return static_cast<ASFixed>(v);  // truncation toward zero
}

void PRND_PDDrawParams::SetWindow(HWND window) { Unique().window = window; }
void PRND_PDDrawParams::SetDisplayContext(HDC dc) { Unique().displayContext = dc; }
void PRND_PDDrawParams::SetFlags(ASUns32 flags) { Unique().flags = flags; }

void PRND_PDDrawParams::SetMatrix(const GRPH_Matrix& m) {
    PDDrawParamsRec& r = Unique();
    r.matrix[0] = FloatToFixed(m.a);
    r.matrix[1] = FloatToFixed(m.b);
    r.matrix[2] = FloatToFixed(m.c);
    r.matrix[3] = FloatToFixed(m.d);
    r.matrix[4] = FloatToFixed(m.e);
    r.matrix[5] = FloatToFixed(m.f);
}

void PRND_PDDrawParams::SetUpdateRect(const GRPH_Rect& rect) {
    PDDrawParamsRec& r = Unique();
    // Fixed point holds coordinates up to 32767 only. A rectangle reaching
    // beyond is stored so that it still covers what was asked for: a bound
    // beyond the range on its own side saturates (the host reads the largest
    // and smallest fixed values as no bound), a lower bound above the range
    // or an upper one below it is taken in to the range's end (the bitmap
    // cuts what more is drawn).
    r.updateRect.left = FloatToFixed(std::min(rect.x0, kLargestCoordinate));
    r.updateRect.top = FloatToFixed(std::max(rect.y1, -kLargestCoordinate));
    r.updateRect.right = FloatToFixed(std::max(rect.x1, -kLargestCoordinate));
    r.updateRect.bottom = FloatToFixed(std::min(rect.y0, kLargestCoordinate));
}

void PRND_PDDrawParams::SetCancelCallback(PRND_CancelCallbackBase* callback) {
    PDDrawParamsRec& r = Unique();
    r.cancelProc = callback ? &PRND_CancelProc : nullptr;
    r.cancelProcClientData = callback;
}

bool PRND_PDDrawParams::operator==(const PRND_PDDrawParams& other) const {
    const PDDrawParamsRec& a = *m_record;
    const PDDrawParamsRec& b = *other.m_record;
    for (int i = 0; i < 6; ++i)
        if (a.matrix[i] != b.matrix[i]) return false;
    return a.size == b.size && a.window == b.window && a.displayContext == b.displayContext && a.flags == b.flags &&
           a.updateRect.left == b.updateRect.left && a.updateRect.top == b.updateRect.top &&
           a.updateRect.right == b.updateRect.right && a.updateRect.bottom == b.updateRect.bottom &&
           a.cancelProc == b.cancelProc && a.cancelProcClientData == b.cancelProcClientData &&
           a.reserved == b.reserved;
}
