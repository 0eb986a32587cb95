#pragma once
// A PDF file as qpdf reads it: positioned reads through a window of the
// file kept in memory. qpdf's own file source seeks the C stream before
// every line it reads, which made reading the cross-reference table of a
// long document cost more than a system call per entry. The file stays
// open (not mapped) for the life of the document, so a file cut short
// behind the host's back reads as ending early instead of faulting.
#include <memory>
#include <string>
#include <vector>

#include "HOST/HOST_QPDF.h"
#include <qpdf/InputSource.hh>

class HOST_FileSource : public InputSource {
public:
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

private:
    // Makes the window start at pos; the bytes there (fewer at the end).
    size_t Fill(qpdf_offset_t pos);

    std::string m_name;
    int m_fd = -1;
    qpdf_offset_t m_pos = 0;
    std::unique_ptr<char[]> m_window;
    size_t m_windowSize = 0;
    qpdf_offset_t m_windowStart = 0;
    size_t m_windowLength = 0;
};
