#pragma once
class FILT_FilterBuffer;

// Reads tuples of a fixed size from an input buffer; a tuple split across
// calls is collected in an owned store. Use: Attach the input at the start
// of ProcessBytes, then TuplesAvailable / GetTuple / Advance.
class FILT_TupleBufferR {
public:
    FILT_TupleBufferR();
    explicit FILT_TupleBufferR(unsigned tupleSize);
    FILT_TupleBufferR(const FILT_TupleBufferR&) = delete;
    FILT_TupleBufferR& operator=(const FILT_TupleBufferR&) = delete;
    ~FILT_TupleBufferR();

    void SetTupleSize(unsigned size);
    void Clear();
    void SetAllowPartial(bool allow) { m_allowPartial = allow; }

    void Attach(FILT_FilterBuffer& in);
    unsigned TuplesAvailable() const;
    const unsigned char* GetTuple() const;
    void Advance(unsigned n);

    unsigned GetStoreCount() const { return m_storeCount; }
    unsigned GetTupleSize() const { return m_tupleSize; }
    bool IsEndOfDataSeen() const { return m_endOfDataSeen; }
    bool IsShortFinal() const { return m_shortFinal; }

private:
    void FillStore(unsigned n);
    void ShortFinalTest();
    void DetachIfExhausted();

    FILT_FilterBuffer* m_in = nullptr;
    unsigned char* m_store = nullptr;
    unsigned m_storeCount = 0;
    unsigned m_tupleSize = 0;
    bool m_endOfDataSeen = false;
    bool m_shortFinal = false;
    bool m_allowPartial = false;
};
