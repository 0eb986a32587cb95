#pragma once
// A small owner-drawn colour swatch in a dialog: a framed rectangle filled
// with a colour, drawn raised, and sunken while the mouse button is held down
// on it. Kind 0 is a push button (the dialog is notified when the button is
// let go over it); kinds 1 and 2 are toggle buttons whose boolean value flips
// on each press, kind 2 showing a hatching while it is not pressed in. A
// disabled swatch ignores the mouse and is drawn flat.
#include <string>

#include "ADMC/ADMC_ItemBase.h"
#include "CPDF/CPDF_Color.h"

class ADMC_SwatchButton : public ADMC_ItemBase {
public:
    // The tracking mask: button down and up, pointer enter and leave.
    static constexpr ASUns32 kTrackMask = 134481924;

    ADMC_SwatchButton();
    ADMC_SwatchButton(int kind, const ADMRGBColor& color, const std::string& tip);

    ADMErr Initialize() override;
    void Notify(ADMNotifierRef notifier) override;
    bool Track(ADMTrackerRef tracker) override;
    void Draw(ADMDrawerRef drawer) override;

    // Makes the dialog-manager item of the user type with that id and bounds.
    bool Attach(ADMDialogRef dialog, const ADMRect& bounds, ASInt32 id);
    void SetColor(const ADMRGBColor& color);
    const ADMRGBColor& GetColor() const { return m_color; }
    void Enable(bool enable);
    bool IsEnabled() const { return m_enabled; }
    // Kind 0 also clears the item's boolean value.
    void SetKind(int kind);
    int GetKind() const { return m_kind; }
    // A text that is not empty becomes the item's tooltip; an empty one switches it off.
    void SetTipString(const std::string& tip);
    bool IsPressed() const { return m_pressed; }
    bool IsInside() const { return m_inside; }

private:
    void Redraw();
    bool IsSunken() const;

    int m_kind;
    bool m_enabled = true;
    ADMRGBColor m_color;
    std::string m_tip;
    bool m_pressed = false;
    bool m_inside = false;
};

// A colour's components 0 to 2 as 16-bit channels (component times 65535,
// truncated; components outside 0 to 1 are first brought to the nearer end).
ADMRGBColor ADMC_ChannelsFromColor(const CPDF_Color& color);
// Three components, each channel divided by 65535.
CPDF_Color ADMC_ColorFromChannels(const ADMRGBColor& channels);
