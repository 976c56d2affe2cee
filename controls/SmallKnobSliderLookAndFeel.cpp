/*
 * Draws the small knobs from one picture loaded at construction, passing each value's position to
 * ControlKit::drawKnob, and fixes a layout that puts the value text in ControlKit's digital font
 * above the knob.
 */
#include "controls/SmallKnobSliderLookAndFeel.h"

#include "VorqResources.h"
#include "controls/ControlKit.h"

namespace
{
constexpr float fontHeight = 14.0f;
constexpr float fontKerning = 0.1f;
// Both rectangles are in the slider's own coordinates: the text box ends at y 22, three pixels
// above the knob's top at 25.
const juce::Rectangle<int> sliderBounds { 1, 25, 70, 70 };
const juce::Rectangle<int> textBoxBounds { 2, 2, 70, 20 };
} // namespace

SmallKnobSliderLookAndFeel::SmallKnobSliderLookAndFeel()
    : knobImage (ControlKit::loadImage (VorqResources::knob_small_png, VorqResources::knob_small_pngSize))
{
}

SmallKnobSliderLookAndFeel::~SmallKnobSliderLookAndFeel()
{
    knobImage = juce::Image();
}

juce::Font SmallKnobSliderLookAndFeel::getLabelFont (juce::Label&)
{
    return ControlKit::createDigitalFont (fontHeight, fontKerning);
}

void SmallKnobSliderLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                                   float, float, juce::Slider&)
{
    ControlKit::drawKnob (g, knobImage, x, y, width, height, sliderPos);
}

juce::Slider::SliderLayout SmallKnobSliderLookAndFeel::getSliderLayout (juce::Slider&)
{
    // The same rectangles are returned whatever the slider's size or text box settings.
    return { sliderBounds, textBoxBounds };
}
