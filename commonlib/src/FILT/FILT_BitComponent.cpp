/*
 * Steps through packed samples with a byte pointer and a slot number, using shifts and masks that
 * Init prepares; it knows no end, so the caller must stop in time.
 */
#include "FILT/FILT_BitComponent.h"

#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_Trace.h"

void FILT_BitComponent::Init(unsigned char* data, int bits) {
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8)
        GLIB_FATAL("FILT_BitComponent only supports 1, 2, 4, and 8 bits per component, not " << bits);
    m_ptr = data;
    m_slot = 0;
    m_samplesPerByte = 8 / bits;
    // For 2 bits the shifts are 6, 4, 2, 0 and the masks C0, 30, 0C, 03.
    for (int i = 0; i < m_samplesPerByte; ++i) {
        m_shifts[i] = bits * (m_samplesPerByte - i - 1);
        m_masks[i] = static_cast<unsigned char>(((1u << bits) - 1) << m_shifts[i]);
    }
}

unsigned FILT_BitComponent::Get() {
    if (m_samplesPerByte == 1) return *m_ptr++;
    // The pointer moves on only at the next read, whereas Put moves it as soon as a byte is full.
    // Do not mix the two without a new Init.
    if (m_slot == m_samplesPerByte) {
        m_slot = 0;
        ++m_ptr;
    }
    const unsigned v = static_cast<unsigned>(*m_ptr & m_masks[m_slot]) >> static_cast<unsigned>(m_shifts[m_slot]);
    ++m_slot;
    return v;
}

// Changes only the bits of the current slot: writing 0x1C as a 4-bit sample into the first slot of
// 0x5A gives 0xCA.
void FILT_BitComponent::Put(unsigned value) {
    if (m_samplesPerByte == 1) {
        *m_ptr++ = static_cast<unsigned char>(value);
        return;
    }
    *m_ptr = static_cast<unsigned char>((m_masks[m_slot] & (value << m_shifts[m_slot])) | (*m_ptr & ~m_masks[m_slot]));
    if (++m_slot == m_samplesPerByte) {
        m_slot = 0;
        ++m_ptr;
    }
}
