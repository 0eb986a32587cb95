/*
 * Compresses rows of raw samples to JPEG as a state machine that can pause between calls.
 * ProcessBytes configures the library and starts it in state 0, hands over one row at a time in
 * state 2, finishes the image in state 3 and reports end of data in state 4. Library calls go
 * through RunLibraryStep, and those that write output are bracketed by AttachOutput and
 * DetachOutput, which lend the caller's free space to the library and then book what it wrote.
 * Setup also writes the parameters and tables the library chose back into the object's own fields.
 */
#include "FILT/FILT_DCTEncode.h"

#include <cmath>
#include <cstring>

#include "FILT/FILT_FilterBuffer.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_Trace.h"

namespace {

constexpr int kEncodeError = 1130010;

// Library steps run under the error guard; they hold nothing with a destructor.
struct EncodeStep {
    j_compress_ptr cinfo;
    const unsigned char* row;
    // Null when no resolution marker is to be written.
    const unsigned char* marker;
    int result;
};

// TRUE makes the library write out every table. An extra marker is accepted only after the start
// and before the first row, hence this place.
void StartCompressStep(void* c) {
    EncodeStep* s = static_cast<EncodeStep*>(c);
    jpeg_start_compress(s->cinfo, TRUE);
    if (s->marker)
        jpeg_write_marker(s->cinfo, JPEG_APP0 + 1, s->marker, FILT_DCTBase::RESOLUTION_MARKER_SIZE);
}
// The result is 1 when the row was taken and 0 when the library suspended for lack of output
// space. The cast is needed because the library's row type is not const, though it only reads the
// samples.
void WriteLineStep(void* c) {
    EncodeStep* s = static_cast<EncodeStep*>(c);
    JSAMPROW row = const_cast<JSAMPROW>(s->row);
    s->result = static_cast<int>(jpeg_write_scanlines(s->cinfo, &row, 1));
}
void FinishCompressStep(void* c) { jpeg_finish_compress(static_cast<EncodeStep*>(c)->cinfo); }

// The flat table holds 16 counts, one per code length, followed by 256 symbol values. The library
// indexes its counts from 1, so count i goes to bits[i + 1].
void CopyHuffmanIn(const unsigned char* table, JHUFF_TBL* t) {
    t->bits[0] = 0;
    for (int i = 0; i < 16; ++i) t->bits[i + 1] = table[i];
    std::memcpy(t->huffval, table + 16, 256);
    t->sent_table = FALSE;
}

// A null library table yields all zeros.
void CopyHuffmanOut(const JHUFF_TBL* t, unsigned char* table) {
    std::memset(table, 0, FILT_DCTBase::HUFFMAN_TABLE_SIZE);
    if (!t) return;
    for (int i = 0; i < 16; ++i) table[i] = t->bits[i + 1];
    std::memcpy(table + 16, t->huffval, 256);
}

}  // namespace

FILT_DCTEncode::FILT_DCTEncode() {
    std::memset(&m_cinfo, 0, sizeof m_cinfo);
    std::memset(&m_destination, 0, sizeof m_destination);
}

FILT_DCTEncode::~FILT_DCTEncode() {
    if (m_created) jpeg_destroy_compress(&m_cinfo);
}

// Clearing the flag keeps the destructor and a restart in state 0 from destroying the same object
// twice.
void FILT_DCTEncode::OnLibraryDestroyed() { m_created = false; }

void FILT_DCTEncode::InitDestination(j_compress_ptr) {}
// FALSE tells the library to suspend, so a row that does not fit is reported as not written. Calls
// that cannot suspend raise a library error instead.
boolean FILT_DCTEncode::EmptyOutputBuffer(j_compress_ptr) { return FALSE; }
void FILT_DCTEncode::TermDestination(j_compress_ptr) {}

// The marker is built here, before the guarded call, in a local array that outlives the step using
// it.
void FILT_DCTEncode::RunStep(FILT_DCTLibraryStep step) {
    unsigned char marker[RESOLUTION_MARKER_SIZE];
    int x = 0, y = 0;
    const bool withMarker = step == StartCompressStep && GetResolution(&x, &y);
    if (withMarker) BuildResolutionMarker(x, y, marker);
    EncodeStep s{&m_cinfo, m_stepRow, withMarker ? marker : nullptr, 0};
    RunLibraryStep(reinterpret_cast<j_common_ptr>(&m_cinfo), step, &s, kEncodeError);
    m_stepResult = s.result;
}

// Runs under the error guard: creates the library object and applies the
// parameters. Only library calls and plain arithmetic here.
void FILT_DCTEncode::Setup(void* context) {
    FILT_DCTEncode* self = static_cast<FILT_DCTEncode*>(context);
    jpeg_compress_struct* c = &self->m_cinfo;
    jpeg_create_compress(c);
    // Set straight after creation, so that the flag is already right if a later call in this
    // function fails.
    self->m_created = true;

    std::memset(&self->m_destination, 0, sizeof self->m_destination);
    self->m_destination.init_destination = &FILT_DCTEncode::InitDestination;
    self->m_destination.empty_output_buffer = &FILT_DCTEncode::EmptyOutputBuffer;
    self->m_destination.term_destination = &FILT_DCTEncode::TermDestination;
    c->dest = &self->m_destination;
    // A negative size becomes 0, which the library refuses at start, instead of wrapping to a huge
    // unsigned value.
    c->image_width = self->m_width > 0 ? static_cast<JDIMENSION>(self->m_width) : 0;
    c->image_height = self->m_height > 0 ? static_cast<JDIMENSION>(self->m_height) : 0;
    c->input_components = self->m_components;

    J_COLOR_SPACE jpegSpace;
    switch (self->m_components) {
        case 1:
            c->in_color_space = JCS_GRAYSCALE;
            jpegSpace = JCS_GRAYSCALE;
            break;
        case 3:
            c->in_color_space = JCS_RGB;
            // A negative (unset) transform means YCbCr for three components, but leaves four
            // components as plain CMYK below.
            jpegSpace = (self->m_colorTransform == 1 || self->m_colorTransform < 0) ? JCS_YCbCr : JCS_RGB;
            break;
        case 4:
            c->in_color_space = JCS_CMYK;
            jpegSpace = self->m_colorTransform == 1 ? JCS_YCCK : JCS_CMYK;
            break;
        default:
            c->in_color_space = JCS_UNKNOWN;
            jpegSpace = JCS_UNKNOWN;
            break;
    }
    // The defaults depend on in_color_space, and both calls reset the component settings, so they
    // must come before the overrides below.
    jpeg_set_defaults(c);
    if (c->jpeg_color_space != jpegSpace) jpeg_set_colorspace(c, jpegSpace);

    const int n = self->m_components < MAX_COMPONENT_PARAMS ? self->m_components : MAX_COMPONENT_PARAMS;
    // A positive sampling factor or a non-negative table number overrides the library; otherwise
    // the library's choice is stored back in the parameters.
    for (int i = 0; i < n && i < c->num_components; ++i) {
        jpeg_component_info* comp = &c->comp_info[i];
        int* p = self->m_componentParams[i];
        if (p[HSAMP] > 0) comp->h_samp_factor = p[HSAMP];
        else p[HSAMP] = comp->h_samp_factor;
        if (p[VSAMP] > 0) comp->v_samp_factor = p[VSAMP];
        else p[VSAMP] = comp->v_samp_factor;
        if (p[QUANT_TABLE] >= 0) comp->quant_tbl_no = p[QUANT_TABLE];
        else p[QUANT_TABLE] = comp->quant_tbl_no;
        if (p[AC_TABLE] >= 0) comp->ac_tbl_no = p[AC_TABLE];
        else p[AC_TABLE] = comp->ac_tbl_no;
        if (p[DC_TABLE] >= 0) comp->dc_tbl_no = p[DC_TABLE];
        else p[DC_TABLE] = comp->dc_tbl_no;
    }

    if (self->m_quantTablesGiven) {
        const float q = self->m_qFactor;
        for (int t = 0; t < NUM_QUANT_TBLS; ++t) {
            if (!self->m_quantTableGiven[t]) {
                // Record the library's table (divided by QFactor, so that it
                // is installed unchanged below); zeros when it has none.
                const JQUANT_TBL* lib = c->quant_tbl_ptrs[t];
                // Our tables are in zigzag order, the library's in natural order. With a factor of
                // 2, a library entry of 16 is recorded as 8 and comes out below as 2 * 8 + 0.5,
                // cut to 16.
                for (int k = 0; k < 64; ++k)
                    self->m_quantTables[t][k] = lib ? lib->quantval[FILT_DCTBase::ZIGZAG_TO_NATURAL[k]] / q : 0.0f;
                if (!lib) continue;  // no table to install
            }
            unsigned int basic[64];
            for (int k = 0; k < 64; ++k) {
                float v = q * self->m_quantTables[t][k] + 0.5f;
                // Rounds to nearest and clamps before the conversion, so an out-of-range float is
                // never cast: factor 0.5 and entry 5 give 3.0, hence 3.
                long iv = v >= 32767.0f ? 32767L : (v <= 0.0f ? 0L : static_cast<long>(v));
                basic[FILT_DCTBase::ZIGZAG_TO_NATURAL[k]] = static_cast<unsigned int>(iv);
            }
            // Scale 100 keeps the values as they are; TRUE limits them to the baseline range, so 0
            // becomes 1 and 300 becomes 255.
            jpeg_add_quant_table(c, t, basic, 100, TRUE);
        }
    }

    if (self->m_huffmanTablesGiven) {
        for (int pass = 0; pass < 2; ++pass) {
            JHUFF_TBL** libTables = pass == 0 ? c->ac_huff_tbl_ptrs : c->dc_huff_tbl_ptrs;
            unsigned char(*tables)[HUFFMAN_TABLE_SIZE] = pass == 0 ? self->m_acTables : self->m_dcTables;
            const bool* given = pass == 0 ? self->m_acTableGiven : self->m_dcTableGiven;
            for (int t = 0; t < NUM_HUFF_TBLS; ++t) {
                if (given[t]) {
                    // The slot may be empty. The new table belongs to the library object and is
                    // freed with it.
                    if (!libTables[t]) libTables[t] = jpeg_alloc_huff_table(reinterpret_cast<j_common_ptr>(c));
                    CopyHuffmanIn(tables[t], libTables[t]);
                } else {
                    CopyHuffmanOut(libTables[t], tables[t]);
                }
            }
        }
    }
}

void FILT_DCTEncode::AttachOutput(FILT_FilterBuffer& out) {
    m_attachedOut = &out;
    m_destination.next_output_byte = out.GetWritePosition();
    m_destination.free_in_buffer = out.SpaceRemaining();
}

void FILT_DCTEncode::DetachOutput() {
    if (!m_attachedOut) return;
    // The buffer's own count has not moved since AttachOutput, so the difference is what the
    // library wrote: 1000 free before and 940 left means 60 bytes.
    const std::size_t written = m_attachedOut->SpaceRemaining() - m_destination.free_in_buffer;
    m_attachedOut->Produce(static_cast<unsigned>(written));
    m_attachedOut = nullptr;
    m_destination.next_output_byte = nullptr;
    m_destination.free_in_buffer = 0;
}

void FILT_DCTEncode::ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) {
    if (m_state == 0) {
        // QFactor multiplies the quantisation tables (and divides the
        // library's own ones); it may come unchecked from a file's
        // /DecodeParms, and zero, a negative or a non-finite factor makes no
        // table at all.
        if (!(std::isfinite(m_qFactor) && m_qFactor > 0.0f)) {
            GLIB_OStringStream os;
            os << "QFactor must be a positive number; found " << m_qFactor;
            throw GLIB_Exception(kEncodeError, os.str().c_str(), __FILE__, __LINE__);
        }
        // The state stays 0, so the next call tries the start again from the beginning.
        if (out.SpaceRemaining() < MIN_OUTPUT_SPACE) return;
        if (m_created) {
            jpeg_destroy_compress(&m_cinfo);
            m_created = false;
        }
        std::memset(&m_cinfo, 0, sizeof m_cinfo);
        // Must precede Setup, since creating the library object can already raise an error.
        InstallErrorHandler(reinterpret_cast<j_common_ptr>(&m_cinfo));
        RunLibraryStep(reinterpret_cast<j_common_ptr>(&m_cinfo), &FILT_DCTEncode::Setup, this, kEncodeError);
        // Only possible after Setup, which clears the destination fields.
        AttachOutput(out);
        try {
            RunStep(StartCompressStep);
        } catch (...) {
            // Books the bytes already written and drops the pointer to the caller's buffer before
            // the error leaves.
            DetachOutput();
            throw;
        }
        // Must be taken before DetachOutput, which zeroes free_in_buffer. If the start wrote 20
        // bytes, the first row later needs only 1004 free bytes.
        m_startBytes = out.SpaceRemaining() - static_cast<unsigned>(m_destination.free_in_buffer);
        DetachOutput();
        // One tuple is one image row: 100 pixels of 3 components make 300 bytes.
        m_rowReader.SetTupleSize(static_cast<unsigned>(m_cinfo.image_width) *
                                 static_cast<unsigned>(m_cinfo.input_components));
        m_state = 2;
    }

    m_rowReader.Attach(in);
    while (m_state == 2) {
        // A partial row waits for more input; only after the end of data does a missing row become
        // an error.
        if (m_rowReader.TuplesAvailable() == 0 && !m_rowReader.IsEndOfDataSeen()) return;
        if (m_rowReader.TuplesAvailable() == 0) {
            GLIB_OStringStream os;
            os << "Insufficient data passed to JPEG encoder. " << "Expecting " << m_height << " lines, received "
               << m_cinfo.next_scanline;
            throw GLIB_Exception(kEncodeError, os.str().c_str(), __FILE__, __LINE__);
        }
        // The frame and scan headers go out with the first row and cannot
        // be suspended either: the room counted on when starting must still
        // be there.
        if (m_cinfo.next_scanline == 0 && out.SpaceRemaining() + m_startBytes < MIN_OUTPUT_SPACE) return;
        m_stepRow = m_rowReader.GetTuple();
        AttachOutput(out);
        try {
            RunStep(WriteLineStep);
        } catch (...) {
            DetachOutput();
            throw;
        }
        DetachOutput();
        // The reader has not advanced, so no row is lost or doubled.
        if (m_stepResult != 1) return;  // the output is full; the same row again next time
        m_rowReader.Advance(1);
        // Input beyond the declared height is not read as rows.
        if (m_cinfo.next_scanline >= m_cinfo.image_height) m_state = 3;
    }
    if (m_state == 3) {
        // State 3 is kept, so the next call goes straight to finishing.
        if (out.SpaceRemaining() < MIN_OUTPUT_SPACE) return;
        AttachOutput(out);
        try {
            RunStep(FinishCompressStep);
        } catch (...) {
            DetachOutput();
            throw;
        }
        DetachOutput();
        m_state = 4;
    }
    if (m_state == 4) {
        // Further calls only mark the output again.
        out.SetEndOfData();
        return;
    }
    GLIB_FATAL("FILT_DCTEncode: Unknown state: " << m_state);
}
