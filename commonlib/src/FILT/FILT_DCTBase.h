#pragma once
// Common base of the DCT (JPEG) filters: the JPEG parameters that a stream's
// /DecodeParms can carry, the optional image resolution that the encoder
// records in a private APP1 marker, and the routing of the JPEG library's
// errors and warnings into exceptions and trace.
#include "FILT/FILT_DCTErrorManager.h"
#include "FILT/FILT_Filter.h"

class FILT_DCTBase : public FILT_Filter {
public:
    // Component parameter slots (per component).
    enum { HSAMP = 0, VSAMP = 1, QUANT_TABLE = 2, AC_TABLE = 3, DC_TABLE = 4 };
    static constexpr int MAX_COMPONENT_PARAMS = 4;
    static constexpr int HUFFMAN_TABLE_SIZE = 272;
    // Identifier at the start of the resolution marker's data (22 bytes with its zero).
    static constexpr const char* RESOLUTION_MARKER_ID = "VornHalden:resolution";
    static constexpr int RESOLUTION_MARKER_SIZE = 32;
    // Position in natural (row-major) order of the k-th coefficient in zigzag order.
    static const int ZIGZAG_TO_NATURAL[64];

    FILT_DCTBase();
    ~FILT_DCTBase() override;

    const char* GetName() const override = 0;
    void ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) override = 0;
    int GetSizeHint() const override { return 0; }

    void SetComponentCount(int n) { m_components = n; }
    void SetWidth(int width) { m_width = width; }
    void SetHeight(int height) { m_height = height; }
    void SetQFactor(float q) { m_qFactor = q; }
    void SetColorTransform(int transform) { m_colorTransform = transform; }
    void SetHorizontalSampling(const int* values) { SetComponentParams(HSAMP, values); }
    void SetVerticalSampling(const int* values) { SetComponentParams(VSAMP, values); }
    void SetQuantTableNumbers(const int* values) { SetComponentParams(QUANT_TABLE, values); }
    void SetACTableNumbers(const int* values) { SetComponentParams(AC_TABLE, values); }
    void SetDCTableNumbers(const int* values) { SetComponentParams(DC_TABLE, values); }
    void SetQuantTable(int index, const float* table);
    void SetACHuffmanTable(int index, const unsigned char* table);
    void SetDCHuffmanTable(int index, const unsigned char* table);
    void SetResolution(int x, int y);
    bool GetResolution(int* x, int* y) const;
    void SetQuality(int level);

    int GetComponentCount() const { return m_components; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    float GetQFactor() const { return m_qFactor; }
    int GetColorTransform() const { return m_colorTransform; }
    int GetComponentParam(int component, int slot) const { return m_componentParams[component][slot]; }
    const float* GetQuantTable(int index) const { return m_quantTables[index]; }
    const unsigned char* GetACHuffmanTable(int index) const { return m_acTables[index]; }
    const unsigned char* GetDCHuffmanTable(int index) const { return m_dcTables[index]; }
    // The library's last formatted message.
    const char* GetMessageText() const { return m_errorManager.message; }

    // Fills the 32 data bytes of the resolution marker.
    static void BuildResolutionMarker(int x, int y, unsigned char data[RESOLUTION_MARKER_SIZE]);

protected:
    void SetComponentParams(int slot, const int* values);
    // Points cinfo->err at the filter's error manager (before the library
    // object is created).
    void InstallErrorHandler(j_common_ptr cinfo);
    // Runs one step of library calls under the error guard; a library error
    // becomes an ERROR trace, the destruction of the library object and a
    // GLIB_Exception with the given code.
    void RunLibraryStep(j_common_ptr cinfo, FILT_DCTLibraryStep step, void* context, int errorCode);
    // Raises our own error the same way (trace, destroy, throw).
    [[noreturn]] void FailLibrary(j_common_ptr cinfo, int errorCode, const char* text);
    // Traces the first warning of the library object once.
    void FlushWarning();
    // Called when the library object has been destroyed after an error.
    virtual void OnLibraryDestroyed() {}

    int m_components = -1;
    int m_width = -1;
    int m_height = -1;
    float m_qFactor = 1.0f;
    bool m_resolutionSet = false;
    int m_xResolution = 0;
    int m_yResolution = 0;
    int m_componentParams[MAX_COMPONENT_PARAMS][5];
    float m_quantTables[4][64];
    unsigned char m_acTables[4][HUFFMAN_TABLE_SIZE];
    unsigned char m_dcTables[4][HUFFMAN_TABLE_SIZE];
    int m_colorTransform = -1;
    bool m_huffmanTablesGiven = false;
    bool m_quantTablesGiven = false;
    bool m_acTableGiven[4] = {false, false, false, false};
    bool m_dcTableGiven[4] = {false, false, false, false};
    bool m_quantTableGiven[4] = {false, false, false, false};
    FILT_DCTErrorManager m_errorManager;
};
