/*
 * Holds the JPEG parameters shared by the DCT filters and turns library errors into exceptions.
 * SetQuality fills the quantisation and Huffman tables from a preset, combined with the library's
 * standard tables, through the same setters that callers use. Library calls run as guarded steps:
 * RunLibraryStep traces a pending warning and, on an error, goes through FailLibrary, which
 * destroys the library object and throws. Messages live in m_errorManager, outside the library
 * object.
 */
#include "FILT/FILT_DCTBase.h"

#include <cstring>

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_Trace.h"

const int FILT_DCTBase::ZIGZAG_TO_NATURAL[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

namespace {

struct QualityPreset {
    int sampling[4];
    int colorTransform;
    // The first eight entries in zigzag order, not the top row of the coefficient block.
    int quantFirstRow[2][8];
    // The largest value that the remaining entries are scaled to, per table.
    int quantMax[2];
    // How many AC symbols are kept from the start of the standard table.
    int acSymbols[2];
    bool singleTables;  // only table 0 of each kind; all components use Huffman tables 0
};

const QualityPreset kPresets[6] = {
    {{2, 1, 1, 2}, 1, {{27, 26, 41, 65, 66, 76, 83, 83}, {29, 41, 52, 63, 83, 83, 83, 83}}, {83, 83}, {98, 91}, false},
    {{2, 1, 1, 2}, 1, {{18, 14, 22, 35, 44, 41, 55, 68}, {20, 22, 29, 34, 48, 62, 68, 68}}, {68, 68}, {114, 111}, false},
    {{2, 1, 1, 2}, 1, {{12, 8, 13, 21, 26, 32, 34, 41}, {13, 13, 17, 27, 28, 37, 50, 59}}, {59, 59}, {114, 111}, false},
    {{2, 1, 1, 2}, 1, {{9, 6, 6, 6, 7, 6, 9, 7}, {9, 8, 8, 9, 10, 9, 12, 10}}, {43, 43}, {162, 162}, false},
    {{1, 1, 1, 1}, 0, {{2, 2, 3, 4, 5, 6, 8, 11}, {0, 0, 0, 0, 0, 0, 0, 0}}, {12, 0}, {162, 0}, true},
    {{1, 1, 1, 1}, 1, {{4, 3, 3, 4, 3, 4, 7, 4}, {4, 6, 6, 12, 8, 12, 22, 12}}, {17, 22}, {162, 162}, false},
};

// The library's standard tables (quality 50 quantisation tables, T.81
// Annex K Huffman tables), taken from a temporary compression object.
struct StandardTables {
    j_compress_ptr cinfo;
    unsigned quant[2][64];  // natural order
    unsigned char dc[2][FILT_DCTBase::HUFFMAN_TABLE_SIZE];
    unsigned char ac[2][FILT_DCTBase::HUFFMAN_TABLE_SIZE];
};

void CopyHuffman(const JHUFF_TBL* table, unsigned char* out) {
    std::memset(out, 0, FILT_DCTBase::HUFFMAN_TABLE_SIZE);
    if (!table) return;
    // The library's bits[0] is unused, so code lengths 1 to 16 move to bytes 0 to 15; the 256
    // symbol bytes follow, making 272. A missing table leaves all zeros.
    for (int i = 0; i < 16; ++i) out[i] = table->bits[i + 1];
    std::memcpy(out + 16, table->huffval, 256);
}

void LoadStandardTablesStep(void* context) {
    StandardTables* t = static_cast<StandardTables*>(context);
    jpeg_create_compress(t->cinfo);
    // jpeg_set_defaults reads the input colour space, so it must be set first. Quality 50 then
    // leaves the standard quantisation values unscaled.
    t->cinfo->in_color_space = JCS_RGB;
    t->cinfo->input_components = 3;
    jpeg_set_defaults(t->cinfo);
    jpeg_set_quality(t->cinfo, 50, TRUE);
    for (int i = 0; i < 2; ++i) {
        for (int k = 0; k < 64; ++k) t->quant[i][k] = t->cinfo->quant_tbl_ptrs[i]->quantval[k];
        CopyHuffman(t->cinfo->dc_huff_tbl_ptrs[i], t->dc[i]);
        CopyHuffman(t->cinfo->ac_huff_tbl_ptrs[i], t->ac[i]);
    }
}

// Keeps the first `symbols` symbols (shortest codes first) of a table: a
// prefix of a complete code stays a valid prefix code.
void TruncateHuffman(const unsigned char* in, int symbols, unsigned char* out) {
    // Symbols are stored in order of code length, so lowering the counts and copying the first
    // ones is enough. Counts 0, 2, 1, 3 cut to 5 symbols become 0, 2, 1, 2.
    std::memset(out, 0, FILT_DCTBase::HUFFMAN_TABLE_SIZE);
    int kept = 0;
    for (int len = 0; len < 16 && kept < symbols; ++len) {
        int n = in[len];
        if (kept + n > symbols) n = symbols - kept;
        out[len] = static_cast<unsigned char>(n);
        kept += n;
    }
    std::memcpy(out + 16, in + 16, static_cast<size_t>(kept));
}

}  // namespace

FILT_DCTBase::FILT_DCTBase() {
    for (auto& p : m_componentParams) {
        p[HSAMP] = 1;
        p[VSAMP] = 1;
        p[QUANT_TABLE] = -1;
        p[AC_TABLE] = -1;
        p[DC_TABLE] = -1;
    }
    std::memset(m_quantTables, 0, sizeof m_quantTables);
    std::memset(m_acTables, 0, sizeof m_acTables);
    std::memset(m_dcTables, 0, sizeof m_dcTables);
    std::memset(&m_errorManager, 0, sizeof m_errorManager);
    FILT_DCTInitErrorManager(&m_errorManager);
}

FILT_DCTBase::~FILT_DCTBase() = default;

void FILT_DCTBase::SetComponentParams(int slot, const int* values) {
    // The component count must be set before the per-component values, or they are ignored. values
    // needs one entry per component, of which at most four are read.
    if (m_components <= 0 || !values) return;
    int n = m_components < MAX_COMPONENT_PARAMS ? m_components : MAX_COMPONENT_PARAMS;
    for (int i = 0; i < n; ++i) m_componentParams[i][slot] = values[i];
}

void FILT_DCTBase::SetQuantTable(int index, const float* table) {
    // index must be 0 to 3 and table must hold 64 values; neither is checked here.
    std::memcpy(m_quantTables[index], table, sizeof m_quantTables[index]);
    m_quantTableGiven[index] = true;
    m_quantTablesGiven = true;
}

void FILT_DCTBase::SetACHuffmanTable(int index, const unsigned char* table) {
    std::memcpy(m_acTables[index], table, HUFFMAN_TABLE_SIZE);
    m_acTableGiven[index] = true;
    m_huffmanTablesGiven = true;
}

void FILT_DCTBase::SetDCHuffmanTable(int index, const unsigned char* table) {
    std::memcpy(m_dcTables[index], table, HUFFMAN_TABLE_SIZE);
    m_dcTableGiven[index] = true;
    m_huffmanTablesGiven = true;
}

void FILT_DCTBase::SetResolution(int x, int y) {
    m_resolutionSet = true;
    m_xResolution = x;
    m_yResolution = y;
}

bool FILT_DCTBase::GetResolution(int* x, int* y) const {
    if (!m_resolutionSet) return false;
    if (x) *x = m_xResolution;
    if (y) *y = m_yResolution;
    return true;
}

void FILT_DCTBase::BuildResolutionMarker(int x, int y, unsigned char data[RESOLUTION_MARKER_SIZE]) {
    std::memset(data, 0, RESOLUTION_MARKER_SIZE);
    std::memcpy(data, RESOLUTION_MARKER_ID, std::strlen(RESOLUTION_MARKER_ID) + 1);
    unsigned ux = static_cast<unsigned>(x), uy = static_cast<unsigned>(y);
    // Both values are stored low byte first, x at 24 and y at 28: 300 becomes 2C 01 00 00. Bytes
    // 22 and 23, after the identifier's zero, stay 0.
    for (int i = 0; i < 4; ++i) {
        data[24 + i] = static_cast<unsigned char>(ux >> (8 * i));
        data[28 + i] = static_cast<unsigned char>(uy >> (8 * i));
    }
}

void FILT_DCTBase::SetQuality(int level) {
    if (level < 0 || level > 5) {
        GLIB_TRACE(GLIB_TRACE_ERROR, "Invalid Quality specified in FILT_DCTBase::SetQuality()");
        return;
    }
    jpeg_compress_struct scratch;
    // Zeroing first lets jpeg_destroy_compress run even if creation failed before the library set
    // up its memory manager.
    std::memset(&scratch, 0, sizeof scratch);
    FILT_DCTErrorManager manager;
    std::memset(&manager, 0, sizeof manager);
    scratch.err = FILT_DCTInitErrorManager(&manager);
    // This variable shares its name with the namespace; std:: still works because a lookup before
    // :: skips variables.
    StandardTables std;
    std::memset(&std, 0, sizeof std);
    std.cinfo = &scratch;
    int ok = FILT_DCTRunGuarded(&manager, LoadStandardTablesStep, &std);
    // The tables were copied out by the step, so the object can go before the result is checked,
    // on success and failure alike.
    jpeg_destroy_compress(&scratch);
    if (!ok) GLIB_THROW(GLIB_Exception, 1130010, manager.message);

    const QualityPreset& p = kPresets[level];
    const int tables = p.singleTables ? 1 : 2;
    for (int t = 0; t < tables; ++t) {
        unsigned stdMax = 1;
        for (unsigned v : std.quant[t]) stdMax = v > stdMax ? v : stdMax;
        float q[64];
        for (int k = 0; k < 64; ++k) {
            if (k < 8) {
                q[k] = static_cast<float>(p.quantFirstRow[t][k]);
                continue;
            }
            // Scales the standard value to the preset's maximum and rounds: with stdMax 121 and
            // quantMax 83, a value of 60 gives (4980 + 60) / 121 = 41. The lower limit of 1 keeps
            // a divisor from becoming 0.
            unsigned v = (std.quant[t][ZIGZAG_TO_NATURAL[k]] * static_cast<unsigned>(p.quantMax[t]) + stdMax / 2) / stdMax;
            if (v < 1) v = 1;
            q[k] = static_cast<float>(v);
        }
        q[63] = static_cast<float>(p.quantMax[t]);
        SetQuantTable(t, q);
        unsigned char table[HUFFMAN_TABLE_SIZE];
        TruncateHuffman(std.ac[t], p.acSymbols[t], table);
        SetACHuffmanTable(t, table);
        SetDCHuffmanTable(t, std.dc[t]);
    }
    // Components 0 and 3 share table 0, and components 1 and 2 share table 1.
    static const int kTableNumbers[4] = {0, 1, 1, 0};
    for (int i = 0; i < MAX_COMPONENT_PARAMS; ++i) {
        m_componentParams[i][HSAMP] = p.sampling[i];
        m_componentParams[i][VSAMP] = p.sampling[i];
        m_componentParams[i][QUANT_TABLE] = kTableNumbers[i];
        m_componentParams[i][AC_TABLE] = p.singleTables ? 0 : kTableNumbers[i];
        m_componentParams[i][DC_TABLE] = p.singleTables ? 0 : kTableNumbers[i];
    }
    m_colorTransform = p.colorTransform;
    // Clears any factor set earlier, so the preset's tables are not scaled by it.
    m_qFactor = 1.0f;
}

void FILT_DCTBase::InstallErrorHandler(j_common_ptr cinfo) {
    cinfo->err = FILT_DCTInitErrorManager(&m_errorManager);
    cinfo->client_data = this;
}

void FILT_DCTBase::FlushWarning() {
    if (!m_errorManager.warningPending) return;
    m_errorManager.warningPending = 0;
    GLIB_Trace(GLIB_TRACE_WARNING, m_errorManager.warning, __FILE__, __LINE__);
}

void FILT_DCTBase::RunLibraryStep(j_common_ptr cinfo, FILT_DCTLibraryStep step, void* context, int errorCode) {
    int ok = FILT_DCTRunGuarded(&m_errorManager, step, context);
    FlushWarning();
    // A null text keeps the message that the library error left in m_errorManager.
    if (!ok) FailLibrary(cinfo, errorCode, nullptr);
}

void FILT_DCTBase::FailLibrary(j_common_ptr cinfo, int errorCode, const char* text) {
    FlushWarning();
    if (text) {
        std::strncpy(m_errorManager.message, text, sizeof m_errorManager.message - 1);
        m_errorManager.message[sizeof m_errorManager.message - 1] = '\0';
    }
    GLIB_Trace(GLIB_TRACE_ERROR, m_errorManager.message, __FILE__, __LINE__);
    // The object is destroyed before the hook runs, so a derived filter can update its own state
    // before the exception leaves. The message is still valid for the throw because it is not part
    // of the object.
    jpeg_destroy(cinfo);
    OnLibraryDestroyed();
    throw GLIB_Exception(errorCode, m_errorManager.message, __FILE__, __LINE__);
}
