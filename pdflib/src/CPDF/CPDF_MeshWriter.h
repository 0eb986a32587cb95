#pragma once
// Writes the stream data of mesh shadings (types 4 to 7): fields of the
// widths PDF allows, most significant bit first, each element starting on a
// byte boundary. Coordinates and colour values are quantised through the
// mesh encoding.
#include <cstdint>

#include "CPDF/CPDF_MeshElement.h"
#include "CPDF/CPDF_MeshEncoding.h"
#include "FILT/FILT_FilterBuffer.h"
#include "GLOB/GLOB_StreamData.h"

class CPDF_MeshWriter {
public:
    static constexpr int kDefaultBufferSize = 4096;

    CPDF_MeshWriter();
    CPDF_MeshWriter(const GLOB_StreamData& stream, const CPDF_MeshEncoding& encoding, int bufferSize);
    ~CPDF_MeshWriter() = default;
    CPDF_MeshWriter(const CPDF_MeshWriter&) = delete;
    CPDF_MeshWriter& operator=(const CPDF_MeshWriter&) = delete;

    void SetStream(const GLOB_StreamData& stream);
    void SetEncoding(const CPDF_MeshEncoding& encoding) { m_encoding = encoding; }
    const CPDF_MeshEncoding& GetEncoding() const { return m_encoding; }
    void SetBufferSize(int size);
    // Flag, points, then the colours when the encoding has colour values;
    // ends on a byte boundary.
    void WriteElement(const CPDF_MeshElement& element);
    void WriteBits(uint32_t value, int width);
    void AlignToByte();
    void Flush();
    GLOB_StreamData GetStream();
    int BitPosition() const { return m_bit; }

private:
    void WriteSmall(uint32_t value, int width);
    void EnsureRoom();

    CPDF_MeshEncoding m_encoding;
    int m_bit = 0;
    GLOB_StreamData m_stream;
    FILT_FilterBuffer m_buffer;
};
