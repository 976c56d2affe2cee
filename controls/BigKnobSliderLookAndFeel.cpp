/*
 * Lays out the large knob: the seven-segment font for its value text, the knob picture drawn
 * through ControlKit, and a fixed pixel layout that sets a 20-pixel text box above a 70-pixel knob
 * square.
 */
#include "controls/BigKnobSliderLookAndFeel.h"

#include "VorqResources.h"
#include "controls/ControlKit.h"

namespace
{
constexpr float fontHeight = 15.0f;
constexpr float fontKerning = 0.1f;
// Both rectangles share x 11 and width 70; the text box spans y 3 to 23 and the knob starts at y
// 34.
const juce::Rectangle<int> sliderBounds { 11, 34, 70, 70 };
const juce::Rectangle<int> textBoxBounds { 11, 3, 70, 20 };
} // namespace

BigKnobSliderLookAndFeel::BigKnobSliderLookAndFeel()
    : knobImage (ControlKit::loadImage (VorqResources::knob_big_png, VorqResources::knob_big_pngSize))
{
}

BigKnobSliderLookAndFeel::~BigKnobSliderLookAndFeel()
{
    knobImage = juce::Image();
}

juce::Font BigKnobSliderLookAndFeel::getLabelFont (juce::Label&)
{
    return ControlKit::createDigitalFont (fontHeight, fontKerning);
}

void BigKnobSliderLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                                 float, float, juce::Slider&)
{
    // ControlKit::drawKnob assigns the rescaled picture back to knobImage, so this member holds
    // the knob-sized copy after the first paint.
    ControlKit::drawKnob (g, knobImage, x, y, width, height, sliderPos);
}

// Fixed pixel bounds, whatever the slider's own size.
juce::Slider::SliderLayout BigKnobSliderLookAndFeel::getSliderLayout (juce::Slider&)
{
    return { sliderBounds, textBoxBounds };
}
