#pragma once
// /DCTDecode encoding: JPEG compression through the JPEG library with a
// suspending destination that writes straight into the caller's output.
// Rows are read whole from the caller's input (through a row reader when a
// row is split across calls). The library cannot suspend while it writes its
// headers or finishes, so those steps wait until the output has
// MIN_OUTPUT_SPACE free bytes.
#include "FILT/FILT_DCTBase.h"
#include "FILT/FILT_TupleBufferR.h"

class FILT_DCTEncode : public FILT_DCTBase {
public:
    static constexpr unsigned MIN_OUTPUT_SPACE = 1024;

    FILT_DCTEncode();
    ~FILT_DCTEncode() override;

    const char* GetName() const override { return "FILT_DCTEncode"; }
    void ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) override;
    int GetSizeHint() const override { return 1024; }

    int GetState() const { return m_state; }

private:
    static void Setup(void* self);
    void AttachOutput(FILT_FilterBuffer& out);
    void DetachOutput();
    void RunStep(FILT_DCTLibraryStep step);
    void OnLibraryDestroyed() override;

    static void InitDestination(j_compress_ptr cinfo);
    static boolean EmptyOutputBuffer(j_compress_ptr cinfo);
    static void TermDestination(j_compress_ptr cinfo);

    bool m_created = false;
    int m_state = 0;
    jpeg_compress_struct m_cinfo;
    jpeg_destination_mgr m_destination;
    FILT_FilterBuffer* m_attachedOut = nullptr;
    FILT_TupleBufferR m_rowReader;
    unsigned m_startBytes = 0;  // bytes written when compression started
    // Argument and result of the current library step.
    const unsigned char* m_stepRow = nullptr;
    int m_stepResult = 0;
};
