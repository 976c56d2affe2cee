/*
 * Holds the helpers the control widgets share. Colours are parsed from ARGB strings and pictures
 * come from the image cache. Fonts are built from the embedded seven-segment typeface. drawKnob
 * turns a knob picture by the slider's 0 to 1 position about its centre and places it over the
 * slider's area.
 */
#include "controls/ControlKit.h"

#include "VorqResources.h"

namespace ControlKit
{
namespace
{
// The picture reaches 8 pixels past the knob's radius on every side.
constexpr int knobMargin = 8;

// Just below 1.3 pi: the knob turns 117 degrees each way from its centre position.
constexpr float knobSweep = 4.08407f;
} // namespace

juce::Colour colour (const char* argb)
{
    // The string is read as hexadecimal ARGB, alpha first.
    return juce::Colour::fromString (argb);
}

juce::Image loadImage (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

// Height and extra kerning are set per call, so each look-and-feel gets its own size from one
// typeface.
juce::Font createDigitalFont (float height, float extraKerningFactor)
{
    auto typeface = juce::Typeface::createSystemTypefaceFor (VorqResources::seven_segment_mono_ttf,
                                                             (size_t) VorqResources::seven_segment_mono_ttfSize);
    juce::Font font (typeface);
    font.setTypefaceName (digitalTypefaceName);
    font.setHeight (height);
    font.setExtraKerningFactor (extraKerningFactor);
    return font;
}

void setSliderColours (juce::Slider& slider)
{
    slider.setColour (juce::Slider::textBoxTextColourId, colour (valueTextColour));
    slider.setColour (juce::Slider::textBoxOutlineColourId, colour (transparentColour));
}

void setButtonColours (juce::Button& button)
{
    button.setColour (juce::TextButton::buttonColourId, colour (buttonColour));
    button.setColour (juce::TextButton::buttonOnColourId, colour (buttonOnColour));
    button.setColour (juce::TextButton::textColourOffId, colour (buttonTextOffColour));
    button.setColour (juce::TextButton::textColourOnId, colour (buttonTextOnColour));
}

// Muting only paints the value text transparent; the slider keeps its text and value.
void setMuted (juce::Slider& slider, bool muted)
{
    slider.setColour (juce::Slider::textBoxTextColourId, colour (muted ? transparentColour : valueTextColour));
}

void drawKnob (juce::Graphics& g, juce::Image& knobImage, int x, int y, int width, int height, float sliderPos)
{
    const auto radius = juce::jmin (width / 2, height / 2);
    const auto halfSide = (float) radius + (float) knobMargin;
    const auto side = (int) (2.0f * halfSide);
    const auto angle = (sliderPos - 0.5f) * knobSweep;

    knobImage = knobImage.rescaled (side, side, juce::Graphics::highResamplingQuality);

    const auto transform = juce::AffineTransform::rotation (angle,
                                                            (float) knobImage.getWidth() * 0.5f,
                                                            (float) knobImage.getHeight() * 0.5f)
                               .translated ((float) x + (float) width * 0.5f - halfSide,
                                            (float) y + (float) height * 0.5f - halfSide);

    // Nothing is drawn if the picture failed to load or rescale.
    if (knobImage.isValid())
        g.drawImageTransformed (knobImage, transform, false);
}
} // namespace ControlKit
