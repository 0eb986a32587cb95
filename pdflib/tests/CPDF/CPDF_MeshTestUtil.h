#pragma once
// Helpers of the mesh tests: a bit packer for hand-made mesh data and a
// stream body that hands its bytes out in windows of a fixed size, so that
// fields straddle refills of the reader's window.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "GLOB/GLOB_StreamData.h"
#include "GLOB/iGLOB_StreamData_Impl.h"
#include "GLOB/iGLOB_StreamReadStateCore.h"

namespace cpdf_test {

class BitPacker {
public:
    // Values of any integer type; the low `width` bits are written.
    BitPacker& Put(int width, long long value) {
        const auto bits = static_cast<unsigned long long>(value);
        for (int i = width - 1; i >= 0; --i) PutBit(static_cast<uint32_t>((bits >> i) & 1u));
        return *this;
    }
    BitPacker& Align() {
        while (m_bits % 8) PutBit(0);
        return *this;
    }
    std::string Bytes() const { return m_bytes; }

private:
    void PutBit(uint32_t bit) {
        if (m_bits % 8 == 0) m_bytes.push_back('\0');
        if (bit) m_bytes.back() = static_cast<char>(m_bytes.back() | (0x80 >> (m_bits % 8)));
        ++m_bits;
    }
    std::string m_bytes;
    size_t m_bits = 0;
};

class ChunkedStorage : public iGLOB_StreamData_Impl {
public:
    ChunkedStorage(std::string data, unsigned chunk) : m_data(std::move(data)), m_chunk(chunk) {}
    bool IsSameData(const iGLOB_StreamData_Impl& other) const override { return &other == this; }
    std::int64_t GetRawOffset() const override { return 0; }
    std::int64_t GetRawLength() const override { return static_cast<std::int64_t>(m_data.size()); }
    bool IsShareable() const override { return true; }
    bool CanSeek() const override { return false; }
    iGLOB_StreamReadStateCore* OpenRead(int mode, const GLOB_Object& filter, const GLOB_Object& parms) override {
        auto* state = new iGLOB_StreamReadStateCore;
        PrepareState(*state, mode, filter, parms);
        return state;
    }
    void Rewind(iGLOB_StreamReadStateCore& state) override { state.ResetState(); }
    void Read(iGLOB_StreamReadStateCore& state) override {
        size_t pos = static_cast<size_t>(state.m_rawTotal);
        size_t n = std::min<size_t>(m_chunk, m_data.size() - pos);
        state.m_raw.SetMemory(const_cast<char*>(m_data.data()) + pos, static_cast<int>(n), false);
        state.m_raw.Produce(static_cast<unsigned>(n));
        state.m_raw.SetEndOfData(pos + n == m_data.size());
        state.m_rawTotal += static_cast<std::int64_t>(n);
    }
    void Seek(iGLOB_StreamReadStateCore&, std::int64_t) override {}
    void CloseRead(iGLOB_StreamReadStateCore& state) override { state.ResetState(); }

private:
    std::string m_data;
    unsigned m_chunk;
};

// Stream data over `data` read in windows of `chunk` bytes.
inline GLOB_StreamData ChunkedStream(const std::string& data, unsigned chunk) {
    return GLOB_StreamData(nullptr, new ChunkedStorage(data, chunk));
}

}  // namespace cpdf_test
