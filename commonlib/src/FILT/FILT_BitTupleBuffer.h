#pragma once
class FILT_FilterBuffer;

// Interface of readers of fixed-size bit tuples from a filter buffer.
class FILT_BitTupleBuffer {
public:
    virtual void SetTupleBits(unsigned bits) = 0;
    virtual void Clear() = 0;
    virtual void Attach(FILT_FilterBuffer& in) = 0;

protected:
    ~FILT_BitTupleBuffer() = default;
};
