#pragma once

#include "controls/ToggleButtonLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** A lit push-button cap bound to a boolean parameter; its type chooses the colour it
    lights in when on: 1 sync, 2 mute, 3 link.
*/
class ToggleButton : public juce::Component,
                     public juce::Button::Listener
{
public:
    /** The types whose caps light up; any other type stays unlit when on. */
    enum Type
    {
        syncType = 1,
        muteType = 2,
        linkType = 3
    };

    ToggleButton (int type, juce::AudioProcessorValueTreeState* valueTreeStateToUse, const juce::String& parameterId);
    ~ToggleButton() override;

    void resized() override;
    void buttonClicked (juce::Button*) override;

    std::unique_ptr<juce::ImageButton> button;
    juce::AudioProcessorValueTreeState* valueTreeState;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;
    juce::Image offImage;
    juce::Image syncOnImage;
    juce::Image muteOnImage;
    juce::Image linkOnImage;
    ToggleButtonLookAndFeel lookAndFeel;

private:
    juce::Image onImageForType (int type) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleButton)
};
