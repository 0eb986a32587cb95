#pragma once
// A shared, copy-on-write handle on the host's draw-parameter record. The
// setters convert doubles into 16.16 fixed point.
#include "GRPH/GRPH_Matrix.h"
#include "GRPH/GRPH_Rect.h"
#include "HOST/HOST_Types.h"
#include "TMPL/TMPL_ReferenceCountPointer.h"
#include "WIN32/WIN32_Types.h"

class PRND_CancelCallbackBase;

class PRND_PDDrawParams {
public:
    PRND_PDDrawParams();  // zeroed record with its size word set
    explicit PRND_PDDrawParams(const PDDrawParamsRec& record);

    void SetWindow(HWND window);
    void SetDisplayContext(HDC dc);
    void SetFlags(ASUns32 flags);
    void SetMatrix(const GRPH_Matrix& m);
    // left = x0, top = y1, right = x1, bottom = y0. Beyond fixed point's
    // range the stored rectangle covers the one given: a bound past the
    // range's end on its own side saturates, which the host reads as none.
    void SetUpdateRect(const GRPH_Rect& r);
    // The object must outlive every drawing made with the record; null clears.
    void SetCancelCallback(PRND_CancelCallbackBase* callback);

    const PDDrawParamsRec* GetRecord() const { return m_record.Get(); }
    bool operator==(const PRND_PDDrawParams& other) const;
    bool operator!=(const PRND_PDDrawParams& other) const { return !(*this == other); }

    // A double as 16.16 fixed point: x * 65536 + 0.5 truncated toward zero,
    // limited to the range of the fixed-point type.
    static ASFixed FloatToFixed(double value);

private:
    PDDrawParamsRec& Unique();
    TMPL_ReferenceCountPointer<PDDrawParamsRec> m_record;
};
