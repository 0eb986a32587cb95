#pragma once
class FILT_FilterBuffer;

// Writes tuples of a fixed size into an output buffer; when the output has
// room for only part of a tuple, the tuple is built in an owned store and the
// rest goes out at the next Attach.
class FILT_TupleBufferW {
public:
    FILT_TupleBufferW();
    explicit FILT_TupleBufferW(unsigned tupleSize);
    FILT_TupleBufferW(const FILT_TupleBufferW&) = delete;
    FILT_TupleBufferW& operator=(const FILT_TupleBufferW&) = delete;
    ~FILT_TupleBufferW();

    void SetTupleSize(unsigned size);
    void Clear();
    // The producer has written its last tuple. With nothing pending the
    // producer sets end of data on the output itself; otherwise Attach does
    // it once the last pending byte is out.
    void SetEndOfDataPending() { m_endOfDataPending = true; }
    bool IsEndOfDataPending() const { return m_endOfDataPending; }

    void Attach(FILT_FilterBuffer& out);
    bool UsesStore() const;
    unsigned TuplesAvailable() const;
    unsigned char* GetTuple() const;
    void Advance(unsigned n);

    unsigned GetPendingCount() const { return m_pending; }
    unsigned GetTupleSize() const { return m_tupleSize; }

private:
    FILT_FilterBuffer* m_out = nullptr;
    unsigned char* m_store = nullptr;
    unsigned m_pending = 0;
    unsigned m_tupleSize = 0;
    bool m_endOfDataPending = false;
};
