#include "FILT/FILT_DCTDecode.h"

#include <algorithm>
#include <cstring>

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_Trace.h"

namespace {

constexpr int kDecodeError = 1130009;

// Library steps run under the error guard; they hold nothing with a destructor.
struct DecodeStep {
    j_decompress_ptr cinfo;
    JSAMPROW row;
    int result;
};

void CreateStep(void* c) { jpeg_create_decompress(static_cast<DecodeStep*>(c)->cinfo); }
void ReadHeaderStep(void* c) {
    DecodeStep* s = static_cast<DecodeStep*>(c);
    s->result = jpeg_read_header(s->cinfo, TRUE);
}
void StartStep(void* c) {
    DecodeStep* s = static_cast<DecodeStep*>(c);
    s->result = jpeg_start_decompress(s->cinfo);
}
void ReadLineStep(void* c) {
    DecodeStep* s = static_cast<DecodeStep*>(c);
    s->result = static_cast<int>(jpeg_read_scanlines(s->cinfo, &s->row, 1));
}
void FinishStep(void* c) {
    DecodeStep* s = static_cast<DecodeStep*>(c);
    s->result = jpeg_finish_decompress(s->cinfo);
}

}  // namespace

FILT_DCTDecode::FILT_DCTDecode() : m_buffer(INTERNAL_BUFFER_SIZE) {
    std::memset(&m_cinfo, 0, sizeof m_cinfo);
    std::memset(&m_source, 0, sizeof m_source);
    std::memset(&m_progress, 0, sizeof m_progress);
}

FILT_DCTDecode::~FILT_DCTDecode() {
    if (m_created) jpeg_destroy_decompress(&m_cinfo);
}

void FILT_DCTDecode::OnLibraryDestroyed() {
    m_created = false;
    m_failed = true;
}

void FILT_DCTDecode::RunStep(FILT_DCTLibraryStep step) {
    DecodeStep s{&m_cinfo, m_stepRow, 0};
    RunLibraryStep(reinterpret_cast<j_common_ptr>(&m_cinfo), step, &s, kDecodeError);
    m_stepResult = s.result;
}

void FILT_DCTDecode::InitSource(j_decompress_ptr) {}
boolean FILT_DCTDecode::FillInputBuffer(j_decompress_ptr) { return FALSE; }
void FILT_DCTDecode::TermSource(j_decompress_ptr) {}

void FILT_DCTDecode::SkipInputData(j_decompress_ptr cinfo, long count) {
    if (count <= 0) return;
    FILT_DCTDecode* self = static_cast<FILT_DCTDecode*>(static_cast<FILT_DCTBase*>(cinfo->client_data));
    jpeg_source_mgr* src = cinfo->src;
    // Skip only real data: the end-of-image markers put after the data at
    // end of stream must stay readable, so a cut marker segment still ends
    // in an end of image.
    const JOCTET* end = self->m_buffer.GetWritePosition();
    std::size_t real = src->next_input_byte < end ? static_cast<std::size_t>(end - src->next_input_byte) : 0;
    real = std::min(real, src->bytes_in_buffer);
    std::size_t n = std::min(static_cast<std::size_t>(count), real);
    src->next_input_byte += n;
    src->bytes_in_buffer -= n;
    self->m_pendingSkip += static_cast<unsigned>(static_cast<std::size_t>(count) - n);
}

void FILT_DCTDecode::ProgressMonitor(j_common_ptr cinfo) {
    if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > MAX_SCANS)
        FILT_DCTRaise(cinfo, "FILT_DCTDecode: JPEG data has too many scans");
}

void FILT_DCTDecode::CreateLibraryObject(const FILT_FilterBuffer& in) {
    if (m_buffer.GetBlockSize() < in.GetBlockSize()) {
        unsigned size = std::min(in.GetBlockSize(), MAX_INTERNAL_BUFFER_SIZE);
        if (size > m_buffer.GetBlockSize()) m_buffer.SetMemory(nullptr, static_cast<int>(size), true);
    }
    if (m_created) {
        jpeg_destroy_decompress(&m_cinfo);
        m_created = false;
    }
    std::memset(&m_cinfo, 0, sizeof m_cinfo);
    InstallErrorHandler(reinterpret_cast<j_common_ptr>(&m_cinfo));
    RunStep(CreateStep);
    m_created = true;
    m_cinfo.mem->max_memory_to_use = MAX_LIBRARY_MEMORY;
    m_progress.progress_monitor = &FILT_DCTDecode::ProgressMonitor;
    m_cinfo.progress = &m_progress;
    std::memset(&m_source, 0, sizeof m_source);
    m_source.init_source = &FILT_DCTDecode::InitSource;
    m_source.fill_input_buffer = &FILT_DCTDecode::FillInputBuffer;
    m_source.skip_input_data = &FILT_DCTDecode::SkipInputData;
    m_source.resync_to_restart = jpeg_resync_to_restart;
    m_source.term_source = &FILT_DCTDecode::TermSource;
    m_source.bytes_in_buffer = 0;
    m_cinfo.src = &m_source;
    m_buffer.Reset();
    m_pendingSkip = 0;
    m_source.next_input_byte = m_buffer.GetBlockStart();
}

unsigned FILT_DCTDecode::Feed(FILT_FilterBuffer& in) {
    if (m_buffer.GetReadPosition() != m_buffer.GetBlockStart())
        m_buffer.ShiftData(m_buffer.GetBlockStart() - m_buffer.GetReadPosition());
    // Top the buffer up to FEED_LEVEL bytes; after a try that found too
    // little data, take as much as fits. Bytes that the library does not use
    // in this call are given back at its end, so taking only about what the
    // library needs keeps the cost of a call in line with its output.
    unsigned want = FEED_SLICE;
    if (!m_starving) want = m_buffer.DataAvailable() < FEED_LEVEL ? FEED_LEVEL - m_buffer.DataAvailable() : 0;
    unsigned taken = std::min({in.DataAvailable(), m_buffer.SpaceRemaining(), want});
    if (taken > 0) {
        std::memcpy(m_buffer.GetWritePosition(), in.GetReadPosition(), taken);
        in.Consume(taken);
        m_buffer.Produce(taken);
    }
    m_source.next_input_byte = m_buffer.GetReadPosition();
    m_source.bytes_in_buffer = m_buffer.DataAvailable();
    if (m_pendingSkip > 0) {
        unsigned n = std::min<unsigned>(m_pendingSkip, static_cast<unsigned>(m_source.bytes_in_buffer));
        m_source.next_input_byte += n;
        m_source.bytes_in_buffer -= n;
        m_pendingSkip -= n;
    }
    if (in.IsEndOfData() && in.DataAvailable() == 0) {
        // End of stream: put end-of-image markers after the data (not part
        // of it: the write position stays), so that cut data ends the image.
        unsigned markers = std::min(4u, m_buffer.SpaceRemaining() / 2);
        unsigned char* p = m_buffer.GetWritePosition();
        for (unsigned i = 0; i < markers; ++i) {
            p[2 * i] = 0xFF;
            p[2 * i + 1] = 0xD9;
        }
        m_source.bytes_in_buffer += 2 * markers;
    }
    return taken;
}

unsigned FILT_DCTDecode::Sync() {
    const JOCTET* lib = m_source.next_input_byte;
    const unsigned char* read = m_buffer.GetReadPosition();
    const unsigned char* write = m_buffer.GetWritePosition();
    const unsigned char* p = lib < write ? lib : write;
    if (p <= read) return 0;
    unsigned n = static_cast<unsigned>(p - read);
    m_buffer.Consume(n);
    return n;
}

bool FILT_DCTDecode::WaitForMarkerSegment(const FILT_FilterBuffer& in) const {
    // While reading the header, the library reads each marker segment in one
    // piece and, when it suspends, starts it again from its length field at
    // the next try. Calling it again before the whole segment is buffered
    // would only repeat that work (quadratic with small windows), so wait
    // for the length it announced, unless no more data can come.
    if (m_cinfo.unread_marker == 0 || m_pendingSkip > 0) return false;
    if (in.IsEndOfData() && in.DataAvailable() == 0) return false;
    if (m_buffer.SpaceRemaining() == 0 || m_buffer.DataAvailable() < 2) return false;
    if (m_source.next_input_byte != m_buffer.GetReadPosition()) return false;
    const unsigned char* r = m_buffer.GetReadPosition();
    const unsigned length = (unsigned(r[0]) << 8) | r[1];
    return m_buffer.DataAvailable() < length;
}

void FILT_DCTDecode::CheckStalled(const FILT_FilterBuffer& in, unsigned usedNow) {
    m_starving = usedNow == 0;
    if (usedNow > 0) return;  // the library moved on; another try goes further
    if (m_buffer.SpaceRemaining() == 0 && m_buffer.GetReadPosition() == m_buffer.GetBlockStart()) {
        GLIB_OStringStream os;
        os << "FILT_DCTDecode: JPEG marker segment larger than the decoder's input buffer of "
           << m_buffer.GetBlockSize() << " bytes";
        FailLibrary(reinterpret_cast<j_common_ptr>(&m_cinfo), kDecodeError, os.str().c_str());
    }
    if (in.IsEndOfData() && in.DataAvailable() == 0)
        FailLibrary(reinterpret_cast<j_common_ptr>(&m_cinfo), kDecodeError,
                    "FILT_DCTDecode: JPEG data ends inside a marker segment");
}

void FILT_DCTDecode::AfterHeader(FILT_FilterBuffer& out) {
    if (m_colorTransform > 0 && !m_cinfo.saw_Adobe_marker) {
        if (m_cinfo.num_components == 3) m_cinfo.jpeg_color_space = JCS_YCbCr;
        else if (m_cinfo.num_components == 4) m_cinfo.jpeg_color_space = JCS_YCCK;
    }
    const std::uint64_t rowBytes = std::uint64_t(m_cinfo.image_width) * unsigned(m_cinfo.num_components);
    const std::uint64_t imageBytes = rowBytes * m_cinfo.image_height;
    if (rowBytes == 0 || imageBytes > m_maxImageBytes) {
        GLIB_OStringStream os;
        os << "FILT_DCTDecode: JPEG image of " << m_cinfo.image_width << " x " << m_cinfo.image_height << " x "
           << m_cinfo.num_components << " samples exceeds the limit of " << m_maxImageBytes << " bytes";
        FailLibrary(reinterpret_cast<j_common_ptr>(&m_cinfo), kDecodeError, os.str().c_str());
    }
    m_rowWriter.SetTupleSize(static_cast<unsigned>(rowBytes));
    m_rowWriter.Attach(out);
    m_cinfo.do_fancy_upsampling = FALSE;
}

bool FILT_DCTDecode::Finish(const FILT_FilterBuffer& in, unsigned& used) {
    RunStep(FinishStep);
    const bool finished = m_stepResult != 0;
    const unsigned u = Sync();
    used += u;
    if (!finished) {
        // The end-of-image marker has not arrived yet: wait for more data,
        // unless there will be none.
        if (!(in.IsEndOfData() && in.DataAvailable() == 0)) {
            CheckStalled(in, u);
            return false;
        }
        const unsigned char* r = m_buffer.GetReadPosition();
        if (m_buffer.DataAvailable() >= 2 && r[0] == 0xFF && r[1] == 0xD9) {
            m_buffer.Consume(2);
            used += 2;
        }
    }
    m_state = 4;
    return true;
}

void FILT_DCTDecode::ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) {
    if (m_failed) throw GLIB_Exception(kDecodeError, GetMessageText(), __FILE__, __LINE__);
    const unsigned held = m_buffer.DataAvailable();
    const std::int64_t entryWrite = m_buffer.GetWriteOffset();
    unsigned taken = 0;
    unsigned used = 0;
    bool suspended = false;
    bool leave = false;

    m_rowWriter.Attach(out);
    while (!leave && (in.DataAvailable() > 0 || in.IsEndOfData() || m_state == 4)) {
        switch (m_state) {
            case 0:
                CreateLibraryObject(in);
                m_state = 1;
                break;
            case 1: {
                taken += Feed(in);
                if (WaitForMarkerSegment(in)) {
                    suspended = true;
                    m_starving = true;
                    break;
                }
                RunStep(ReadHeaderStep);
                suspended = m_stepResult == JPEG_SUSPENDED;
                unsigned u = Sync();
                used += u;
                if (suspended) {
                    CheckStalled(in, u);
                    break;
                }
                m_starving = false;
                AfterHeader(out);
                m_state = 2;
                break;
            }
            case 2: {
                taken += Feed(in);
                RunStep(StartStep);
                suspended = !m_stepResult;
                unsigned u = Sync();
                used += u;
                if (suspended) {
                    CheckStalled(in, u);
                    break;
                }
                m_starving = false;
                if (std::uint64_t(m_cinfo.output_width) * unsigned(m_cinfo.output_components) !=
                    m_rowWriter.GetTupleSize())
                    FailLibrary(reinterpret_cast<j_common_ptr>(&m_cinfo), kDecodeError,
                                "FILT_DCTDecode: unexpected JPEG output row size");
                m_state = 3;
                break;
            }
            case 3: {
                if (m_rowWriter.TuplesAvailable() == 0 && m_cinfo.output_scanline < m_cinfo.output_height) {
                    leave = true;  // no room for a row: nothing for the library to do
                    break;
                }
                taken += Feed(in);
                suspended = false;
                while (m_rowWriter.TuplesAvailable() > 0 && m_cinfo.output_scanline < m_cinfo.output_height) {
                    m_stepRow = m_rowWriter.GetTuple();
                    RunStep(ReadLineStep);
                    if (m_stepResult != 1) {
                        suspended = true;
                        break;
                    }
                    m_rowWriter.Advance(1);
                }
                unsigned u = Sync();
                used += u;
                if (suspended) {
                    CheckStalled(in, u);
                    break;
                }
                m_starving = false;
                if (m_cinfo.output_scanline >= m_cinfo.output_height) {
                    // All rows are out: read on to the end-of-image marker.
                    if (!Finish(in, used)) {
                        suspended = true;
                        break;
                    }
                    break;  // on to state 4
                }
                if (m_rowWriter.TuplesAvailable() == 0) leave = true;  // the output is full
                break;
            }
            case 4:
                m_rowWriter.SetEndOfDataPending();
                if (m_rowWriter.GetPendingCount() == 0) out.SetEndOfData();
                leave = true;
                break;
            default:
                GLIB_FATAL("FILT_DCTDecode: Unknown state: " << m_state);
        }
    }
    if (suspended) return;  // all input taken stays in the internal buffer

    // Give back to the caller the bytes taken in this call that the library
    // did not use.
    unsigned kept = 0;
    if (used > held) kept = std::min(used - held, taken);
    in.SeekRead(in.GetReadOffset() - taken + kept);
    if (used > held) m_buffer.Reset();
    else m_buffer.SetWritePosition(entryWrite);
}
