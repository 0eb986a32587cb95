#pragma once
// One host page view as draw parameters: the transform from page space to
// the view's device space, the visible part of the page as the update
// rectangle, and the copying of pixels between the view's window and an
// offscreen image. XCHG_PageViewImage keeps the view's background, so that
// an overlay can be drawn and taken away again without a full redraw.
#include "GRPH/GRPH_Matrix.h"
#include "GRPH/GRPH_Point.h"
#include "GRPH/GRPH_Rect.h"
#include "PRND/PRND_Image.h"
#include "PRND/PRND_PDDrawParams.h"
#include "UI/UI_Types.h"

class PRND_CancelCallbackBase;

struct XCHG_Scaling {
    double sx = 1.0;
    double sy = 1.0;
    double kx = 1.0;  // real device pixels per pixel of a rendering made with sx, sy
    double ky = 1.0;
};

class XCHG_PageView {
public:
    // The draw flags of every page view's parameters.
    static constexpr ASUns32 DrawFlags = 256;
    // No device coordinate of the page box grows past this.
    static constexpr double DeviceLimit = 31968.0;

    XCHG_PageView();
    explicit XCHG_PageView(AVPageView view);
    XCHG_PageView(const XCHG_PageView& other) = default;
    XCHG_PageView& operator=(const XCHG_PageView& other) = default;
    ~XCHG_PageView() = default;
    bool operator==(const XCHG_PageView& other) const;
    bool operator!=(const XCHG_PageView& other) const { return !(*this == other); }

    // The callback (or none) a rendering with these parameters asks whether
    // to stop; it must outlive every rendering made with them.
    void SetCancelCallback(PRND_CancelCallbackBase* callback);
    // The intersection of the displayed page's crop box and media box.
    GRPH_Rect GetVisiblePageBox() const;
    static GRPH_Rect VisiblePageBox(PDPage page);
    // Page space to the view's device space, at the view's zoom and offsets
    // (the host's own transform), and back: in reals, so that a page past
    // the 32,767 points of the host's fixed-point conversions is reached
    // whole.
    static GRPH_Matrix PageToDevice(AVPageView view);
    static GRPH_Point DevicePointToPage(AVPageView view, double x, double y);
    // The page-space box of the device rectangle's four corners.
    static GRPH_Rect DeviceRectToPage(AVPageView view, const AVDevRect& rect);
    XCHG_Scaling GetScaling() const;
    // Fills the update rectangle and the matrix. A page rotation other than
    // 0, 90, 180 or 270 is a fatal trace.
    void ComputeTransform();

    AVPageView GetPageView() const { return m_view; }
    const PRND_PDDrawParams& GetDrawParams() const { return m_params; }
    const GRPH_Matrix& GetMatrix() const { return m_matrix; }
    const GRPH_Rect& GetUpdateRect() const { return m_update; }

    // The page-view offsets of the view's document (positive values only, else 0).
    static void GetOffsets(AVPageView view, double& h, double& v);

private:
    AVPageView m_view;
    PRND_PDDrawParams m_params;
    GRPH_Matrix m_matrix;
    GRPH_Rect m_update;
};

// Copies pixels between a view's window and an image. Draw mode 0 copies
// with stretching, 1 leaves white source pixels out; direction 0 copies
// from the window into the image (resized first), 1 from the image into the
// window. Other draw modes are a fatal trace.
void iXCHG_CopyPageViewImage(const XCHG_PageView& view, PRND_Image& image, const AVDevRect& rect, int drawMode,
                             int direction);
void XCHG_CopyPageViewToImage(const XCHG_PageView& view, const AVDevRect& rect, PRND_Image& image);
void XCHG_CopyImageToPageView(const XCHG_PageView& view, PRND_Image& image, const AVDevRect& rect, int drawMode);

class XCHG_PageViewImage {
public:
    XCHG_PageViewImage();
    // Draws the overlay over the view (white transparent), saving the
    // background first once restoring has been enabled.
    void Capture(AVPageView view, const AVDevRect& rect, PRND_Image& overlay);
    // Takes the overlay away: from the saved background when the aperture is
    // unchanged, else by a redraw of the view.
    void Restore();
    // The view changed under the saved background: the next restore redraws
    // the view and the next capture saves the background afresh.
    void ClearCaptureFlag() { m_backgroundEnabled = 0; }
    // The view is going away: nothing is drawn back into it any more.
    void ForgetPageView() {
        m_view = 0;
        m_backgroundValid = 0;
    }

    AVPageView GetPageView() const { return m_view; }
    const AVDevRect& GetSavedAperture() const { return m_savedAperture; }
    PRND_Image& GetImage() { return m_image; }
    bool IsBackgroundValid() const { return m_backgroundValid != 0; }
    bool IsBackgroundEnabled() const { return m_backgroundEnabled != 0; }
    bool IsBusy() const { return m_busy != 0; }

private:
    AVPageView m_view;
    AVDevRect m_savedAperture;
    PRND_Image m_image;
    unsigned char m_backgroundValid;
    unsigned char m_backgroundEnabled;
    unsigned char m_busy;
};
