#pragma once
// One pass of a splitting filter from an input window into one output
// window per component (used by the slice converter's splitters).
class FILT_FilterBuffer;

class iCSEP_Splitter {
public:
    virtual ~iCSEP_Splitter() = default;
    virtual void Process(FILT_FilterBuffer& in, FILT_FilterBuffer* outputs) = 0;
    // Complements the bytes of an output before they are written.
    virtual bool ComplementsOutput() const { return false; }
};
