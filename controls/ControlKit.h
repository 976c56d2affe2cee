#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What the control-kit widgets share: their colours, the embedded pictures and the
    seven-segment font, and the muted value-text rule of the knobs and faders.
*/
namespace ControlKit
{
constexpr const char* valueTextColour = "FFE40304";
constexpr const char* transparentColour = "00000000";
constexpr const char* buttonColour = "FFEDE7E9";
constexpr const char* buttonOnColour = "FF82E400";
constexpr const char* buttonTextOffColour = "FFB1B1B1";
constexpr const char* buttonTextOnColour = "FF047970";

constexpr const char* digitalTypefaceName = "Digital-7 Mono";

juce::Colour colour (const char* argb);

/** Every instance gets the same decoded picture from the image cache. */
juce::Image loadImage (const char* data, int size);

/** A typeface made from the embedded TrueType data on every call; nothing is cached. */
juce::Font createDigitalFont (float height, float extraKerningFactor);

void setSliderColours (juce::Slider& slider);
void setButtonColours (juce::Button& button);
void setMuted (juce::Slider& slider, bool muted);

/** The knob picture, rescaled in place to the knob's square and turned by the value. */
void drawKnob (juce::Graphics& g, juce::Image& knobImage, int x, int y, int width, int height, float sliderPos);
} // namespace ControlKit
