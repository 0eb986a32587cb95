#pragma once
// A memory device context with an image's bitmap selected, and a copy of the
// draw parameters that names it; both are given up when the object goes.
#include "PRND/PRND_Image.h"
#include "PRND/PRND_PDDrawParams.h"

class iPRND_MemoryDC {
public:
    // Throws PRND 1603001 when the context cannot be made or the bitmap not
    // selected: nothing is drawn without a target.
    iPRND_MemoryDC(const PRND_PDDrawParams& params, const PRND_Image& image);
    ~iPRND_MemoryDC();
    iPRND_MemoryDC(const iPRND_MemoryDC&) = delete;
    iPRND_MemoryDC& operator=(const iPRND_MemoryDC&) = delete;

    const PRND_PDDrawParams& GetParams() const { return m_params; }

private:
    PRND_PDDrawParams m_params;
    HDC m_dc = 0;
    HGDIOBJ m_old = 0;
};
