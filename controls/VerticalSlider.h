#pragma once

#include "controls/VerticalSliderLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** The chorus fader, bound to one parameter: a cap that slides over the panel's own
    track, with the value text above; the text can be hidden while the chorus is muted.
*/
class VerticalSlider : public juce::Component,
                       public juce::Slider::Listener
{
public:
    VerticalSlider (juce::AudioProcessorValueTreeState* valueTreeStateToUse, const juce::String& parameterId);
    ~VerticalSlider() override;

    void resized() override;
    void sliderValueChanged (juce::Slider*) override;

    void setMuted (bool muted);

    juce::AudioProcessorValueTreeState* valueTreeState;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    std::unique_ptr<juce::Slider> slider;
    VerticalSliderLookAndFeel lookAndFeel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VerticalSlider)
};
