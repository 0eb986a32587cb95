/*
 * Draws and tracks a small colour swatch as an owner-drawn dialog item and converts between its
 * 16-bit channels and PDF colours. Attach makes the item and Initialize hides it, sets its mouse
 * mask and applies a stored tip; setters used before the item exists only store their values.
 * Track turns mouse actions into the pressed and inside flags and, for kinds 1 and 2, into the
 * item's boolean value, then repaints. Draw reads that state back through IsSunken, so the look
 * follows the flags and the item's value together.
 */
#include "ADMC/ADMC_SwatchButton.h"

#include <algorithm>

#include "ADMC/ADMC_Utils.h"

namespace {

const ADMRGBColor kBlack{0, 0, 0};
const ADMRGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};
// The dialog manager's light and dark button colours (its colours 8 and 9),
// and the shadow side of a bevel.
const ADMRGBColor kButtonLight{0xC0C0, 0xC0C0, 0xC0C0};
const ADMRGBColor kButtonDark{0x8080, 0x8080, 0x8080};
const ADMRGBColor kShadow{0x4040, 0x4040, 0x4040};

// Moves each side in by one, so {0, 0, 16, 16} becomes {1, 1, 15, 15}. There is no check for a
// rectangle too small to shrink.
ADMRect Inset(const ADMRect& r) { return ADMRect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}; }

void Frame(ADMDrawerRef drawer, const ADMRect& r, const ADMRGBColor& color) {
    sADMDrawer->SetRGBColor(drawer, &color);
    sADMDrawer->DrawRect(drawer, &r);
}

void Line(ADMDrawerRef drawer, ASInt32 x0, ASInt32 y0, ASInt32 x1, ASInt32 y1) {
    ADMPoint a{x0, y0}, b{x1, y1};
    sADMDrawer->DrawLine(drawer, &a, &b);
}

// A raised bevel is light at the top and left and dark at the bottom and
// right; a sunken one the other way round.
void Bevel(ADMDrawerRef drawer, const ADMRect& r, bool sunken) {
    const ADMRGBColor& topLeft = sunken ? kShadow : kWhite;
    const ADMRGBColor& bottomRight = sunken ? kWhite : kShadow;
    sADMDrawer->SetRGBColor(drawer, &topLeft);
    Line(drawer, r.left, r.bottom - 1, r.left, r.top);
    Line(drawer, r.left, r.top, r.right - 1, r.top);
    sADMDrawer->SetRGBColor(drawer, &bottomRight);
    Line(drawer, r.right - 1, r.top, r.right - 1, r.bottom - 1);
    Line(drawer, r.right - 1, r.bottom - 1, r.left, r.bottom - 1);
}

ASUns16 Channel(double component) {
    // The clamp comes first because converting a double outside the range of ASUns16 is undefined.
    // A component of 0.5 gives 32767.5, stored as 32767.
    return static_cast<ASUns16>(std::clamp(component, 0.0, 1.0) * 65535);
}

}  // namespace

ADMRGBColor ADMC_ChannelsFromColor(const CPDF_Color& color) {
    // A colour with fewer than three components gets 0 in the channels it lacks.
    auto at = [&color](int i) { return i < color.NumComponents() ? color.GetComponent(i) : 0.0; };
    return ADMRGBColor{Channel(at(0)), Channel(at(1)), Channel(at(2))};
}

CPDF_Color ADMC_ColorFromChannels(const ADMRGBColor& channels) {
    const double rgb[3] = {channels.red / 65535.0, channels.green / 65535.0, channels.blue / 65535.0};
    return CPDF_Color(rgb);
}

ADMC_SwatchButton::ADMC_SwatchButton() : ADMC_SwatchButton(0, ADMRGBColor{0, 0, 0}, std::string()) {}

ADMC_SwatchButton::ADMC_SwatchButton(int kind, const ADMRGBColor& color, const std::string& tip)
    : ADMC_ItemBase(NotifyFlag | TrackFlag | DrawFlag), m_kind(kind), m_color(color), m_tip(tip) {}

bool ADMC_SwatchButton::Attach(ADMDialogRef dialog, const ADMRect& bounds, ASInt32 id) {
    if (!CreateItem(dialog, bounds, id, kADMUserType)) return false;
    sADMItem->SetBoundsRect(fItem, &bounds);
    return true;
}

ADMErr ADMC_SwatchButton::Initialize() {
    // The item starts hidden, and Draw paints nothing until the owner shows it.
    sADMItem->Show(fItem, 0);
    sADMItem->SetBooleanValue(fItem, 0);
    sADMItem->SetMask(fItem, kTrackMask);
    if (!m_tip.empty()) {
        sADMItem->SetTipString(fItem, m_tip.c_str());
        sADMItem->EnableTip(fItem, 1);
    }
    return kADMNoErr;
}

void ADMC_SwatchButton::Notify(ADMNotifierRef notifier) { ADMC_ItemBase::Notify(notifier); }

void ADMC_SwatchButton::Redraw() {
    // Lets SetColor and Enable be called before Attach: the new state is stored and the first Draw
    // shows it.
    if (!fItem) return;
    sADMItem->Invalidate(fItem);
    sADMItem->Update(fItem);
}

void ADMC_SwatchButton::SetColor(const ADMRGBColor& color) {
    m_color = color;
    Redraw();
}

void ADMC_SwatchButton::Enable(bool enable) {
    m_enabled = enable;
    Redraw();
}

void ADMC_SwatchButton::SetKind(int kind) {
    m_kind = kind;
    // Kind 0 never flips the boolean value, so a value left at 1 by a toggle kind would keep the
    // push button sunken.
    if (kind == 0 && fItem) {
        sADMItem->SetBooleanValue(fItem, 0);
        Redraw();
    }
}

void ADMC_SwatchButton::SetTipString(const std::string& tip) {
    m_tip = tip;
    if (!fItem) return;
    if (!tip.empty()) sADMItem->SetTipString(fItem, tip.c_str());
    sADMItem->EnableTip(fItem, tip.empty() ? 0 : 1);
}

// Follows one mouse press across several calls and answers true only for a button-up that counts
// as a click. For kind 1, down sets both flags and shows the opposite look, leaving restores the
// old look, entering brings it back, and up flips the value and answers true. An up outside the
// swatch changes no value and answers false.
bool ADMC_SwatchButton::Track(ADMTrackerRef tracker) {
    if (!m_enabled) return false;
    const ADMAction action = sADMTracker->GetAction(tracker);
    const bool toggles = m_kind == 1 || m_kind == 2;
    auto flip = [this] { sADMItem->SetBooleanValue(fItem, sADMItem->GetBooleanValue(fItem) ? 0 : 1); };
    if (action == kADMButtonDownAction) m_pressed = m_inside = true;
    bool answer = false;
    if (action == kADMButtonUpAction) {
        if (m_pressed) {
            m_pressed = false;
            if (toggles && m_inside) flip();
            answer = m_inside;
        } else {
            // A button-up with no recorded press still counts as a full click.
            if (toggles) flip();
            answer = true;
        }
    }
    if (m_pressed) {
        if (action == kADMLeaveAction) {
            m_inside = false;
            answer = false;
        } else if (action == kADMEnterAction) {
            m_inside = true;
            answer = false;
        }
    }
    Redraw();
    return answer;
}

bool ADMC_SwatchButton::IsSunken() const {
    bool sunken = sADMItem->GetBooleanValue(fItem) != 0;
    // Holding the button inverts the look, so a toggle already shows the state that letting go
    // will give it: value 1 is drawn raised while held.
    return m_pressed && m_inside ? !sunken : sunken;
}

void ADMC_SwatchButton::Draw(ADMDrawerRef drawer) {
    if (!sADMItem->IsVisible(fItem)) return;
    ADMRect r{0, 0, 0, 0};
    sADMItem->GetLocalRect(fItem, &r);
    const bool sunken = IsSunken();
    Frame(drawer, r, kBlack);
    ADMRect last = r;
    // With a local rectangle of {0, 0, 16, 16}, the bevel runs in {1, 1, 15, 15}, the grey frame
    // in {2, 2, 14, 14} and the colour fills {3, 3, 13, 13}. A disabled or kind 2 swatch skips
    // both rings and fills {1, 1, 15, 15}.
    if (m_enabled && m_kind != 2) {
        last = Inset(r);
        Bevel(drawer, last, sunken);
        last = Inset(last);
        Frame(drawer, last, sunken ? kButtonDark : kButtonLight);
    }
    const ADMRect fill = Inset(last);
    sADMDrawer->SetRGBColor(drawer, &m_color);
    sADMDrawer->FillRect(drawer, &fill);
    if (m_kind == 2 && !sunken) {
        const ADMRect hatch = Inset(fill);
        ADMC_DrawHatching(drawer, hatch.left, hatch.top, hatch.right, hatch.bottom, kWhite, kBlack, 2, 3, false);
    }
}
