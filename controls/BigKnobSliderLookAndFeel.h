#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Draws the large knobs of the editor: the knob picture turned with the value, the value text above it
    in the seven-segment font.
*/
class BigKnobSliderLookAndFeel : public juce::LookAndFeel_V4
{
public:
    BigKnobSliderLookAndFeel();
    ~BigKnobSliderLookAndFeel() override;

    juce::Font getLabelFont (juce::Label& label) override;
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider& slider) override;

    juce::Image knobImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BigKnobSliderLookAndFeel)
};
