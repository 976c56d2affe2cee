/*
 * Checks how toggle buttons and mode buttons draw and lock, driving them through a
 * StateProcessor's parameter tree and reading back rendered snapshots. Toggle buttons are compared
 * with the embedded cap pictures, allowing a small per-pixel tolerance. The mode-button fixture
 * swaps in plain-colour lamp pictures, so a single pixel shows whether an area is lit, unlit or
 * empty. The locking tests set parameters, hover, click and pump messages. They then read the
 * button's enabled and toggle state together with the stored raw value.
 */
#include "WidgetTestSupport.h"

#include "VorqResources.h"
#include "controls/ModeButton.h"
#include "controls/ToggleButton.h"

#include <gtest/gtest.h>

using namespace WidgetTestSupport;

namespace
{
// Decodes an embedded picture through JUCE's image cache; the four helpers below wrap it for the
// toggle cap resources.
juce::Image picture (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

juce::Image offCap()  { return picture (VorqResources::toggle_off_png, VorqResources::toggle_off_pngSize); }
juce::Image syncCap() { return picture (VorqResources::toggle_sync_on_png, VorqResources::toggle_sync_on_pngSize); }
juce::Image muteCap() { return picture (VorqResources::toggle_mute_on_png, VorqResources::toggle_mute_on_pngSize); }
juce::Image linkCap() { return picture (VorqResources::toggle_link_on_png, VorqResources::toggle_link_on_pngSize); }

// Equal to the decoded size of every toggle_*_png resource listed in the KitPictures size test.
constexpr int capWidth = 67;
constexpr int capHeight = 47;
// Tolerance for largestDifference: two images whose difference is at most this much count as the
// same picture.
constexpr int samePicture = 2;

const juce::Colour lampOn { juce::Colours::lime };
const juce::Colour lampOff { juce::Colours::darkgrey };

/** A mode button whose lamp pictures are plain colours, sized wider than the pictures
    so that their placement shows. */
struct ModeButtonFixture
{
    // The widget is 120 pixels wide against 82-pixel pictures, which leaves a 38-pixel strip on
    // the right. That strip must stay transparent if the lamp is drawn against the left edge.
    ModeButtonFixture (StateProcessor& processor, const juce::String& id)
        : widget (&processor.valueTreeState, id)
    {
        widget.offImage = filledImage (82, 142, lampOff);
        widget.onImage = filledImage (82, 142, lampOn);
        widget.setBounds (0, 0, 120, 142);
    }

    juce::Colour lampAt (int x, int y)
    {
        return snapshot (widget).getPixelAt (x, y);
    }

    // Enters and then leaves the hovered state. Such a state change is what the locking tests
    // expect to disable a lit stereo, pingpong or tripan button.
    void hover()
    {
        widget.button->setState (juce::Button::buttonOver);
        widget.button->setState (juce::Button::buttonNormal);
    }

    ModeButton widget;
};
} // namespace

TEST (ToggleButtonPictures, TheCapLightsInTheColourOfItsTypeWhenOnAndHoverNeverChangesIt)
{
    struct Case
    {
        int type;
        const char* parameterId;
        juce::Image (*onPicture)();
    };

    // Types 1 to 3 light in their own picture. Types 4 and 0 still show the off cap after their
    // parameter is set to 1.
    const Case cases[] = {
        { 1, "delay_Sync1", syncCap },
        { 2, "delay_Mute1", muteCap },
        { 3, "link_Pan",    linkCap },
        { 4, "link_Mix",    offCap },
        { 0, "link_Time",   offCap },
    };

    StateProcessor processor;
    // If the off and mute pictures were within tolerance of each other, the on checks could pass
    // with the wrong picture, so the test stops early.
    ASSERT_GT (largestDifference (offCap(), muteCap()), samePicture) << "the test needs distinct pictures";

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("type " + juce::String (c.type));
        ToggleButton toggle (c.type, &processor.valueTreeState, c.parameterId);
        toggle.setBounds (0, 0, capWidth, capHeight);

        // Checks the picture in the normal state and in the hovered state. It then restores the
        // normal state so that the next check starts unhovered.
        const auto expectPicture = [&toggle] (const juce::Image& expected, const char* state)
        {
            SCOPED_TRACE (state);
            EXPECT_LE (largestDifference (snapshot (toggle), expected), samePicture);
            toggle.button->setState (juce::Button::buttonOver);
            EXPECT_LE (largestDifference (snapshot (toggle), expected), samePicture) << "hovered";
            toggle.button->setState (juce::Button::buttonNormal);
        };

        expectPicture (offCap(), "off");
        processor.setRaw (c.parameterId, 1.0f);
        expectPicture (c.onPicture(), "on");
        EXPECT_TRUE (toggle.button->isEnabled());
    }
}

// The lamp pictures are 82 by 142 and the widget is 120 by 142. Points (1, 71) and (80, 140) lie
// inside the picture when it is placed at x = 0, and (83, 71) lies in the spare strip.
TEST (ModeButtonPictures, TheLampIsDrawnAgainstTheLeftEdgeLitWhenOn)
{
    StateProcessor processor;
    ModeButtonFixture mode (processor, "mode_Pingpong");

    EXPECT_EQ (mode.lampAt (1, 71), lampOff);
    EXPECT_EQ (mode.lampAt (80, 140), lampOff);
    EXPECT_EQ (mode.lampAt (83, 71).getAlpha(), 0) << "nothing right of the picture";

    processor.setRaw ("mode_Pingpong", 1.0f);
    EXPECT_EQ (mode.lampAt (1, 71), lampOn);
    EXPECT_EQ (mode.lampAt (83, 71).getAlpha(), 0);
}

TEST (ModeButtonLocking, AStereoPingpongOrTripanButtonLocksAtItsFirstStateChangeWhileOn)
{
    StateProcessor processor;

    for (const auto* id : { "mode_Stereo", "mode_Pingpong", "mode_Tripan" })
    {
        SCOPED_TRACE (id);
        // The parameter is set before the widget is built, so the button starts on. The hover is
        // then its first state change, which must disable it.
        processor.setRaw (id, 1.0f);
        ModeButtonFixture mode (processor, id);
        auto& button = *mode.widget.button;

        EXPECT_TRUE (button.getToggleState());
        EXPECT_TRUE (button.isEnabled()) << "an opening editor leaves the button enabled";

        mode.hover();
        EXPECT_FALSE (button.isEnabled());

        // JUCE delivers triggerClick asynchronously, so messages are pumped before the toggle
        // state and the raw value are read.
        button.triggerClick();
        pumpMessages();
        EXPECT_TRUE (button.getToggleState()) << "a locked button ignores clicks";
        EXPECT_EQ (processor.raw (id), 1.0f);
    }
}

TEST (ModeButtonLocking, AutomationLocksAButtonAndSwitchOffRunsOnClickInsideTheCallAndKeepsTheLock)
{
    StateProcessor processor;
    ModeButtonFixture mode (processor, "mode_Pingpong");
    auto& button = *mode.widget.button;

    // Setting the parameter after construction counts as a state change while on, so the button
    // locks at once.
    processor.setRaw ("mode_Pingpong", 1.0f);
    EXPECT_FALSE (button.isEnabled());
    EXPECT_EQ (mode.lampAt (1, 71), lampOn);

    int clicks = 0;
    bool stateWhenClicked = true;
    // stateWhenClicked starts true, so the check below fails if onClick runs before the state
    // flips or never runs at all.
    button.onClick = [&] { ++clicks; stateWhenClicked = button.getToggleState(); };

    mode.widget.switchOff();
    EXPECT_EQ (clicks, 1);
    EXPECT_FALSE (stateWhenClicked);
    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (processor.raw ("mode_Pingpong"), 0.0f);
    EXPECT_FALSE (button.isEnabled()) << "only the editor enables a switched-off button";
    EXPECT_EQ (mode.lampAt (1, 71), lampOff);
}

TEST (ModeButtonLocking, TheLinkButtonTogglesWithEveryClickAndNeverLocks)
{
    StateProcessor processor;
    ModeButtonFixture mode (processor, "mode_Link");
    auto& button = *mode.widget.button;

    // Hovering after each click would lock a stereo, pingpong or tripan button; the link button
    // must stay enabled and keep toggling.
    for (const auto expectedOn : { true, false, true })
    {
        button.triggerClick();
        pumpMessages();
        mode.hover();
        EXPECT_EQ (button.getToggleState(), expectedOn);
        EXPECT_EQ (processor.raw ("mode_Link"), expectedOn ? 1.0f : 0.0f);
        EXPECT_TRUE (button.isEnabled());
    }
}

TEST (ModeButtonLocking, OnlyTheLeverBandBelowTheLampTakesClicks)
{
    StateProcessor processor;
    ModeButtonFixture mode (processor, "mode_Tripan");
    mode.widget.setBounds (0, 0, 82, 142);
    // JUCE's getComponentAt returns nothing for an invisible component, so the widget is made
    // visible before it is probed.
    mode.widget.setVisible (true);
    juce::Component* const button = mode.widget.button.get();

    struct Case
    {
        juce::Point<int> point;
        bool onLever;
    };

    // The band runs from half the height (71) to 0.9 of it (127.8).
    constexpr Case cases[] = {
        { { 41, 20 }, false },
        { { 41, 70 }, false },
        { { 41, 71 }, true },
        { { 2, 126 }, true },
        { { 41, 128 }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.point.toString());
        // A point outside the band falls through to the widget itself instead of reaching the
        // button.
        EXPECT_EQ (mode.widget.getComponentAt (c.point), c.onLever ? button : &mode.widget);
    }
}
