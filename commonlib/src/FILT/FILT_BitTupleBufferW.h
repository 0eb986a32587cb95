#pragma once
// An output window that takes groups of bits ("tuples") and carries a partly
// filled byte, and a tuple that straddles the end of the window, over to the
// next window. A writer asks how many tuples fit (AvailableTuples), writes
// them at WritePointer starting at BitOffset, and commits them (Advance).
#include "FILT/FILT_BitTupleBuffer.h"

class FILT_FilterBuffer;

class FILT_BitTupleBufferW : public FILT_BitTupleBuffer {
public:
    static constexpr int kSpanningBytes = 33;

    FILT_BitTupleBufferW() = default;
    virtual ~FILT_BitTupleBufferW() = default;

    // Sets the tuple width and clears.
    void SetTupleBits(unsigned bits) override;
    // No window, nothing waiting, offset 0.
    void Clear() override;
    // The window becomes the output; bytes that wait are moved into it.
    void Attach(FILT_FilterBuffer& out) override;

    unsigned AvailableTuples() const;
    unsigned char* WritePointer();
    void Advance(unsigned tuples);
    // Ends the partly filled byte (its free bits 0).
    void Flush();

    int BitOffset() const { return m_bitOffset; }
    int WaitingBytes() const { return m_spanCount; }
    // The input has ended: the window gets end of data once nothing waits.
    void SetEndPending();
    bool IsEndPending() const { return m_endPending; }

private:
    bool IsSpanning() const;
    void MoveWaiting();

    FILT_FilterBuffer* m_out = nullptr;
    unsigned char m_span[kSpanningBytes + 1] = {};
    int m_spanCount = 0;
    int m_spanFirst = 0;
    unsigned m_tupleBits = 1;
    int m_bitOffset = 0;
    unsigned char m_partial = 0;
    bool m_endPending = false;
};
