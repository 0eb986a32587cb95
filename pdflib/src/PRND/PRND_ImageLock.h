#pragma once
// Direct access to an image's pixels; a lock destroyed while locked unlocks.
#include "PRND/PRND_Image.h"

class PRND_ImageLock {
public:
    PRND_ImageLock() = default;
    explicit PRND_ImageLock(const PRND_Image& image) : m_image(image) {}
    PRND_ImageLock(const PRND_ImageLock& other) = default;
    // Shares the other's image and keeps its own locked flag.
    PRND_ImageLock& operator=(const PRND_ImageLock& other) {
        m_image = other.m_image;
        return *this;
    }
    ~PRND_ImageLock() {
        if (m_locked) m_image.UnlockBits();
    }

    std::uint8_t* Lock() {
        m_locked = true;
        return m_image.LockBits();
    }
    void Unlock() {
        m_image.UnlockBits();
        m_locked = false;
    }
    bool IsLocked() const { return m_locked; }
    const PRND_Image& GetImage() const { return m_image; }

private:
    PRND_Image m_image;
    bool m_locked = false;
};
