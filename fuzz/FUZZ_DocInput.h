#pragma once
// The input of a whole-document target: one byte of options, then the
// document bytes. A target whose operation takes two documents finds the
// second after the line kFuzzPairSeparator; without that line the document
// is paired with itself. A target of encrypted documents reads a password
// from the first line of the document bytes (FUZZ_SplitPassword).
//
// A bounded run: FUZZ_Budget cancels an operation at its n-th progress
// report (a count, not a clock, so that a run repeats exactly), the way a
// user cancels the progress dialog.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "GNRC/GNRC_CancelCallback.h"

constexpr char kFuzzPairSeparator[] = "\n%%VORN-FUZZ-PAIR%%\n";

struct FUZZ_DocBytes {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

struct FUZZ_DocInput {
    // Splits an input; an empty input gives no document.
    FUZZ_DocInput(const std::uint8_t* data, std::size_t size) {
        if (size == 0) return;
        options = data[0];
        first = {data + 1, size - 1};
        second = first;
    }

    // Splits the document bytes at the first pair separator.
    void SplitPair() {
        const char* begin = reinterpret_cast<const char*>(first.data);
        const char* end = begin + first.size;
        const std::size_t length = sizeof kFuzzPairSeparator - 1;
        const char* at = std::search(begin, end, kFuzzPairSeparator, kFuzzPairSeparator + length);
        if (at == end) return;
        second = {first.data + (at - begin) + length, static_cast<std::size_t>(end - at) - length};
        first.size = static_cast<std::size_t>(at - begin);
    }

    // Bits of the options byte: (options >> shift) & mask.
    unsigned Bits(unsigned shift, unsigned mask) const { return (options >> shift) & mask; }

    unsigned options = 0;
    FUZZ_DocBytes first;
    FUZZ_DocBytes second;
};

// Takes the first line (up to a line feed, at most 127 bytes) off the
// document bytes as a password; without a line feed in reach, or when the
// bytes start as a PDF file does, the password is empty and the bytes stay
// whole.
inline std::string FUZZ_SplitPassword(FUZZ_DocBytes& bytes) {
    if (bytes.size >= 5 && std::equal(bytes.data, bytes.data + 5, "%PDF-")) return std::string();
    const std::size_t reach = std::min<std::size_t>(bytes.size, 128);
    for (std::size_t i = 0; i < reach; ++i) {
        if (bytes.data[i] != '\n') continue;
        std::string password(reinterpret_cast<const char*>(bytes.data), i);
        bytes.data += i + 1;
        bytes.size -= i + 1;
        return password;
    }
    return std::string();
}

class FUZZ_Budget : public GNRC_CancelCallback {
public:
    // Cancels at report number `reports` (1 is the first); 0 never cancels.
    explicit FUZZ_Budget(long reports) : m_left(reports) {}
    bool OnProgress(double) override { return m_left > 0 && --m_left == 0; }

private:
    long m_left;
};
