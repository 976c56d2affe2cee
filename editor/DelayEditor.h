#pragma once

#include "controls/DisplayLabelSmall.h"
#include "controls/KnobSliderSmall.h"
#include "controls/ToggleButton.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** The panel of one delay line: free time, repeat, pan, mix and synced time knobs, the
    sync and mute toggles and the time readout, bound to the parameters of the line
    named by the suffix. The editor couples two of these through the public controls.
*/
class DelayEditor : public juce::Component
{
public:
    DelayEditor (juce::AudioProcessorValueTreeState* state, const juce::String& suffix);
    ~DelayEditor() override;

    void resized() override;

    void updateDisplay (int timeFreeValue, float repeatBlink, int timeSyncIndex);
    void muteClicked();

    std::unique_ptr<KnobSliderSmall> timeFreeKnob;
    std::unique_ptr<KnobSliderSmall> repeatKnob;
    std::unique_ptr<KnobSliderSmall> panKnob;
    std::unique_ptr<KnobSliderSmall> mixKnob;
    std::unique_ptr<KnobSliderSmall> timeSyncKnob;
    std::unique_ptr<ToggleButton> syncButton;
    std::unique_ptr<ToggleButton> muteButton;
    DisplayLabelSmall display;

    static constexpr float knobX = 0.1185f;
    static constexpr float knobY = 0.1f;
    static constexpr float knobWidth = 0.104f;
    static constexpr float knobHeight = 0.8f;
    static constexpr float knobStep = 0.1075f;
    static constexpr float buttonX = 0.5325f;
    static constexpr float buttonWidth = 0.1f;
    static constexpr float buttonHeight = 0.2f;

    juce::AudioProcessorValueTreeState* valueTreeState;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayEditor)
};
