// The colour swatch: how it answers the mouse by kind (push button, toggle
// buttons), its drawing raised, sunken, disabled and hatched, its set-up,
// and the conversions between colours and its 16-bit channels.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "ADMC/ADMC_DialogBase.h"
#include "ADMC/ADMC_Suites.h"
#include "ADMC/ADMC_SwatchButton.h"
#include "UI/UI_ADM.h"
#include "XCHG/XCHG_TestSupport.h"

namespace {

// A modeless dialog that holds one swatch at (0, 0, 15, 15).
class SwatchDialog : public ADMC_ModelessDialogBase {
public:
    // The dialog borrows the swatch and uses it only in Initialize, so the swatch must be alive
    // while Create runs. After that the two may go in either order as far as this class is
    // concerned; swatches from Make go first, since the fixture keeps the dialogs.
    explicit SwatchDialog(ADMC_SwatchButton& swatch) : ADMC_ModelessDialogBase(7), m_swatch(swatch) {}
    ADMErr Initialize() override {
        // Initialize reports success whatever Attach answers, so the result is kept in a field for
        // Make to check once Create has returned.
        attached = m_swatch.Attach(GetDialogRef(), ADMRect{0, 0, 15, 15}, 1111);
        return kADMNoErr;
    }
    void Notify(ADMNotifierRef) override {}
    void OnLockDialogs(ADMC_LockDialogsMsg* message) override { SetLocked(message->IsLocked()); }
    bool attached = false;

private:
    ADMC_SwatchButton& m_swatch;
};

class ADMC_SwatchButtonTest : public XCHG_Fixture {
protected:
    void SetUp() override {
        XCHG_Fixture::SetUp();
        m_plugin.name = "VORN_Compare";
        // The template has no items of its own; the swatch is added by Attach. Its number, 2000,
        // is the one passed to Create.
        Start(m_plugin, "DIALOG 2000 0 0 100 40 caption\n  TITLE \"Swatch\"\nEND\n");
    }
    // A swatch of a kind in a dialog of its own, shown.
    std::unique_ptr<ADMC_SwatchButton> Make(int kind, const ADMRGBColor& color, const std::string& tip = "") {
        auto swatch = std::make_unique<ADMC_SwatchButton>(kind, color, tip);
        m_dialogs.push_back(std::make_unique<SwatchDialog>(*swatch));
        EXPECT_NE(0u, m_dialogs.back()->Create("VORN:SwatchDialog", 2000, ADMC_DialogBase::NotifyFlag, 0));
        EXPECT_TRUE(m_dialogs.back()->attached);
        // Setting up leaves the item hidden, and a hidden swatch draws nothing, so without this
        // call Drawn would come back empty.
        sADMItem->Show(swatch->GetItemRef(), 1);
        return swatch;
    }
    // What the swatch draws while the action runs.
    static std::vector<std::string> Drawn(const ADMC_SwatchButton& swatch, const std::function<void()>& action) {
        // The drawing record grows over the item's life. Its length before the action marks where
        // the new entries start, so the action must only add to the record, never shorten it.
        const std::size_t before = UI_ADM::GetDrawing(swatch.GetItemRef()).size();
        action();
        std::vector<std::string> all = UI_ADM::GetDrawing(swatch.GetItemRef());
        return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    }
    XCHG_TestPlugin m_plugin;
    // Holds the dialogs until the test object goes, because Make hands out only the swatch.
    // Declared after m_plugin, so the dialogs are destroyed before it.
    std::vector<std::unique_ptr<SwatchDialog>> m_dialogs;
};

TEST_F(ADMC_SwatchButtonTest, TheMouseByKind) {
    const ADMAction down = kADMButtonDownAction, up = kADMButtonUpAction, enter = kADMEnterAction,
                    leave = kADMLeaveAction;
    // A release answers true unless the pointer left without coming back, even when no press came
    // before it. Each release answered true flips the value of kinds 1 and 2: two presses of kind
    // 2 go false, true, false. Kind 0 answers true as well, but its value stays false.
    struct Case {
        const char* what;
        int kind;
        bool enabled;
        std::vector<ADMAction> actions;
        std::vector<bool> answers;
        bool value;  // the item's boolean value afterwards
    } cases[] = {
        {"a press", 0, true, {down, up}, {false, true}, false},
        {"a press let go outside", 0, true, {down, leave, up}, {false, false, false}, false},
        {"out and back in", 0, true, {down, leave, enter, up}, {false, false, false, true}, false},
        {"a toggle pressed", 1, true, {down, up}, {false, true}, true},
        {"a toggle pressed twice", 2, true, {down, up, down, up}, {false, true, false, true}, false},
        {"a toggle let go outside", 1, true, {down, leave, up}, {false, false, false}, false},
        {"let go without a press", 1, true, {up}, {true}, true},
        {"a push button let go without a press", 0, true, {up}, {true}, false},
        {"enter and leave without a press", 1, true, {enter, leave}, {false, false}, false},
        {"disabled", 1, false, {down, up}, {false, false}, false},
    };
    for (const Case& c : cases) {
        // A new swatch for each case, so that a toggled value or a held button cannot carry over
        // into the next one.
        auto swatch = Make(c.kind, ADMRGBColor{0, 0, 0});
        swatch->Enable(c.enabled);
        std::vector<bool> answers;
        // One answer is kept per action, so comparing the whole vectors checks every step of the
        // sequence and not just the final release.
        for (ADMAction a : c.actions) answers.push_back(UI_ADM::TrackItem(swatch->GetItemRef(), a));
        EXPECT_EQ(answers, c.answers) << c.what;
        EXPECT_EQ(sADMItem->GetBooleanValue(swatch->GetItemRef()) != 0, c.value) << c.what;
        // IsPressed is the mouse being held down, not the toggle's state: after "a toggle pressed"
        // the value is true while this is false.
        EXPECT_FALSE(swatch->IsPressed()) << c.what;
    }
}

TEST_F(ADMC_SwatchButtonTest, SetUpHidesItAndListensToTheMouse) {
    // Built by hand because Make would show the item, and the hidden state after set-up is what is
    // checked here. The swatch is declared first, so it outlives the dialog that refers to it.
    auto swatch = std::make_unique<ADMC_SwatchButton>(0, ADMRGBColor{1, 2, 3}, "Pick a colour");
    SwatchDialog dialog(*swatch);
    ASSERT_NE(0u, dialog.Create("VORN:SwatchDialog", 2000, ADMC_DialogBase::NotifyFlag, 0));
    EXPECT_FALSE(sADMItem->IsVisible(swatch->GetItemRef()));
    EXPECT_STREQ(sADMItem->GetItemType(swatch->GetItemRef()), "ADM User Type");
    EXPECT_EQ(sADMItem->GetID(swatch->GetItemRef()), 1111);
    // Compared for equality, so an extra action in the mask fails just as a lost one does.
    EXPECT_EQ(ADMC_SwatchButton::kTrackMask, ADMActionMask(kADMButtonDownAction) | ADMActionMask(kADMButtonUpAction) |
                                                 ADMActionMask(kADMEnterAction) | ADMActionMask(kADMLeaveAction));
    // Hidden, it draws nothing.
    swatch->SetColor(ADMRGBColor{4, 5, 6});
    EXPECT_TRUE(UI_ADM::GetDrawing(swatch->GetItemRef()).empty());
    // The colour is stored even though nothing was drawn.
    EXPECT_EQ(swatch->GetColor().blue, 6);
    swatch->SetKind(1);
    // The value is set while the kind is a toggle, so that the change back to kind 0 has something
    // to clear.
    sADMItem->SetBooleanValue(swatch->GetItemRef(), 1);
    swatch->SetKind(0);  // a push button is never pressed in
    EXPECT_FALSE(sADMItem->GetBooleanValue(swatch->GetItemRef()));
}

TEST_F(ADMC_SwatchButtonTest, DrawingRaisedSunkenDisabledAndHatched) {
    const ADMRGBColor orange{0xFFFF, 0x8000, 0};
    // The first three entries are the left and top edges, the last three the right and bottom
    // ones. Sunken is the same set of lines with the light and dark colours exchanged.
    const std::vector<std::string> raisedBevel = {
        "SetRGBColor 65535,65535,65535", "DrawLine 1,13-1,1", "DrawLine 1,1-13,1",
        "SetRGBColor 16448,16448,16448", "DrawLine 13,1-13,13", "DrawLine 13,13-1,13"};
    const std::vector<std::string> sunkenBevel = {
        "SetRGBColor 16448,16448,16448", "DrawLine 1,13-1,1", "DrawLine 1,1-13,1",
        "SetRGBColor 65535,65535,65535", "DrawLine 13,1-13,13", "DrawLine 13,13-1,13"};
    // Joins the parts in the order given, so the comparisons below check the order of drawing as
    // well as its content.
    auto join = [](std::vector<std::vector<std::string>> parts) {
        std::vector<std::string> out;
        for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    const std::vector<std::string> frame = {"SetRGBColor 0,0,0", "DrawRect 0,0,15,15"};
    // The item's bounds moved in by 3 on each side: 15 - 3 = 12. The disabled swatch and kind 2
    // fill from an inset of 1 instead, giving 1,1,14,14. The channel 0x8000 appears as 32768.
    const std::vector<std::string> fillInset3 = {"SetRGBColor 65535,32768,0", "FillRect 3,3,12,12"};

    auto swatch = Make(0, orange);
    // Setting the colour it already has still redraws, which makes SetColor a handy way to get one
    // full drawing.
    EXPECT_EQ(Drawn(*swatch, [&] { swatch->SetColor(orange); }),
              join({frame, raisedBevel, {"SetRGBColor 49344,49344,49344", "DrawRect 2,2,13,13"}, fillInset3}));
    // Held down with the pointer on it: sunken.
    EXPECT_EQ(Drawn(*swatch, [&] { UI_ADM::TrackItem(swatch->GetItemRef(), kADMButtonDownAction); }),
              join({frame, sunkenBevel, {"SetRGBColor 32896,32896,32896", "DrawRect 2,2,13,13"}, fillInset3}));
    // Ends the press outside Drawn, so anything the release draws is not counted in the next
    // comparison.
    UI_ADM::TrackItem(swatch->GetItemRef(), kADMButtonUpAction);
    // Disabled: the frame and the colour only.
    EXPECT_EQ(Drawn(*swatch, [&] { swatch->Enable(false); }),
              join({frame, {"SetRGBColor 65535,32768,0", "FillRect 1,1,14,14"}}));

    // Kind 2 is framed only, with a hatching while it is not pressed in.
    auto hatched = Make(2, orange);
    std::vector<std::string> drawing = Drawn(*hatched, [&] { hatched->SetColor(orange); });
    // Frame and fill take four entries, so a fifth means some hatching. It must be an ASSERT,
    // since begin() + 4 below would pass the end of a shorter drawing.
    ASSERT_GE(drawing.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(drawing.begin(), drawing.begin() + 4),
              join({frame, {"SetRGBColor 65535,32768,0", "FillRect 1,1,14,14"}}));
    // The frame is black and the fill orange, so white can only come from the hatching.
    EXPECT_NE(std::find(drawing.begin(), drawing.end(), "SetRGBColor 65535,65535,65535"), drawing.end());
    sADMItem->SetBooleanValue(hatched->GetItemRef(), 1);
    EXPECT_EQ(Drawn(*hatched, [&] { hatched->SetColor(orange); }).size(), 4u);  // pressed in: no hatching
}

TEST(ADMC_SwatchColorTest, ChannelsAndColours) {
    struct Case {
        std::vector<double> components;
        ADMRGBColor channels;
    } cases[] = {
        {{1, 0, 0}, {65535, 0, 0}},
        {{0.5, 0.25, 1}, {32767, 16383, 65535}},  // truncated toward zero
        {{2, -1, 0.0000001}, {65535, 0, 0}},       // brought into 0 to 1 first
        {{0.2}, {13107, 0, 0}},                   // missing components are 0
    };
    // Each component is brought into 0 to 1 and multiplied by 65535, and the fraction is dropped:
    // 0.5 gives 32767.5 and so 32767, 0.25 gives 16383.75 and so 16383.
    for (const Case& c : cases) {
        ADMRGBColor got = ADMC_ChannelsFromColor(CPDF_Color(c.components));
        EXPECT_EQ(got.red, c.channels.red);
        EXPECT_EQ(got.green, c.channels.green);
        EXPECT_EQ(got.blue, c.channels.blue);
    }
    // The way back divides by 65535, so 32896 becomes about 0.502 and the two ends give exactly 1
    // and 0.
    CPDF_Color back = ADMC_ColorFromChannels(ADMRGBColor{65535, 32896, 0});
    ASSERT_EQ(back.NumComponents(), 3);
    EXPECT_DOUBLE_EQ(back.GetComponent(0), 1.0);
    EXPECT_DOUBLE_EQ(back.GetComponent(1), 32896.0 / 65535);
    EXPECT_DOUBLE_EQ(back.GetComponent(2), 0.0);
}

}  // namespace
