#pragma once

#include "controls/SmallKnobSliderLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** The knob of the delay panels, bound to one parameter; its value text can be hidden
    while its delay line is muted.
*/
class KnobSliderSmall : public juce::Component,
                        public juce::Slider::Listener
{
public:
    KnobSliderSmall (juce::AudioProcessorValueTreeState* valueTreeStateToUse, const juce::String& parameterId);
    ~KnobSliderSmall() override;

    void resized() override;
    void sliderValueChanged (juce::Slider*) override;

    void setMuted (bool muted);

    std::unique_ptr<juce::Slider> slider;
    juce::AudioProcessorValueTreeState* valueTreeState;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    SmallKnobSliderLookAndFeel lookAndFeel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobSliderSmall)
};
