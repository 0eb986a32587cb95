#include "PRND/iPRND_WinImage.h"

#include "GLIB/GLIB_Exception.h"
#include "WIN32/WIN32_Gdi.h"

iPRND_WinImage::~iPRND_WinImage() { Free(); }

std::uint32_t iPRND_WinImage::GetStride() const {
    if (!m_bitmap) return 0;
    BITMAP desc{};
    if (GetObjectA(m_bitmap, sizeof desc, &desc) == 0) return 0;
    return static_cast<std::uint32_t>(desc.bmWidthBytes);
}

void iPRND_WinImage::Allocate() {
    // A store made before is given back first, so Create on an image with
    // pixels does not lose its old bitmap.
    Free();
    m_capacityWidth = 0;
    m_capacityHeight = 0;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = static_cast<LONG>(m_width);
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
    m_bufferSize = ds.dsBmih.biSizeImage;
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
}
