#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Draws the two-position switches: only the lever, at half its pixel size, at the
    end of the track that the value selects.
*/
class ToggleSliderLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ToggleSliderLookAndFeel();
    ~ToggleSliderLookAndFeel() override;

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                           juce::Slider& slider) override;

    juce::Image thumbImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleSliderLookAndFeel)
};
