/*
 * Holds image pixels in a DIB section and fills them with white, at once or deferred. Allocate
 * replaces the section and ends in BeginDraw, so a new image starts out white. A deferred fill
 * stays with the bitmap until LockBits applies it, so code that touches the pixels directly must
 * get its address from LockBits.
 */
#include "PRND/iPRND_WinImage.h"

#include "GLIB/GLIB_Exception.h"
#include "WIN32/WIN32_Gdi.h"
#include "WIN32/WIN32_Model.h"

iPRND_WinImage::~iPRND_WinImage() { Free(); }

std::uint32_t iPRND_WinImage::GetStride() const { return m_bitmap ? m_stride : 0; }

std::uint8_t* iPRND_WinImage::LockBits() {
    if (m_bitmap) WIN32_ApplyDeferredFill(m_bitmap);
    return m_bits;
}

void iPRND_WinImage::BeginDraw() {
    // The deferred fill covers the whole bitmap with one 32-bit value, so a partly used store or
    // another depth takes the base class's fill, as does a refused deferral.
    if (m_bitmap && m_bitsPerPixel == 32 && m_width == m_capacityWidth && m_height == m_capacityHeight &&
        WIN32_DeferBitmapFill(m_bitmap, 0xFFFFFFFFu))
        return;
    iPRND_ImageCore::BeginDraw();
}

void iPRND_WinImage::Allocate() {
    // A store made before is given back first, so Create on an image with
    // pixels does not lose its old bitmap.
    Free();
    // Zeroed before anything can fail, so that after a throw a later Resize to a real size
    // allocates again instead of reusing a store that is gone.
    m_capacityWidth = 0;
    m_capacityHeight = 0;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = static_cast<LONG>(m_width);
    // A negative height makes the section top-down, so the first byte belongs to the top row.
    info.bmiHeader.biHeight = -static_cast<LONG>(m_height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(m_bitsPerPixel);
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = 0;
    if (m_width <= 0x7FFFFFFF && m_height <= 0x7FFFFFFF && m_bitsPerPixel <= 0xFFFF)
        bitmap = CreateDIBSection(0, &info, DIB_PAL_COLORS, &bits, 0, 0);
    DIBSECTION ds{};
    if (bitmap && (!bits || GetObjectA(bitmap, sizeof ds, &ds) == 0)) {
        DeleteObject(bitmap);
        bitmap = 0;
    }
    if (!bitmap) GLIB_THROW(PRND_Exception, 1603001, "Failed to create image bitmap on windows");
    m_bitmap = bitmap;
    m_bits = static_cast<std::uint8_t*>(bits);
    // Size and stride come from the section itself, since DIB rows are padded to four bytes.
    m_bufferSize = ds.dsBmih.biSizeImage;
    m_stride = static_cast<std::uint32_t>(ds.dsBm.bmWidthBytes);
    m_capacityWidth = m_width;
    m_capacityHeight = m_height;
    BeginDraw();
}

void iPRND_WinImage::Free() {
    if (!m_bitmap) return;
    DeleteObject(m_bitmap);
    m_bitmap = 0;
    m_bits = nullptr;
    m_bufferSize = 0;
    m_stride = 0;
}
