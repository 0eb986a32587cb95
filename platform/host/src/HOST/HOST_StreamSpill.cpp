/*
 * Moves large stream data out of memory into one append-only temporary file and feeds it back to
 * qpdf on demand. SetData appends the bytes and gives the stream a provider that holds only their
 * offset and size; when qpdf wants the data, the provider has Read copy that range into the
 * pipeline. The providers share ownership of the spill, so its descriptor stays open until the
 * last owner goes.
 */
#include "HOST/HOST_StreamSpill.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include <qpdf/Pipeline.hh>

namespace {

// The data of one stream: its place in the file.
class SpilledData : public QPDFObjectHandle::StreamDataProvider {
public:
    // True makes qpdf call the provideStreamData overload that takes the retry flags and returns
    // success, the one overridden here.
    SpilledData(std::shared_ptr<HOST_StreamSpill> spill, long long offset, std::size_t size)
        : StreamDataProvider(true), m_spill(std::move(spill)), m_offset(offset), m_size(size) {}

    bool provideStreamData(QPDFObjGen const&, Pipeline* pipeline, bool, bool) override {
        const bool read = m_spill->Read(m_offset, m_size, *pipeline);
        // Finished after a failed read too, since qpdf leaves that to the provider; the result
        // reports the missing bytes.
        pipeline->finish();
        return read;
    }

private:
    std::shared_ptr<HOST_StreamSpill> m_spill;
    long long m_offset;
    std::size_t m_size;
};

int OpenUnlinked() {
    const char* dir = std::getenv("TMPDIR");
    std::string folder = dir && *dir ? dir : "/tmp";
    std::string pattern = folder + "/.vorn-streams-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    // mkstemp fills in the X's in place, so it needs a writable, NUL-terminated buffer.
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) return -1;
    ::unlink(name.data());
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
}

}  // namespace

HOST_StreamSpill::~HOST_StreamSpill() {
    if (m_fd >= 0) ::close(m_fd);
}

long long HOST_StreamSpill::Append(const std::string& data) {
    if (m_failed) return -1;
    if (m_fd < 0) {
        m_fd = OpenUnlinked();
        if (m_fd < 0) {
            m_failed = true;
            return -1;
        }
    }
    const long long offset = m_end;
    std::size_t done = 0;
    while (done < data.size()) {
        // A write may take only part: of 5000 bytes at offset 3000, if 4096 go first, the next
        // call puts 904 at 7096.
        const ssize_t n = ::pwrite(m_fd, data.data() + done, data.size() - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A full disk: what was written stays readable, nothing more goes there.
            m_failed = true;
            return -1;
        }
        done += static_cast<std::size_t>(n);
    }
    m_end += static_cast<long long>(data.size());
    return offset;
}

bool HOST_StreamSpill::Read(long long offset, std::size_t count, Pipeline& out) const {
    unsigned char buffer[65536];
    while (count > 0) {
        const std::size_t want = count < sizeof buffer ? count : sizeof buffer;
        // pread leaves no shared file position to disturb; 150000 bytes take at least three reads,
        // of 65536, 65536 and 18928.
        const ssize_t n = ::pread(m_fd, buffer, want, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        out.write(buffer, static_cast<std::size_t>(n));
        offset += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

void HOST_StreamSpill::SetData(const std::shared_ptr<HOST_StreamSpill>& spill, QPDFObjectHandle& stream,
                               const std::string& data, const QPDFObjectHandle& filter,
                               const QPDFObjectHandle& parms) {
    if (spill && data.size() >= kSpillFrom) {
        const long long offset = spill->Append(data);
        // On -1 control falls through to the in-memory call below.
        if (offset >= 0) {
            stream.replaceStreamData(std::make_shared<SpilledData>(spill, offset, data.size()), filter, parms);
            // qpdf drops /Length for data it does not hold; the dictionary
            // reads as it does for data in memory.
            stream.getDict().replaceKey("/Length", QPDFObjectHandle::newInteger(static_cast<long long>(data.size())));
            return;
        }
    }
    stream.replaceStreamData(data, filter, parms);
}
