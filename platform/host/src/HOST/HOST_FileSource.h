#pragma once
// A PDF file as qpdf reads it: positioned reads through a few blocks of the
// file kept in memory. qpdf's own file source seeks the C stream before
// every line it reads, which made reading the cross-reference table of a
// long document cost more than a system call per entry. The file stays
// open (not mapped) for the life of the document, so a file cut short
// behind the host's back reads as ending early instead of faulting.
//
// Objects are read in the order they are used, not in file order, so the
// reads jump back and forth: the blocks are aligned pieces of the file, the
// least recently used one read anew when another piece is needed. (A
// single window that moved to every position read copied a whole window
// from the file for almost every object of a walk over a long document.)
#include <memory>
#include <string>
#include <vector>

#include "HOST/HOST_QPDF.h"
#include "HOST/HOST_XrefCheck.h"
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

    // The reads from the file so far (each fills a block or takes the whole
    // blocks of a long read).
    size_t FileReads() const { return m_fileReads; }

    // Bytes read in place of the file's own from now on (the file is not
    // changed): a repair of values that must not be read as the file has
    // them. Blocks read before are read again.
    void SetPatches(std::vector<HOST_BytePatch> patches);

private:
    struct Block {
        std::unique_ptr<char[]> data;
        qpdf_offset_t start = 0;
        size_t length = 0;
        unsigned long long used = 0;  // when last made the window
    };

    // Makes the block holding pos the window; the bytes from pos to the
    // block's end (0 at the end of the file).
    size_t Fill(qpdf_offset_t pos);
    void ReadBlock(Block& block, qpdf_offset_t start);
    // Reads want bytes at offset at (fewer only at the end of the file).
    size_t ReadAt(char* to, size_t want, qpdf_offset_t at);

    std::string m_name;
    int m_fd = -1;
    qpdf_offset_t m_pos = 0;
    size_t m_blockSize = 0;
    std::vector<Block> m_blocks;
    unsigned long long m_clock = 0;
    size_t m_fileReads = 0;
    // Where the file ended when a read last came back short or its size
    // was last asked (-1: not known yet).
    qpdf_offset_t m_endSeen = -1;
    std::vector<HOST_BytePatch> m_patches;
    // The window: the block last used.
    const char* m_window = nullptr;
    qpdf_offset_t m_windowStart = 0;
    size_t m_windowLength = 0;
};
