#include "HOST/HOST_FileSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "HOST/HOST_Errors.h"

namespace {

constexpr size_t kWindow = 64 * 1024;

}  // namespace

HOST_FileSource::HOST_FileSource(const std::string& path) : m_name(path) {
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) HOST_Errors::Raise(HOST_ErrSysCos, HOST_ErrCosReadFailed, path + ": " + std::strerror(errno));
    // The window of a small file is the file: a fresh block of the full
    // window would cost a page fault per 4 KB never read into. Its bytes
    // are not cleared either; only what is read into it is used.
    struct stat st {};
    size_t window = kWindow;
    if (::fstat(m_fd, &st) == 0 && st.st_size >= 0 && static_cast<unsigned long long>(st.st_size) < kWindow)
        window = std::max<size_t>(static_cast<size_t>(st.st_size), 4096);
    m_window.reset(new char[window]);
    m_windowSize = window;
}

HOST_FileSource::~HOST_FileSource() {
    if (m_fd >= 0) ::close(m_fd);
}

size_t HOST_FileSource::Fill(qpdf_offset_t pos) {
    m_windowStart = pos;
    m_windowLength = 0;
    while (m_windowLength < m_windowSize) {
        const size_t want = m_windowSize - m_windowLength;
        ssize_t n = ::pread(m_fd, m_window.get() + m_windowLength, want,
                            static_cast<off_t>(pos) + static_cast<off_t>(m_windowLength));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw std::runtime_error(m_name + ": read error: " + std::strerror(errno));
        m_windowLength += static_cast<size_t>(n);
        // A regular file reads short only at its end.
        if (static_cast<size_t>(n) < want) break;
    }
    return m_windowLength;
}

size_t HOST_FileSource::read(char* buffer, size_t length) {
    last_offset = m_pos;
    size_t done = 0;
    while (done < length) {
        if (m_pos < m_windowStart || m_pos >= m_windowStart + static_cast<qpdf_offset_t>(m_windowLength)) {
            if (Fill(m_pos) == 0) break;
        }
        size_t at = static_cast<size_t>(m_pos - m_windowStart);
        size_t n = std::min(length - done, m_windowLength - at);
        std::memcpy(buffer + done, m_window.get() + at, n);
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
        const char* begin = m_window.get() + (m_pos - m_windowStart);
        const char* end = m_window.get() + m_windowLength;
        const char* p = std::find_if(begin, end, [](char c) { return c == '\r' || c == '\n'; });
        m_pos += p - begin;
        if (p == end) continue;
        qpdf_offset_t result = m_pos;
        char ch = 0;
        while (read(&ch, 1) == 1) {
            if (ch != '\r' && ch != '\n') {
                unreadCh(ch);
                break;
            }
        }
        return result;
    }
}
