#pragma once

#include "controls/DisplayLabelBig.h"
#include "controls/ToggleButton.h"
#include "controls/ToggleSlider.h"
#include "controls/VerticalSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** The chorus panel: the animated display, the rate, depth, tone and mix faders, the
    sync and mute toggles and the routing switches, bound to the chorus parameters. The
    editor's timer drives the display.
*/
class ChorusEditor : public juce::Component
{
public:
    explicit ChorusEditor (juce::AudioProcessorValueTreeState* state);
    ~ChorusEditor() override;

    void resized() override;

    void syncClicked();
    void muteClicked();

    DisplayLabelBig display;
    std::unique_ptr<VerticalSlider> rateFader;
    std::unique_ptr<VerticalSlider> depthFader;
    std::unique_ptr<VerticalSlider> toneFader;
    std::unique_ptr<VerticalSlider> mixFader;
    std::unique_ptr<ToggleButton> syncButton;
    std::unique_ptr<ToggleButton> muteButton;
    std::unique_ptr<ToggleSlider> serParSwitch;
    std::unique_ptr<ToggleSlider> prePostSwitch;

    // The first fader starts left of the panel's edge, and neighbouring faders overlap.
    static constexpr float faderX = -0.04f;
    static constexpr float faderY = 0.3f;
    static constexpr float faderWidth = 0.32f;
    static constexpr float faderHeight = 0.55f;
    static constexpr float faderStep = 0.26f;
    static constexpr float buttonWidth = 0.135f;
    static constexpr float buttonHeight = 0.065f;

    juce::AudioProcessorValueTreeState* valueTreeState;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChorusEditor)
};
