#include "HOST/HOST_FileSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

#include "HOST/HOST_Errors.h"

namespace {

// Blocks of the file kept in memory, and their size: objects of a page and
// its resources usually lie within a few blocks of each other.
constexpr size_t kBlocks = 4;
constexpr size_t kBlockSize = 16 * 1024;

}  // namespace

HOST_FileSource::HOST_FileSource(const std::string& path) : m_name(path) {
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) HOST_Errors::Raise(HOST_ErrSysCos, HOST_ErrCosReadFailed, path + ": " + std::strerror(errno));
    // The block of a small file is the file: a fresh block of the full
    // size would cost a page fault per 4 KB never read into. Blocks are
    // not cleared either; only what is read into them is used.
    struct stat st {};
    m_blockSize = kBlockSize;
    if (::fstat(m_fd, &st) == 0 && st.st_size >= 0 && static_cast<unsigned long long>(st.st_size) < kBlockSize)
        m_blockSize = std::max<size_t>(static_cast<size_t>(st.st_size), 4096);
    m_blocks.reserve(kBlocks);
}

HOST_FileSource::~HOST_FileSource() {
    if (m_fd >= 0) ::close(m_fd);
}

size_t HOST_FileSource::ReadAt(char* to, size_t want, qpdf_offset_t at) {
    ++m_fileReads;
    size_t got = 0;
    while (got < want) {
        const size_t asked = want - got;
        ssize_t n = ::pread(m_fd, to + got, asked, static_cast<off_t>(at) + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw std::runtime_error(m_name + ": read error: " + std::strerror(errno));
        got += static_cast<size_t>(n);
        // A regular file reads short only at its end.
        if (static_cast<size_t>(n) < asked) break;
    }
    if (got < want) m_endSeen = at + static_cast<qpdf_offset_t>(got);
    for (const HOST_BytePatch& patch : m_patches) {
        const qpdf_offset_t end = at + static_cast<qpdf_offset_t>(got);
        const qpdf_offset_t patchEnd = patch.at + static_cast<qpdf_offset_t>(patch.bytes.size());
        const qpdf_offset_t first = std::max(at, patch.at), last = std::min(end, patchEnd);
        if (first < last)
            std::memcpy(to + (first - at), patch.bytes.data() + (first - patch.at), static_cast<size_t>(last - first));
    }
    return got;
}

void HOST_FileSource::SetPatches(std::vector<HOST_BytePatch> patches) {
    m_patches = std::move(patches);
    for (Block& block : m_blocks) block.length = 0;
    m_windowLength = 0;
}

void HOST_FileSource::ReadBlock(Block& block, qpdf_offset_t start) {
    block.start = start;
    block.length = 0;
    block.length = ReadAt(block.data.get(), m_blockSize, start);
}

size_t HOST_FileSource::Fill(qpdf_offset_t pos) {
    // No window until a block is read (a failed read leaves none).
    m_windowLength = 0;
    const qpdf_offset_t start = pos - pos % static_cast<qpdf_offset_t>(m_blockSize);
    Block* block = nullptr;
    for (Block& b : m_blocks)
        if (b.length > 0 && b.start == start) block = &b;
    // A block that ends before pos ended with the file when it was read:
    // what the file may have grown by since is read into it. At the end
    // last seen the file is not asked again (qpdf reads there repeatedly
    // while it looks for the last lines); a grown file is seen from a seek
    // to its end, which asks its size, or from a read beyond that end.
    if (block && pos >= block->start + static_cast<qpdf_offset_t>(block->length) && pos != m_endSeen)
        block->length += ReadAt(block->data.get() + block->length, m_blockSize - block->length,
                                block->start + static_cast<qpdf_offset_t>(block->length));
    // A file that ended on a block's edge has no block at its end to hold.
    if (!block && pos == m_endSeen) return 0;
    if (!block) {
        if (m_blocks.size() < kBlocks) {
            m_blocks.emplace_back();
            m_blocks.back().data.reset(new char[m_blockSize]);
            block = &m_blocks.back();
        } else {
            block = &*std::min_element(m_blocks.begin(), m_blocks.end(),
                                       [](const Block& a, const Block& b) { return a.used < b.used; });
        }
        ReadBlock(*block, start);
    }
    block->used = ++m_clock;
    m_window = block->data.get();
    m_windowStart = block->start;
    m_windowLength = block->length;
    const qpdf_offset_t end = m_windowStart + static_cast<qpdf_offset_t>(m_windowLength);
    return pos < end ? static_cast<size_t>(end - pos) : 0;
}

size_t HOST_FileSource::read(char* buffer, size_t length) {
    last_offset = m_pos;
    size_t done = 0;
    while (done < length) {
        if (m_pos < m_windowStart || m_pos >= m_windowStart + static_cast<qpdf_offset_t>(m_windowLength)) {
            // What is left of a long read (stream data) goes straight into
            // the caller's buffer, whole blocks of it, without a copy kept.
            const size_t whole = (length - done) / m_blockSize * m_blockSize;
            if (whole > 0) {
                const size_t n = ReadAt(buffer + done, whole, m_pos);
                done += n;
                m_pos += static_cast<qpdf_offset_t>(n);
                if (n < whole) break;
                continue;
            }
            if (Fill(m_pos) == 0) break;
        }
        size_t at = static_cast<size_t>(m_pos - m_windowStart);
        size_t n = std::min(length - done, m_windowLength - at);
        std::memcpy(buffer + done, m_window + at, n);
        done += n;
        m_pos += static_cast<qpdf_offset_t>(n);
    }
    return done;
}

void HOST_FileSource::seek(qpdf_offset_t offset, int whence) {
    qpdf_offset_t base = 0;
    if (whence == SEEK_CUR) {
        base = m_pos;
    } else if (whence == SEEK_END) {
        struct stat st {};
        if (::fstat(m_fd, &st) != 0) throw std::runtime_error(m_name + ": " + std::strerror(errno));
        base = st.st_size;
        m_endSeen = st.st_size;
    }
    if (offset < 0 ? base < -offset : base > std::numeric_limits<qpdf_offset_t>::max() - offset)
        throw std::runtime_error(m_name + ": seek outside the file");
    m_pos = base + offset;
}

void HOST_FileSource::unreadCh(char) {
    if (m_pos > 0) --m_pos;
}

// Finds the next end of line from the current position, moves past it and
// every CR or LF that follows, and returns where it starts (the end of the
// file when there is none).
qpdf_offset_t HOST_FileSource::findAndSkipNextEOL() {
    for (;;) {
        if (m_pos < m_windowStart || m_pos >= m_windowStart + static_cast<qpdf_offset_t>(m_windowLength)) {
            if (Fill(m_pos) == 0) {
                last_offset = m_pos;
                return m_pos;
            }
        }
        const char* begin = m_window + (m_pos - m_windowStart);
        const char* end = m_window + m_windowLength;
        const char* p = std::find_if(begin, end, [](char c) { return c == '\r' || c == '\n'; });
        m_pos += p - begin;
        if (p == end) continue;
        const qpdf_offset_t result = m_pos;
        // Past the end of line and every CR or LF after it, across blocks.
        for (;;) {
            if ((m_pos < m_windowStart || m_pos >= m_windowStart + static_cast<qpdf_offset_t>(m_windowLength)) &&
                Fill(m_pos) == 0)
                break;
            const char* from = m_window + (m_pos - m_windowStart);
            const char* to = m_window + m_windowLength;
            const char* q = std::find_if(from, to, [](char c) { return c != '\r' && c != '\n'; });
            m_pos += q - from;
            if (q != to) break;
        }
        // Where the last byte looked at was (the end of the file when none was left).
        last_offset = m_pos;
        return result;
    }
}
