#pragma once
// Forward-only reader of the decoded data of a mesh shading stream (shading
// types 4 to 7): big-endian bit fields decoded through the mesh encoding into
// triangles (a colour per corner) and patches (12 or 16 control points and
// four corner colours). Flagged vertices and patches share the vertices or
// the edge of the one before, so the reader keeps that state from call to
// call.
#include <cstdint>

#include "CPDF/CPDF_MeshElement.h"
#include "CPDF/CPDF_MeshEncoding.h"
#include "GLOB/GLOB_StreamData.h"

class FILT_FilterBuffer;

class CPDF_MeshReader {
public:
    // The largest lattice row the reader takes (points per row).
    static constexpr int kMaxVerticesPerRow = 1 << 16;

    CPDF_MeshReader();
    CPDF_MeshReader(const GLOB_StreamData& stream, int meshType, const CPDF_MeshEncoding& encoding);
    ~CPDF_MeshReader();
    CPDF_MeshReader(const CPDF_MeshReader&) = delete;
    CPDF_MeshReader& operator=(const CPDF_MeshReader&) = delete;

    void Open(const GLOB_StreamData& stream, int meshType, const CPDF_MeshEncoding& encoding);
    void Reset();
    bool AtEnd() const;

    // The next triangle or patch; false at the end of the data (also at an
    // end inside an element). An encoding that cannot be read throws 1128012
    // before any data is read.
    bool ReadMesh(CPDF_MeshElement& element);
    // The next flagged record with its points and colours, not assembled.
    bool ReadVertexRecord(CPDF_MeshElement& element);

    uint32_t ReadBits(int width);
    void AlignToByte();

    int NumPoints(bool shared) const;
    int NumColors(bool shared) const;

private:
    void CheckEncoding() const;
    void Refill();
    void ReadVertex(CPDF_MeshElement& element, int pointSlot, int colorSlot);
    void ReadColor(CPDF_MeshElement& element, int colorSlot);
    bool ReadFreeForm(CPDF_MeshElement& element);
    bool ReadLattice(CPDF_MeshElement& element);
    bool ReadPatch(CPDF_MeshElement& element);
    void ReadRow(CPDF_MeshElement& row);
    void CloseStream();

    unsigned char m_spill[8];
    uint32_t m_bit = 0;
    int32_t m_cursor = 0;
    int32_t m_direction = 1;
    CPDF_MeshElement m_previousRow;
    CPDF_MeshElement m_currentRow;
    FILT_FilterBuffer* m_buffer = nullptr;
    CPDF_MeshEncoding m_encoding;
    int m_type = 0;
    GLOB_StreamData m_stream;
    GLOB_StreamReadState m_state;
    bool m_open = false;
};
