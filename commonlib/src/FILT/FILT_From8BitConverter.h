#pragma once
// Packs one-byte samples into 1-, 2- or 4-bit samples, most significant bits
// first: each sample keeps its top bits (s >> (8 - bits)).
class FILT_From8BitConverter {
public:
    explicit FILT_From8BitConverter(int bits = 1) { SetBits(bits); }
    // Any width but 1, 2 and 4 is traced as an error and leaves the masks unset.
    void SetBits(int bits);
    int GetBits() const { return m_bits; }
    bool IsSet() const { return m_set; }
    // Packs count samples into dest, starting bitOffset bits into its first byte.
    void Convert(unsigned count, const unsigned char* src, int bitOffset, unsigned char* dest) const;

private:
    int m_bits = 1;
    bool m_set = false;
    unsigned char m_masks[8] = {};
};
