#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Draws the chorus faders: only the fader cap at half its pixel size at the value's
    position, with the value text above the travel in the seven-segment font.
*/
class VerticalSliderLookAndFeel : public juce::LookAndFeel_V4
{
public:
    VerticalSliderLookAndFeel();
    ~VerticalSliderLookAndFeel() override;

    juce::Font getLabelFont (juce::Label& label) override;
    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                           juce::Slider& slider) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider& slider) override;

    juce::Image thumbImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VerticalSliderLookAndFeel)
};
