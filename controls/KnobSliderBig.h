#pragma once

#include "controls/BigKnobSliderLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** The large knob of the editor, bound to one parameter: a turning knob picture with
    the value text above it.
*/
class KnobSliderBig : public juce::Component,
                      public juce::Slider::Listener
{
public:
    KnobSliderBig (juce::AudioProcessorValueTreeState* valueTreeStateToUse, const juce::String& parameterId);
    ~KnobSliderBig() override;

    void resized() override;
    void sliderValueChanged (juce::Slider*) override;

    juce::AudioProcessorValueTreeState* valueTreeState;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    std::unique_ptr<juce::Slider> slider;
    BigKnobSliderLookAndFeel lookAndFeel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobSliderBig)
};
