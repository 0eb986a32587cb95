/*
 * Unpacks triangles, patches or single records from the bit stream of mesh shadings of types 4 to
 * 7. After Open, the caller repeats ReadMesh until it returns false, passing the same element each
 * time, because a nonzero flag replaces only part of the previous triangle or patch.
 * ReadVertexRecord returns a record as stored, without joining it to earlier ones. Fields come
 * through ReadBits, which throws when the data runs out; both reading methods turn that into
 * false. m_cursor carries the state between calls and means something different for each type.
 */
#include "CPDF/CPDF_MeshReader.h"

#include <algorithm>
#include <cstring>

#include "FILT/FILT_FilterBuffer.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"

namespace {

constexpr int kPrematureEnd = 1128030;

// Accepts 0 besides the widths that hold data, because an encoding may have no flags.
bool IsFieldWidth(int width) {
    switch (width) {
        case 0: case 1: case 2: case 4: case 8: case 12: case 16: case 24: case 32: return true;
        default: return false;
    }
}

}  // namespace

CPDF_MeshReader::CPDF_MeshReader() { Reset(); }

CPDF_MeshReader::CPDF_MeshReader(const GLOB_StreamData& stream, int meshType, const CPDF_MeshEncoding& encoding) {
    Reset();
    Open(stream, meshType, encoding);
}

CPDF_MeshReader::~CPDF_MeshReader() {
    try {
        CloseStream();
    } catch (...) {
    }
}

void CPDF_MeshReader::CloseStream() {
    if (m_open) {
        // Cleared before the close, so that a close that throws is not tried again by the
        // destructor.
        m_open = false;
        m_stream.CloseRead(m_state);
    }
    m_state.Release();
}

void CPDF_MeshReader::Reset() {
    std::memset(m_spill, 0, sizeof m_spill);
    m_bit = 0;
    m_cursor = 0;
    m_direction = 1;
    m_previousRow = CPDF_MeshElement();
    m_currentRow = CPDF_MeshElement();
    m_buffer = nullptr;
}

void CPDF_MeshReader::Open(const GLOB_StreamData& stream, int meshType, const CPDF_MeshEncoding& encoding) {
    // Closes first because Reset leaves the stream and its read state alone.
    CloseStream();
    Reset();
    m_stream = stream;
    m_state = m_stream.OpenRead(0);
    m_open = true;
    // The first window is fetched at once so that AtEnd can recognise an empty stream before any
    // field is read.
    m_buffer = &m_stream.Read(m_state);
    m_encoding = encoding;
    m_type = meshType;
}

bool CPDF_MeshReader::AtEnd() const {
    // The last window can be marked as the end while it still holds bytes, so both conditions are
    // needed.
    return m_buffer == nullptr || (m_buffer->IsEndOfData() && m_buffer->DataAvailable() == 0);
}

void CPDF_MeshReader::Refill() {
    if (!m_open) GLIB_THROW(CPDF_Exception, kPrematureEnd, "Premature end of mesh data");
    m_buffer = &m_stream.Read(m_state);
}

uint32_t CPDF_MeshReader::ReadBits(int width) {
    // The width is checked before any byte is gathered: the spill buffer
    // holds the bytes of fields of up to 32 bits only.
    if (!IsFieldWidth(width))
        GLIB_FATAL("Illegal number of bits (should be 0, 1, 2, 4, 8, 12, 16, 24, or 32) " << width);
    if (width == 0) return 0;
    if (m_buffer == nullptr) GLIB_THROW(CPDF_Exception, kPrematureEnd, "Premature end of mesh data");
    // Counted from the start of the current byte. At bit 4 a width of 8 gives span 12: two bytes
    // are needed, one is used up, and the next field starts at bit 4 of the second.
    unsigned span = m_bit + static_cast<unsigned>(width);
    unsigned needed = (span + 7) / 8;
    unsigned advance = span / 8;
    const unsigned char* bytes;
    if (m_buffer->DataAvailable() >= needed) {
        bytes = m_buffer->GetReadPosition();
    } else {
        // The field straddles a refill: gather its bytes. Bytes of earlier
        // windows are used up; the last byte stays current in the new one.
        unsigned have = 0;
        for (;;) {
            unsigned avail = m_buffer->DataAvailable();
            unsigned take = std::min(avail, needed - have);
            std::memcpy(m_spill + have, m_buffer->GetReadPosition(), take);
            if (have + take == needed) break;
            have += take;
            m_buffer->Consume(take);
            // Tested once the window is empty: if it was the last one, the field is cut short.
            if (m_buffer->IsEndOfData()) GLIB_THROW(CPDF_Exception, kPrematureEnd, "Premature end of mesh data");
            Refill();
        }
        bytes = m_spill;
        // Bytes taken from earlier windows are already consumed. `have` is at most needed - 1 and
        // so never exceeds `advance`.
        advance -= have;
    }
    // Up to 7 leading bits and 32 bits of field span five bytes, more than 32 bits can hold.
    uint64_t v = 0;
    for (unsigned i = 0; i < needed; ++i) v = (v << 8) | bytes[i];
    uint64_t mask = (width == 32) ? 0xFFFFFFFFull : ((1ull << width) - 1);
    uint32_t value = static_cast<uint32_t>((v >> (needed * 8 - span)) & mask);
    m_buffer->Consume(advance);
    m_bit = span % 8;
    return value;
}

void CPDF_MeshReader::AlignToByte() {
    if (m_buffer == nullptr) return;
    if (m_bit != 0) {
        m_buffer->Consume(1);
        m_bit = 0;
    }
    // Moves on from a used-up window now; otherwise AtEnd would report more data when only an
    // empty final window follows.
    if (m_buffer->DataAvailable() == 0 && !m_buffer->IsEndOfData()) Refill();
}

// A shared patch takes one edge from its predecessor, so 4 points and 2 colours are not stored.
// Type 7 has 4 inner points on top of the 12 on the boundary.
int CPDF_MeshReader::NumPoints(bool shared) const {
    switch (m_type) {
        case 4: case 5: return 1;
        case 6: return shared ? 8 : 12;
        case 7: return shared ? 12 : 16;
        default: GLIB_FATAL("Illegal mesh shading type (expected 4-7): " << m_type);
    }
}

int CPDF_MeshReader::NumColors(bool shared) const {
    switch (m_type) {
        case 4: case 5: return 1;
        case 6: case 7: return shared ? 2 : 4;
        default: GLIB_FATAL("Illegal mesh shading type (expected 4-7): " << m_type);
    }
}

void CPDF_MeshReader::CheckEncoding() const {
    std::string why;
    if (!m_encoding.IsReadable(&why)) GLIB_THROW(CPDF_Exception, 1128012, why);
    // Bounds the two rows that ReadLattice allocates from this number.
    if (m_type == 5 && m_encoding.GetVerticesPerRow() > kMaxVerticesPerRow)
        GLIB_THROW(CPDF_Exception, 1128012,
                   "Mesh encoding VerticesPerRow is too large: " << m_encoding.GetVerticesPerRow());
}

void CPDF_MeshReader::ReadColor(CPDF_MeshElement& element, int colorSlot) {
    CPDF_Color& c = element.Color(colorSlot);
    int n = static_cast<int>(m_encoding.NumColorValues());
    int bits = m_encoding.GetBitsPerComponent();
    for (int i = 0; i < n; ++i) c.SetComponent(i, m_encoding.DecodeColor(i, ReadBits(bits)));
}

void CPDF_MeshReader::ReadVertex(CPDF_MeshElement& element, int pointSlot, int colorSlot) {
    int bits = m_encoding.GetBitsPerCoordinate();
    // Read in separate statements because C++ does not fix the order in which call arguments are
    // evaluated, and x comes first in the data.
    uint32_t x = ReadBits(bits);
    uint32_t y = ReadBits(bits);
    element.Point(pointSlot) = m_encoding.DecodePoint(x, y);
    ReadColor(element, colorSlot);
}

bool CPDF_MeshReader::ReadMesh(CPDF_MeshElement& element) {
    CheckEncoding();
    // A lattice can have triangles left from rows already read although the data is used up; a
    // nonzero cursor says so.
    if (AtEnd() && !(m_type == 5 && m_cursor != 0)) return false;
    try {
        switch (m_type) {
            case 4: return ReadFreeForm(element);
            case 5: return ReadLattice(element);
            case 6: case 7: return ReadPatch(element);
            default: GLIB_FATAL("Invalid mesh shading type encountered: " << m_type);
        }
    } catch (const CPDF_Exception& e) {
        // Data that stops inside an element ends the mesh quietly; the element may then be partly
        // overwritten. Other errors go on to the caller.
        if (e.GetCode() == kPrematureEnd) return false;
        throw;
    }
}

bool CPDF_MeshReader::ReadFreeForm(CPDF_MeshElement& element) {
    int n = static_cast<int>(m_encoding.NumColorValues());
    // Resized only when the sizes differ, since Resize clears the vertices that a nonzero flag
    // relies on.
    if (!element.HasSizes(3, 3, n)) element.Resize(0, 3, 3, n);
    int flagBits = m_encoding.GetBitsPerFlag();
    uint32_t f = ReadBits(flagBits);
    if (f == 0) {
        ReadVertex(element, 0, 0);
        AlignToByte();
        for (int slot = 1; slot < 3; ++slot) {
            // The second and third vertices of a new triangle carry flags too; they are read past
            // and ignored.
            ReadBits(flagBits);
            ReadVertex(element, slot, slot);
            AlignToByte();
        }
        m_cursor = 2;
        m_direction = 1;
        return true;
    }
    // Finds the slot to overwrite from the slot of the newest vertex, so the two kept vertices
    // need not move. After a new triangle (cursor 2, direction 1), flag 1 gives slot 0 and flag 2
    // gives slot 1. Flag 2 leaves the vertices in reverse order around the slots, hence the change
    // of direction.
    int64_t s = (static_cast<int64_t>(f % 3) * m_direction + m_cursor) % 3;
    // The remainder is negative for a negative sum: -1 becomes slot 2.
    if (s < 0) s += 3;
    int slot = static_cast<int>(s);
    if (f == 2) m_direction = -m_direction;
    ReadVertex(element, slot, slot);
    AlignToByte();
    m_cursor = slot;
    return true;
}

void CPDF_MeshReader::ReadRow(CPDF_MeshElement& row) {
    for (int i = 0, n = row.NumPoints(); i < n; ++i) {
        ReadVertex(row, i, i);
        AlignToByte();
    }
}

// Two neighbouring rows of r vertices form 2 * (r - 1) triangles, and m_cursor numbers the next
// one. Rows are read only when it is 0.
bool CPDF_MeshReader::ReadLattice(CPDF_MeshElement& element) {
    int r = m_encoding.GetVerticesPerRow();
    if (r < 2) return false;
    int n = static_cast<int>(m_encoding.NumColorValues());
    if (!element.HasSizes(3, 3, n)) element.Resize(0, 3, 3, n);
    if (m_cursor == 0) {
        // From the second pair on, the lower row becomes the upper one and a single new row is
        // read. At the start the current row is still empty, so both are read.
        if (m_currentRow.NumPoints() == r) {
            std::swap(m_previousRow, m_currentRow);
        } else {
            m_previousRow.Resize(0, r, r, n);
            m_currentRow.Resize(0, r, r, n);
            ReadRow(m_previousRow);
        }
        ReadRow(m_currentRow);
    }
    // Each cell m is cut into two triangles, the even cursor taking the first. With r = 3, cursor
    // 3 gives cell 1 and the vertices p[2], c[2], c[1].
    int m = m_cursor / 2;
    const CPDF_MeshElement& p = m_previousRow;
    const CPDF_MeshElement& c = m_currentRow;
    const CPDF_MeshElement* rows[3];
    int index[3];
    if (m_cursor % 2 == 0) {
        rows[0] = &p, index[0] = m;
        rows[1] = &p, index[1] = m + 1;
        rows[2] = &c, index[2] = m;
    } else {
        rows[0] = &p, index[0] = m + 1;
        rows[1] = &c, index[1] = m + 1;
        rows[2] = &c, index[2] = m;
    }
    for (int k = 0; k < 3; ++k) {
        element.Point(k) = rows[k]->GetPoint(index[k]);
        element.Color(k) = rows[k]->GetColor(index[k]);
    }
    if (++m_cursor == 2 * (r - 1)) m_cursor = 0;
    return true;
}

bool CPDF_MeshReader::ReadPatch(CPDF_MeshElement& element) {
    int n = static_cast<int>(m_encoding.NumColorValues());
    int points = NumPoints(false);
    if (!element.HasSizes(points, 4, n)) element.Resize(0, points, 4, n);
    uint32_t f = ReadBits(m_encoding.GetBitsPerFlag());
    if (f == 0) {
        for (int i = 0; i < points; ++i) {
            int bits = m_encoding.GetBitsPerCoordinate();
            uint32_t x = ReadBits(bits);
            uint32_t y = ReadBits(bits);
            element.Point(i) = m_encoding.DecodePoint(x, y);
        }
        for (int j = 0; j < 4; ++j) ReadColor(element, j);
        AlignToByte();
        m_cursor = 0;
        element.SetRotation(0);
        return true;
    }
    // The 12 boundary points form a ring, and the rotation adds up from patch to patch, so the
    // shared edge stays in its slots. From rotation 0, flag 1 gives start 7: slots 7 to 11 and 0
    // to 2 are overwritten, 3 to 6 are kept.
    int e = static_cast<int>(f % 4) + m_cursor;
    int rotation = e % 4;
    int start = (3 * e + 4) % 12;
    int bits = m_encoding.GetBitsPerCoordinate();
    for (int k = 0; k < 8; ++k) {
        uint32_t x = ReadBits(bits);
        uint32_t y = ReadBits(bits);
        element.Point((start + k) % 12) = m_encoding.DecodePoint(x, y);
    }
    if (m_type == 7) {
        for (int m = 0; m < 4; ++m) {
            uint32_t x = ReadBits(bits);
            uint32_t y = ReadBits(bits);
            // The inner points turn with the ring: rotation 1 fills slots 13, 14, 15, 12.
            element.Point(12 + (m + rotation) % 4) = m_encoding.DecodePoint(x, y);
        }
    }
    // Replaces the two corners off the shared edge: rotation 1 writes colours 3 and 0 and keeps 1
    // and 2.
    ReadColor(element, (rotation + 2) % 4);
    ReadColor(element, (rotation + 3) % 4);
    AlignToByte();
    m_cursor = rotation;
    // Tells the caller at which corner the ring now begins, as the points are not put back in
    // order.
    element.SetRotation(rotation);
    return true;
}

// Leaves m_cursor alone and sizes the element by the record: a type 6 record with a nonzero flag
// has 8 points and 2 colours. The flag itself is returned as the rotation.
bool CPDF_MeshReader::ReadVertexRecord(CPDF_MeshElement& element) {
    CheckEncoding();
    if (AtEnd()) return false;
    try {
        uint32_t f = ReadBits(m_encoding.GetBitsPerFlag());
        bool shared = f != 0;
        int points = NumPoints(shared), colors = NumColors(shared);
        int n = static_cast<int>(m_encoding.NumColorValues());
        if (!element.HasSizes(points, colors, n)) element.Resize(0, points, colors, n);
        element.SetRotation(static_cast<int>(f));
        int bits = m_encoding.GetBitsPerCoordinate();
        for (int i = 0; i < points; ++i) {
            uint32_t x = ReadBits(bits);
            uint32_t y = ReadBits(bits);
            element.Point(i) = m_encoding.DecodePoint(x, y);
        }
        for (int j = 0; j < colors; ++j) ReadColor(element, j);
        AlignToByte();
        return true;
    } catch (const CPDF_Exception& e) {
        if (e.GetCode() == kPrematureEnd) return false;
        throw;
    }
}
