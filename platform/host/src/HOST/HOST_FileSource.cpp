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
    struct stat st {};
    if (::fstat(m_fd, &st) == 0 && st.st_size > 0 && static_cast<unsigned long long>(st.st_size) <= kWholeFile) {
        const size_t size = static_cast<size_t>(st.st_size);
        m_whole.reset(new char[size]);
        m_wholeLength = ReadAt(0, m_whole.get(), size);
    }
    // The window serves what lies past the bytes read whole; it is made when
    // first needed.
    m_windowSize = kWindow;
}

HOST_FileSource::~HOST_FileSource() {
    if (m_fd >= 0) ::close(m_fd);
}

size_t HOST_FileSource::ReadAt(qpdf_offset_t offset, char* buffer, size_t length) {
    size_t done = 0;
    while (done < length) {
        ssize_t n = ::pread(m_fd, buffer + done, length - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw std::runtime_error(m_name + ": read error: " + std::strerror(errno));
        if (n == 0) break;  // the end of the file
        done += static_cast<size_t>(n);
    }
    return done;
}

size_t HOST_FileSource::Fill(qpdf_offset_t pos) {
    if (!m_window) m_window.reset(new char[m_windowSize]);
    m_windowStart = pos;
    m_windowLength = ReadAt(pos, m_window.get(), m_windowSize);
    return m_windowLength;
}

size_t HOST_FileSource::Available(qpdf_offset_t pos, const char*& at) {
    if (pos < 0) return 0;
    if (static_cast<unsigned long long>(pos) < m_wholeLength) {
        at = m_whole.get() + pos;
        return m_wholeLength - static_cast<size_t>(pos);
    }
    if (pos < m_windowStart || pos >= m_windowStart + static_cast<qpdf_offset_t>(m_windowLength)) {
        if (Fill(pos) == 0) return 0;
    }
    const size_t offset = static_cast<size_t>(pos - m_windowStart);
    at = m_window.get() + offset;
    return m_windowLength - offset;
}

size_t HOST_FileSource::read(char* buffer, size_t length) {
    last_offset = m_pos;
    size_t done = 0;
    while (done < length) {
        const char* at = nullptr;
        const size_t available = Available(m_pos, at);
        if (available == 0) break;
        const size_t n = std::min(length - done, available);
        std::memcpy(buffer + done, at, n);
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
        const char* begin = nullptr;
        const size_t available = Available(m_pos, begin);
        if (available == 0) {
            last_offset = m_pos;
            return m_pos;
        }
        const char* end = begin + available;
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
