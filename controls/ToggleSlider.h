#pragma once

#include "controls/ToggleSliderLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** A two-position switch bound to a boolean parameter: a lever that rests at the left
    end for off and at the right end for on.
*/
class ToggleSlider : public juce::Component,
                     public juce::Slider::Listener
{
public:
    ToggleSlider (juce::AudioProcessorValueTreeState* valueTreeStateToUse, const juce::String& parameterId);
    ~ToggleSlider() override;

    void resized() override;
    void sliderValueChanged (juce::Slider*) override;

    juce::AudioProcessorValueTreeState* valueTreeState;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    std::unique_ptr<juce::Slider> slider;
    ToggleSliderLookAndFeel lookAndFeel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleSlider)
};
