#pragma once

#include "controls/ModeButtonLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** A delay mode selector bound to a boolean parameter: a lamp above a lever, lit when
    on. Only the lever band is clickable, and a Stereo, Pingpong or Tripan button that
    is on locks itself so that it cannot be clicked off; "mode_Link" simply toggles.
*/
class ModeButton : public juce::Component,
                   public juce::Button::Listener
{
public:
    ModeButton (juce::AudioProcessorValueTreeState* valueTreeStateToUse, const juce::String& parameterId);
    ~ModeButton() override;

    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    void switchOff();

    std::unique_ptr<juce::ImageButton> button;
    juce::AudioProcessorValueTreeState* valueTreeState;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;
    juce::Image offImage;
    juce::Image onImage;
    ModeButtonLookAndFeel lookAndFeel;
    bool isLink = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModeButton)
};
