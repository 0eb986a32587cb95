#pragma once
// Stream data of a document's new streams kept in a temporary file instead
// of memory. A long document's output makes a content stream or two for
// every page, and streams that a later step replaced still hold their data
// until the document closes: held in memory, they grew with the pages. The
// file is made in $TMPDIR (else /tmp) when the first stream goes there and
// is removed from its folder at once, so nothing is left behind however the
// program ends; it goes when the document and the streams that read from it
// are gone. Small streams, and any stream when the file cannot be made or
// written (a full disk), stay in memory.
#include <cstddef>
#include <memory>
#include <string>

#include "HOST/HOST_QPDF.h"

class HOST_StreamSpill {
public:
    // Streams with fewer bytes than this stay in memory.
    static constexpr std::size_t kSpillFrom = 1024;

    HOST_StreamSpill() = default;
    ~HOST_StreamSpill();
    HOST_StreamSpill(const HOST_StreamSpill&) = delete;
    HOST_StreamSpill& operator=(const HOST_StreamSpill&) = delete;

    // Sets the stream's data (the bytes as stored, under filter and parms as
    // for QPDFObjectHandle::replaceStreamData): in the file when the data is
    // large enough and the file takes it, else in memory. The stream's
    // dictionary gets /Length as qpdf sets it for data in memory.
    static void SetData(const std::shared_ptr<HOST_StreamSpill>& spill, QPDFObjectHandle& stream,
                        const std::string& data, const QPDFObjectHandle& filter, const QPDFObjectHandle& parms);

    // The bytes written to the file so far (for tests).
    long long Size() const { return m_end; }
    // False once the file could not be made or written: later streams stay
    // in memory.
    bool Usable() const { return !m_failed; }

    // Copies count bytes from offset into out; false on a read error.
    bool Read(long long offset, std::size_t count, Pipeline& out) const;

private:
    // Appends the bytes; returns their offset, or -1 when the file cannot
    // take them.
    long long Append(const std::string& data);

    int m_fd = -1;
    long long m_end = 0;
    bool m_failed = false;
};
