/*
 * Ties an image's bitmap to a temporary memory device context, which the copied parameters name as
 * their display context for as long as the object lives.
 */
#include "PRND/iPRND_MemoryDC.h"

#include "GLIB/GLIB_Exception.h"
#include "WIN32/WIN32_Gdi.h"

iPRND_MemoryDC::iPRND_MemoryDC(const PRND_PDDrawParams& params, const PRND_Image& image) : m_params(params) {
    m_params.SetWindow(0);
    m_dc = CreateCompatibleDC(0);
    if (!m_dc) GLIB_THROW(PRND_Exception, 1603001, "Failed to create memory device context");
    m_old = image.GetDC() ? SelectObject(m_dc, image.GetDC()) : 0;
    if (!m_old) {
        // The destructor does not run after a throw here, so the context is deleted by hand.
        DeleteDC(m_dc);
        GLIB_THROW(PRND_Exception, 1603001, "Failed to select image bitmap");
    }
    m_params.SetDisplayContext(m_dc);
}

iPRND_MemoryDC::~iPRND_MemoryDC() {
    // The old object goes back first, because GDI cannot delete a bitmap that is still selected
    // into a context.
    SelectObject(m_dc, m_old);
    DeleteDC(m_dc);
}
