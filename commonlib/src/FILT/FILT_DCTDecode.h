#pragma once
// /DCTDecode: JPEG decoding through the JPEG library with a suspending data
// source over an internal buffer. Scanlines go straight into the caller's
// output (through a row writer when a row is split across calls); input that
// the library did not use is given back to the caller at the end of a call,
// so that data after the JPEG stream stays in the caller's input.
#include <cstdint>

#include "FILT/FILT_DCTBase.h"
#include "FILT/FILT_FilterBuffer.h"
#include "FILT/FILT_TupleBufferW.h"

class FILT_DCTDecode : public FILT_DCTBase {
public:
    static constexpr int INTERNAL_BUFFER_SIZE = 32768;
    // The internal buffer grows to the caller's block size, but never beyond
    // what the largest marker segment (2 + 65535 bytes) and the end-of-image
    // markers need.
    static constexpr unsigned MAX_INTERNAL_BUFFER_SIZE = 65544;
    // Bytes the internal buffer is topped up to before a library call, and
    // the most taken at once after a try that found too little data.
    static constexpr unsigned FEED_LEVEL = 8192;
    static constexpr unsigned FEED_SLICE = 32768;
    // Memory the library may use for one image (whole-image coefficient
    // buffers of progressive and multi-scan images are its only large use).
    static constexpr long MAX_LIBRARY_MEMORY = 512L * 1024 * 1024;
    // Largest decoded image (width x height x components) accepted by default.
    static constexpr std::uint64_t DEFAULT_MAX_IMAGE_BYTES = std::uint64_t(4) << 30;
    // Most scans a progressive or multi-scan image may have.
    static constexpr int MAX_SCANS = 1000;

    FILT_DCTDecode();
    ~FILT_DCTDecode() override;

    const char* GetName() const override { return "FILT_DCTDecode"; }
    void ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) override;
    int GetSizeHint() const override { return 1024; }

    int GetState() const { return m_state; }
    // Images whose decoded size exceeds this many bytes are refused (1130009).
    void SetMaxImageBytes(std::uint64_t bytes) { m_maxImageBytes = bytes; }
    std::uint64_t GetMaxImageBytes() const { return m_maxImageBytes; }

private:
    unsigned Feed(FILT_FilterBuffer& in);
    unsigned Sync();
    void AfterHeader(FILT_FilterBuffer& out);
    // Reads on to the end of the image; false while the library waits for more data.
    bool Finish(const FILT_FilterBuffer& in, unsigned& used);
    void CheckStalled(const FILT_FilterBuffer& in, unsigned usedNow);
    bool WaitForMarkerSegment(const FILT_FilterBuffer& in) const;
    void CreateLibraryObject(const FILT_FilterBuffer& in);
    void OnLibraryDestroyed() override;
    void RunStep(FILT_DCTLibraryStep step);

    static void InitSource(j_decompress_ptr cinfo);
    static boolean FillInputBuffer(j_decompress_ptr cinfo);
    static void SkipInputData(j_decompress_ptr cinfo, long count);
    static void TermSource(j_decompress_ptr cinfo);
    static void ProgressMonitor(j_common_ptr cinfo);

    bool m_created = false;
    int m_state = 0;
    jpeg_decompress_struct m_cinfo;
    jpeg_source_mgr m_source;
    FILT_FilterBuffer m_buffer;
    FILT_TupleBufferW m_rowWriter;
    unsigned m_pendingSkip = 0;
    jpeg_progress_mgr m_progress;
    std::uint64_t m_maxImageBytes = DEFAULT_MAX_IMAGE_BYTES;
    bool m_failed = false;
    bool m_starving = false;  // the last try suspended without using a byte
    // Arguments and results of the current library step.
    JSAMPROW m_stepRow = nullptr;
    int m_stepResult = 0;
};
