/*
 * Checks the delay readout, DisplayLabelSmall, and the chorus display, DisplayLabelBig, through
 * their update calls and the children they expose. The delay tests read the label text and which
 * of the four picture children is visible. The chorus tests compare the chosen frame with the
 * embedded GIF frame of an expected number, using JUCE's shared-image equality.
 */
#include "WidgetTestSupport.h"

#include "VorqResources.h"
#include "controls/DisplayLabelBig.h"
#include "controls/DisplayLabelSmall.h"

#include <gtest/gtest.h>

#include <limits>

using namespace WidgetTestSupport;

namespace
{
// Expected label text and visibility of the ms word, the time word, and the left and right repeat
// bars.
struct Shown
{
    const char* text;
    bool ms;
    bool time;
    bool leftBar;
    bool rightBar;
};

void expectShown (const DisplayLabelSmall& readout, const Shown& expected)
{
    EXPECT_EQ (readout.label.getText(), expected.text);
    EXPECT_EQ (readout.msComponent.isVisible(), expected.ms);
    EXPECT_EQ (readout.timeComponent.isVisible(), expected.time);
    EXPECT_EQ (readout.repeatComponentLeft.isVisible(), expected.leftBar);
    EXPECT_EQ (readout.repeatComponentRight.isVisible(), expected.rightBar);
}

// Frame 7 becomes "chorus_display_07_gif". Decoding goes through the image cache, so equality with
// the display's image holds only if the display took the same cached picture.
juce::Image chorusFrame (int frame)
{
    int size = 0;
    const auto name = juce::String::formatted ("chorus_display_%02d_gif", frame);
    const auto* data = VorqResources::getNamedResource (name.toRawUTF8(), size);
    return juce::ImageCache::getFromMemory (data, size);
}
} // namespace

TEST (DelayReadout, BeforeTheFirstUpdateItShows0000WithAllPicturesAboveTheLabel)
{
    DisplayLabelSmall readout;

    expectShown (readout, { "0000", true, true, true, true });
    // Child 0 is painted first, so the label lies beneath the four pictures.
    ASSERT_EQ (readout.getNumChildComponents(), 5);
    EXPECT_EQ (readout.getChildComponent (0), &readout.label);
    EXPECT_EQ (readout.getChildComponent (1), &readout.msComponent);
    EXPECT_EQ (readout.getChildComponent (4), &readout.repeatComponentRight);
    EXPECT_EQ (readout.label.findColour (juce::Label::textColourId), juce::Colour (0xffe40304));
}

TEST (DelayReadout, UpdateShowsTheTimeItsUnitWordAndTheBarOfTheBlinkParity)
{
    // Blink values of 0.0 and 0.49 show the left bar, and 0.5 and 1.0 show the right bar. A free
    // value of 25 shows 25 × 20 = 500 as "0500".
    struct Case
    {
        bool muted;
        bool synced;
        int timeFreeValue;
        float repeatBlink;
        int timeSyncIndex;
        Shown shown;
    };

    // Applied in order on one readout, so that an unmuted update after a muted one
    // must bring everything back.
    const Case cases[] = {
        { false, false, 25, 0.0f, 5,  { "0500", true, false, true, false } },
        { false, true,  25, 1.0f, 10, { "1-1", false, true, false, true } },
        { true,  true,  25, 1.0f, 10, { "", false, false, false, false } },
        { false, false, 0,  0.5f, 5,  { "0000", true, false, false, true } },
        { false, true,  100, 0.49f, 3, { "1-8D", false, true, true, false } },
    };

    DisplayLabelSmall readout;
    readout.setBounds (0, 0, 250, 90);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.shown.text) + (c.muted ? " muted" : ""));
        readout.update (c.muted, c.synced, c.timeFreeValue, c.repeatBlink, c.timeSyncIndex);
        expectShown (readout, c.shown);
    }
}

TEST (DelayReadout, MillisecondsAreTwentyPerStepInAtLeastFourDigits)
{
    struct Case
    {
        int value;
        const char* text;
    };

    // Each step is 20 ms, padded to four digits: 49 gives 980, shown as "0980".
    constexpr Case cases[] = { { 0, "0000" }, { 1, "0020" }, { 20, "0400" }, { 49, "0980" }, { 50, "1000" }, { 100, "2000" } };

    for (const auto& c : cases)
        EXPECT_EQ (DisplayLabelSmall::formatMilliseconds (c.value), c.text) << c.value;
}

TEST (DelayReadout, EveryNoteValueHasItsNameAndAnyOtherIndexShowsAWholeNote)
{
    // names[index + 1] holds the expectation for each index. Indexes 0 to 9 have their own names,
    // while -1, 10 and 11 all show "1-1".
    constexpr const char* names[] = { "1-1", "1-16", "1-8T", "1-8", "1-8D", "1-4T", "1-4",
                                      "1-4D", "1-2T", "1-2", "1-2D", "1-1", "1-1" };
    DisplayLabelSmall readout;

    for (int index = -1; index <= 11; ++index)
    {
        readout.update (false, true, 50, 0.0f, index);
        EXPECT_EQ (readout.label.getText(), names[index + 1]) << "index " << index;
    }
}

TEST (ChorusDisplay, ThePhaseChoosesOneOf85FramesAndOutOfRangePhasesStayOnTheEndFrames)
{
    struct Case
    {
        float phase;
        int frame;
    };

    // The cases fit frame = floor(phase × 85 / 1024), clamped to 0 to 84. For example, 12.05 gives
    // about 1.0002, so frame 1, while 12.04 gives 0.9994 and stays on frame 0. NaN lands on the
    // last frame.
    const Case cases[] = {
        { 0.0f, 0 },
        { 12.04f, 0 },
        { 12.05f, 1 },
        { 512.0f, 42 },
        { 1011.9f, 83 },
        { 1012.0f, 84 },
        { 1023.9f, 84 },
        { -5.0f, 0 },
        { -std::numeric_limits<float>::infinity(), 0 },
        { 2000.0f, 84 },
        { std::numeric_limits<float>::max(), 84 },
        { std::numeric_limits<float>::quiet_NaN(), 84 },
    };

    DisplayLabelBig display;
    display.setBounds (0, 0, 500, 146);
    // Before any update the display already holds frame 0.
    EXPECT_TRUE (display.frameImage == chorusFrame (0));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.phase));
        display.update (false, c.phase);
        EXPECT_TRUE (display.frameImage.isValid());
        EXPECT_TRUE (display.frameImage == chorusFrame (c.frame));
        // The visible child must show the same shared image the display chose, not just an equal
        // one.
        EXPECT_TRUE (display.frameComponent.getImage() == display.frameImage);
        EXPECT_TRUE (display.frameComponent.isVisible());
    }
}

TEST (ChorusDisplay, MutingHidesTheDisplayAndKeepsItsFrame)
{
    DisplayLabelBig display;

    display.update (false, 12.05f);
    // A muted update hides the display and ignores the phase, so frame 1 from the earlier update
    // remains.
    display.update (true, 600.0f);
    EXPECT_FALSE (display.frameComponent.isVisible());
    EXPECT_TRUE (display.frameImage == chorusFrame (1));

    display.update (false, 600.0f);
    EXPECT_TRUE (display.frameComponent.isVisible());
    // 600 × 85 / 1024 ≈ 49.8, which floors to frame 49.
    EXPECT_TRUE (display.frameImage == chorusFrame (49));
}
