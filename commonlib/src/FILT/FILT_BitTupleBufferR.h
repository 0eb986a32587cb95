#pragma once
#include "FILT/FILT_BitTupleBuffer.h"

// Reads tuples of a fixed number of bits that may start inside a byte; a
// tuple split across calls is collected in a small store. Tuples are read in
// place from the input whenever they lie there whole.
class FILT_BitTupleBufferR : public FILT_BitTupleBuffer {
public:
    static constexpr unsigned STORE_SIZE = 36;
    static constexpr unsigned MAX_TUPLE_BITS = 8 * STORE_SIZE - 7;

    explicit FILT_BitTupleBufferR(unsigned tupleBits = 1);
    virtual ~FILT_BitTupleBufferR() = default;

    void SetTupleBits(unsigned bits) override;
    void Clear() override;
    void Attach(FILT_FilterBuffer& in) override;

    unsigned TuplesAvailable() const;
    const unsigned char* GetTuple() const;
    void Advance(unsigned n);
    void RemovePad();

    unsigned GetBitOffset() const { return m_bitOffset; }
    unsigned GetStoreCount() const { return m_storeCount; }
    unsigned GetTupleBits() const { return m_tupleBits; }
    bool IsEndOfDataSeen() const { return m_endOfDataSeen; }
    bool HoldsWholeTuple() const { return m_storeCount >= Span(); }

private:
    unsigned Span() const { return (m_bitOffset + m_tupleBits + 7) / 8; }
    void StoreRest();
    void DetachIfExhausted();

    FILT_FilterBuffer* m_in = nullptr;
    unsigned char m_store[STORE_SIZE] = {};
    unsigned m_storeCount = 0;
    unsigned m_tupleBits = 1;
    unsigned m_bitOffset = 0;
    bool m_endOfDataSeen = false;
};
