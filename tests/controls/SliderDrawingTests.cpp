/*
 * Checks where the knob, fader and switch pictures land. Each look-and-feel is given a
 * plain-colour test picture; the widget is painted at a parameter value and the coloured pixels
 * are located in the snapshot. Knob pointer positions are predicted from the slider position, the
 * rotation sweep and the pointer's distance from the picture centre. The other drawing tests
 * compare pixel bounds with fixed rectangles. The knob rescaling tests read back the picture each
 * look-and-feel keeps in knobImage, and the last test checks muted value text.
 */
#include "WidgetTestSupport.h"

#include "VorqResources.h"
#include "controls/KnobSliderBig.h"
#include "controls/KnobSliderSmall.h"
#include "controls/SmallKnobSliderLookAndFeel.h"
#include "controls/ToggleSlider.h"
#include "controls/VerticalSlider.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace WidgetTestSupport;

namespace
{
constexpr int knobSide = 86;
// 4.08407 radians is about 234 degrees, which is 117 degrees on each side of upright.
constexpr float knobSweep = 4.08407f;

// Blue, with a green pointer whose centre lies 33 pixels above the picture's centre.
juce::Image knobTestPicture()
{
    auto picture = filledImage (knobSide, knobSide, juce::Colours::blue);
    // The 8-pixel square spans x 39 to 47 and y 6 to 14. Its centre (43, 10) lies 33 pixels above
    // the picture's centre (43, 43).
    picture.clear ({ 39, 6, 8, 8 }, juce::Colours::lime);
    return picture;
}

constexpr float pointerDistance = 33.0f;

template <typename Knob>
juce::Image paintKnob (StateProcessor& processor, const juce::String& id, float value, const juce::Image& picture)
{
    Knob knob (&processor.valueTreeState, id);
    // The test picture replaces the embedded one before painting, so the green pointer found in
    // the snapshot comes from it.
    knob.lookAndFeel.knobImage = picture;
    knob.setBounds (0, 0, 92, 110);
    processor.setRaw (id, value);
    return snapshot (knob);
}

juce::Point<float> expectedPointer (juce::Point<int> squareTopLeft, float sliderPos)
{
    // A slider position of 0.5 gives angle 0, so the pointer sits straight above the centre. For
    // the big knob, with its square at (3, 26), that is (46, 36). Position 0 turns it about 117
    // degrees to the left.
    const auto angle = (sliderPos - 0.5f) * knobSweep;
    const auto centre = squareTopLeft.toFloat() + juce::Point<float> (knobSide * 0.5f, knobSide * 0.5f);
    return centre + juce::Point<float> (pointerDistance * std::sin (angle), -pointerDistance * std::cos (angle));
}
} // namespace

TEST (KnobDrawing, ThePictureTurns117DegreesEachWayInAn86PixelSquareOverTheSliderRectangle)
{
    struct Case
    {
        bool big;
        float value;
        float sliderPos;
    };

    constexpr Case cases[] = {
        { true, 0.0f, 0.0f }, { true, 50.0f, 0.5f }, { true, 100.0f, 1.0f },
        { false, 0.0f, 0.0f }, { false, 50.0f, 0.5f }, { false, 100.0f, 1.0f },
    };

    StateProcessor processor;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.big ? "big" : "small") + " knob at " + juce::String (c.value));
        const auto image = c.big ? paintKnob<KnobSliderBig> (processor, "gain_Input", c.value, knobTestPicture())
                                 : paintKnob<KnobSliderSmall> (processor, "delay_Repeat1", c.value, knobTestPicture());
        // The small knob's square starts left of the widget, so part of the picture is clipped
        // away.
        const auto squareTopLeft = c.big ? juce::Point<int> (3, 26) : juce::Point<int> (-7, 17);

        const auto pointer = centreOf (image, isGreen);
        const auto expected = expectedPointer (squareTopLeft, c.sliderPos);
        EXPECT_NEAR (pointer.x, expected.x, 1.0f);
        EXPECT_NEAR (pointer.y, expected.y, 1.0f);

        // At mid position the picture is upright, so its painted area is the square clipped to the
        // 92 by 110 widget. For the small knob that is (0, 17, 79, 86).
        if (c.sliderPos == 0.5f)
        {
            const auto square = juce::Rectangle<int> (squareTopLeft.x, squareTopLeft.y, knobSide, knobSide)
                                    .getIntersection ({ 0, 0, 92, 110 });
            EXPECT_EQ (boundsOf (image, [] (juce::Colour p) { return isBlue (p) || isGreen (p); }), square);
        }
    }
}

TEST (KnobDrawing, TheKnobPictureIsRescaledOnceAndTheCachedOriginalStaysIntact)
{
    StateProcessor processor;
    KnobSliderBig knob (&processor.valueTreeState, "gain_Output");
    knob.setBounds (0, 0, 92, 110);

    snapshot (knob);
    const auto rescaled = knob.lookAndFeel.knobImage;
    EXPECT_EQ (rescaled.getBounds(), juce::Rectangle<int> (0, 0, knobSide, knobSide));

    snapshot (knob);
    // Shared-image equality shows that the second paint at the same size reuses the rescaled
    // picture instead of making a new one.
    EXPECT_TRUE (knob.lookAndFeel.knobImage == rescaled) << "the same size must not rescale again";

    // The cached embedded picture still decodes at full size, so the rescale did not write into
    // the cached image.
    const auto original = juce::ImageCache::getFromMemory (VorqResources::knob_big_png, VorqResources::knob_big_pngSize);
    EXPECT_EQ (original.getBounds(), juce::Rectangle<int> (0, 0, 175, 176));
}

TEST (KnobDrawing, ANonSquareRectangleTakesItsSideFromTheSmallerHalfAndEachNewSideRescalesThePicture)
{
    SmallKnobSliderLookAndFeel lookAndFeel;
    lookAndFeel.knobImage = knobTestPicture();
    juce::Slider slider;

    // 100 x 60: the smaller half is 30, so a 76-pixel square centred on (50, 30).
    juce::Image image (juce::Image::ARGB, 100, 60, true);
    {
        juce::Graphics g (image);
        lookAndFeel.drawRotarySlider (g, 0, 0, 100, 60, 0.5f, 0.0f, 0.0f, slider);
    }

    // Centred on (50, 30), the 76-pixel square spans x 12 to 88 and y -8 to 68, which the
    // 60-pixel-high image clips to 0 to 60.
    EXPECT_EQ (boundsOf (image, [] (juce::Colour p) { return isBlue (p) || isGreen (p); }),
               juce::Rectangle<int> (12, 0, 76, 60));
    EXPECT_EQ (lookAndFeel.knobImage.getBounds(), juce::Rectangle<int> (0, 0, 76, 76));

    juce::Image square (juce::Image::ARGB, 92, 110, true);
    juce::Graphics g (square);
    // A 70 by 70 rectangle needs a new side. Both calls fit a side of the smaller dimension plus
    // 16: 60 + 16 = 76 and 70 + 16 = 86.
    lookAndFeel.drawRotarySlider (g, 1, 25, 70, 70, 0.5f, 0.0f, 0.0f, slider);
    EXPECT_EQ (lookAndFeel.knobImage.getBounds(), juce::Rectangle<int> (0, 0, knobSide, knobSide));
}

TEST (FaderDrawing, TheCapIsDrawnAtHalfSizeCentredOnTheValuePosition)
{
    struct Case
    {
        float value;
        juce::Rectangle<int> cap;
    };

    const Case cases[] = {
        { 50.0f,  { 17, 44, 55, 51 } },
        { -50.0f, { 17, 142, 55, 51 } },
        { 0.0f,   { 17, 93, 55, 51 } },
    };

    StateProcessor processor;
    VerticalSlider fader (&processor.valueTreeState, "chorus_Tone");
    // A 110 by 102 cap drawn at half size covers 55 by 51. Centred in the 90-pixel width it starts
    // at 45 − 27.5, which appears as x = 17.
    fader.lookAndFeel.thumbImage = filledImage (110, 102, juce::Colours::blue);
    fader.setBounds (0, 0, 90, 200);

    // Each 50 units of value move the cap 49 pixels: its top is at 44, 93 and 142 for values 50, 0
    // and -50.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        processor.setRaw ("chorus_Tone", c.value);
        EXPECT_EQ (boundsOf (snapshot (fader), isBlue), c.cap);
    }
}

TEST (SwitchDrawing, TheLeverRestsAtHalfSizeAtTheEndTheValueSelects)
{
    struct Case
    {
        float value;
        juce::Rectangle<int> lever;
    };

    // A 60 x 24 switch narrows its track by 12 pixels at each end: 12 to 48.
    const Case cases[] = {
        { 0.0f, { 3, 3, 17, 18 } },
        { 1.0f, { 39, 3, 17, 18 } },
    };

    StateProcessor processor;
    ToggleSlider toggle (&processor.valueTreeState, "chorus_SerPar");
    // The 34 by 36 lever is drawn at 17 by 18 and centred on track end 12 or 48. That gives left
    // edges 3.5 and 39.5, which appear as 3 and 39, and a top of 12 − 9 = 3.
    toggle.lookAndFeel.thumbImage = filledImage (34, 36, juce::Colours::blue);
    toggle.setBounds (0, 0, 60, 24);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        processor.setRaw ("chorus_SerPar", c.value);
        EXPECT_EQ (boundsOf (snapshot (toggle), isBlue), c.lever);
    }
}

TEST (MutedValueText, SetMutedHidesOnlyTheValueTextAndTheControlKeepsWorking)
{
    StateProcessor processor;
    KnobSliderSmall knob (&processor.valueTreeState, "delay_Mix2");
    VerticalSlider fader (&processor.valueTreeState, "chorus_Mix");
    knob.setBounds (0, 0, 72, 100);
    fader.setBounds (0, 0, 90, 200);

    struct Target
    {
        const char* id;
        juce::Component& widget;
        juce::Slider& slider;
        std::function<void (bool)> setMuted;
        juce::Rectangle<int> textBox;
    };

    Target targets[] = {
        { "delay_Mix2", knob, *knob.slider, [&knob] (bool m) { knob.setMuted (m); }, { 2, 2, 70, 20 } },
        { "chorus_Mix", fader, *fader.slider, [&fader] (bool m) { fader.setMuted (m); }, { 10, 3, 70, 20 } },
    };

    for (auto& t : targets)
    {
        SCOPED_TRACE (t.id);
        // Clips the snapshot to the value text box and reports whether any reddish pixel is drawn
        // there.
        const auto redTextIn = [&t]
        {
            const auto image = snapshot (t.widget).getClippedImage (t.textBox);
            return ! boundsOf (image, isReddish).isEmpty();
        };

        EXPECT_TRUE (redTextIn());

        // Muting changes only the text box colour; the slider stays enabled.
        t.setMuted (true);
        EXPECT_EQ (t.slider.findColour (juce::Slider::textBoxTextColourId), juce::Colour (0x00000000));
        EXPECT_FALSE (redTextIn());
        EXPECT_TRUE (t.slider.isEnabled());

        int valueChanges = 0;
        t.slider.onValueChange = [&valueChanges] { ++valueChanges; };
        // A parameter change must reach the slider exactly once, and a slider change must reach
        // the parameter, while the text is hidden.
        processor.setRaw (t.id, 80.0f);
        EXPECT_EQ (valueChanges, 1);
        t.slider.setValue (20.0, juce::sendNotificationSync);
        EXPECT_EQ (processor.raw (t.id), 20.0f);

        // Unmuting restores the text colour, and the value text is drawn again.
        t.setMuted (false);
        EXPECT_EQ (t.slider.findColour (juce::Slider::textBoxTextColourId), juce::Colour (0xffe40304));
        EXPECT_TRUE (redTextIn());
    }
}
