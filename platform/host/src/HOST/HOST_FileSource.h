#pragma once
// A PDF file as qpdf reads it. A file of up to kWholeFile bytes is read
// whole when it is opened, with plain reads, and qpdf parses it from memory
// (the same bytes read the same way as a document loaded into memory); a
// larger one is read through a window of the file kept in memory. qpdf's own
// file source seeks the C stream before every line it reads, which made
// reading the cross-reference table of a long document cost more than a
// system call per entry. The file stays open (not mapped) for the life of
// the document: bytes past those read at opening (a file that grew) are
// read from it, and a file cut short behind the host's back never faults
// (the window reads it as ending early).
#include <memory>
#include <string>
#include <vector>

#include "HOST/HOST_QPDF.h"
#include <qpdf/InputSource.hh>

class HOST_FileSource : public InputSource {
public:
    // Files of at most this many bytes are read whole when opened.
    static constexpr size_t kWholeFile = size_t(4) << 20;

    // Opens the file; raises a host read error when it cannot be opened.
    explicit HOST_FileSource(const std::string& path);
    ~HOST_FileSource() override;
    HOST_FileSource(const HOST_FileSource&) = delete;
    HOST_FileSource& operator=(const HOST_FileSource&) = delete;

    qpdf_offset_t findAndSkipNextEOL() override;
    std::string const& getName() const override { return m_name; }
    qpdf_offset_t tell() override { return m_pos; }
    void seek(qpdf_offset_t offset, int whence) override;
    void rewind() override { m_pos = 0; }
    size_t read(char* buffer, size_t length) override;
    void unreadCh(char ch) override;

    // The bytes read whole at opening (0 for a file read through the window).
    size_t WholeLength() const { return m_wholeLength; }

private:
    // The bytes from pos on that are in memory (reading them into the window
    // when they are not): their address and count, 0 at the end of the file.
    size_t Available(qpdf_offset_t pos, const char*& at);
    // Makes the window start at pos; the bytes there (fewer at the end).
    size_t Fill(qpdf_offset_t pos);
    // Reads up to length bytes at offset; fewer only at the end of the file.
    size_t ReadAt(qpdf_offset_t offset, char* buffer, size_t length);

    std::string m_name;
    int m_fd = -1;
    qpdf_offset_t m_pos = 0;
    std::unique_ptr<char[]> m_whole;
    size_t m_wholeLength = 0;
    std::unique_ptr<char[]> m_window;
    size_t m_windowSize = 0;
    qpdf_offset_t m_windowStart = 0;
    size_t m_windowLength = 0;
};
