#pragma once
#include <memory>

#include "FILT/FILT_Filter.h"
#include "FILT/FILT_FilterBuffer.h"

// Maps bytes through a lookup table. Mode 1: one output byte per input byte,
// the table row chosen by the byte and the column by the component, which
// cycles over the bytes of an entry (one curve per component). Any other
// mode: each input byte (an index) expands into a whole entry.
class FILT_TableMapper : public FILT_Filter {
public:
    FILT_TableMapper(const unsigned char* table, int entryCount, int bytesPerEntry, int mode, bool invert);
    ~FILT_TableMapper() override;

    const char* GetName() const override { return "FILT_TableMapper"; }
    void ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) override;

private:
    std::shared_ptr<FILT_FilterBuffer> m_table;
    int m_entryCount;
    int m_bytesPerEntry;
    unsigned m_byte = 0;
    int m_index = 0;
    int m_mode;
    bool m_invert;
};
