/*
 * Checks that the widgets draw with the embedded resources. Each text-drawing look-and-feel must
 * return the embedded seven-segment face at its own height and kerning. Every embedded picture
 * must decode to the listed size, and two widgets of one kind must hold the very same decoded
 * image. Fonts are compared by the bounds of a rendered line of digits, so a substituted face with
 * a matching name would still fail.
 */
#include "WidgetTestSupport.h"

#include "VorqResources.h"
#include "controls/BigKnobSliderLookAndFeel.h"
#include "controls/KnobSliderSmall.h"
#include "controls/LabelSmallLookAndFeel.h"
#include "controls/SmallKnobSliderLookAndFeel.h"
#include "controls/ToggleButton.h"
#include "controls/VerticalSliderLookAndFeel.h"

#include <gtest/gtest.h>

using namespace WidgetTestSupport;

namespace
{
/** The outline of a line of digits, which differs between any two typefaces. */
juce::Rectangle<float> outlineOfDigits (const juce::Font& font)
{
    // The outline bounds depend on each glyph's shape and advance, so they are compared as exact
    // strings between two fonts.
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, "0123456789:-", 0.0f, 0.0f);
    juce::Path outline;
    glyphs.createPath (outline);
    return outline.getBounds();
}

juce::Font embeddedFace (float height, float extraKerning)
{
    // Builds the reference font straight from the embedded font data, independent of any
    // look-and-feel.
    juce::Font font (juce::Typeface::createSystemTypefaceFor (VorqResources::seven_segment_mono_ttf,
                                                              (size_t) VorqResources::seven_segment_mono_ttfSize));
    font.setHeight (height);
    font.setExtraKerningFactor (extraKerning);
    return font;
}
} // namespace

TEST (KitFonts, EveryLookAndFeelThatDrawsTextUsesTheEmbeddedSevenSegmentFace)
{
    BigKnobSliderLookAndFeel bigKnob;
    SmallKnobSliderLookAndFeel smallKnob;
    VerticalSliderLookAndFeel fader;
    LabelSmallLookAndFeel readout;

    struct Case
    {
        const char* name;
        juce::LookAndFeel& lookAndFeel;
        float height;
        float extraKerning;
    };

    const Case cases[] = {
        { "big knob", bigKnob, 15.0f, 0.1f },
        { "small knob", smallKnob, 14.0f, 0.1f },
        { "fader", fader, 14.0f, 0.1f },
        { "delay readout", readout, 45.0f, 0.07f },
    };

    // One default label is passed to every look-and-feel's getLabelFont.
    juce::Label label;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto font = c.lookAndFeel.getLabelFont (label);

        EXPECT_EQ (font.getTypefaceName(), "Digital-7 Mono");
        EXPECT_EQ (font.getHeight(), c.height);
        EXPECT_EQ (font.getExtraKerningFactor(), c.extraKerning);
        EXPECT_EQ (font.getTypefacePtr()->getName(), "Digital-7 Mono");
        // The first check proves the look-and-feel's font draws exactly like the embedded face.
        // The check below proves the outline comparison can tell that face from JUCE's default
        // font at the same height and kerning.
        EXPECT_EQ (outlineOfDigits (font).toString(), outlineOfDigits (embeddedFace (c.height, c.extraKerning)).toString())
            << "a fallback face was used";
        EXPECT_NE (outlineOfDigits (font).toString(), outlineOfDigits (juce::Font (c.height).withExtraKerningFactor (c.extraKerning)).toString());
    }
}

TEST (KitPictures, EveryPictureDecodesAtTheSizeItsWidgetDrawsItFrom)
{
    struct Case
    {
        const char* name;
        int width;
        int height;
    };

    // The toggle and mode lamp sizes here, 67 by 47 and 82 by 142, are the sizes ButtonTests
    // builds its widgets and fixture pictures around.
    constexpr Case cases[] = {
        { "knob_big_png", 175, 176 },
        { "knob_small_png", 175, 176 },
        { "fader_cap_png", 111, 103 },
        { "switch_lever_png", 34, 37 },
        { "toggle_off_png", 67, 47 },
        { "toggle_sync_on_png", 67, 47 },
        { "toggle_mute_on_png", 67, 47 },
        { "toggle_link_on_png", 67, 47 },
        { "mode_lamp_off_png", 82, 142 },
        { "mode_lamp_on_png", 82, 142 },
        { "readout_ms_png", 34, 19 },
        { "readout_time_png", 57, 19 },
        { "readout_repeat_bar_png", 21, 69 },
        { "chorus_display_00_gif", 500, 146 },
        { "chorus_display_84_gif", 500, 146 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        int size = 0;
        const auto* data = VorqResources::getNamedResource (c.name, size);
        // ASSERT ends this test at the first resource name the lookup does not know, so a null
        // pointer is never decoded.
        ASSERT_NE (data, nullptr);

        const auto image = juce::ImageCache::getFromMemory (data, size);
        EXPECT_EQ (image.getWidth(), c.width);
        EXPECT_EQ (image.getHeight(), c.height);
    }
}

TEST (KitPictures, InstancesOfOneKindShareTheDecodedPictures)
{
    StateProcessor processor;
    KnobSliderSmall first (&processor.valueTreeState, "delay_Repeat1");
    KnobSliderSmall second (&processor.valueTreeState, "delay_Repeat2");
    ToggleButton sync (1, &processor.valueTreeState, "delay_Sync1");
    ToggleButton mute (2, &processor.valueTreeState, "delay_Mute1");

    // JUCE's Image equality compares the shared pixel data, so each check passes only when both
    // widgets hold one decoded picture, not two equal copies.
    EXPECT_TRUE (first.lookAndFeel.knobImage == second.lookAndFeel.knobImage);
    EXPECT_TRUE (sync.offImage == mute.offImage);
    EXPECT_TRUE (sync.linkOnImage == mute.linkOnImage);
}
