#include "controls/ToggleButton.h"

#include "VorqResources.h"
#include "controls/ControlKit.h"

namespace
{
constexpr float opaque = 1.0f;
} // namespace

ToggleButton::ToggleButton (int type, juce::AudioProcessorValueTreeState* valueTreeStateToUse, const juce::String& parameterId)
    : valueTreeState (valueTreeStateToUse),
      offImage (ControlKit::loadImage (VorqResources::toggle_off_png, VorqResources::toggle_off_pngSize)),
      syncOnImage (ControlKit::loadImage (VorqResources::toggle_sync_on_png, VorqResources::toggle_sync_on_pngSize)),
      muteOnImage (ControlKit::loadImage (VorqResources::toggle_mute_on_png, VorqResources::toggle_mute_on_pngSize)),
      linkOnImage (ControlKit::loadImage (VorqResources::toggle_link_on_png, VorqResources::toggle_link_on_pngSize))
{
    button = std::make_unique<juce::ImageButton> (parameterId + "_name");

    // No hover picture: hovering shows the normal one. JUCE shows the pressed picture
    // also while the button is toggled on.
    button->setImages (false, true, true,
                       offImage, opaque, juce::Colours::transparentBlack,
                       {}, opaque, juce::Colours::transparentBlack,
                       onImageForType (type), opaque, juce::Colours::transparentBlack,
                       0.0f);

    button->setLookAndFeel (&lookAndFeel);
    ControlKit::setButtonColours (*button);
    button->setClickingTogglesState (true);
    button->setButtonText ({});
    button->addListener (this);
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (*valueTreeState, parameterId, *button);
    addAndMakeVisible (*button);
}

ToggleButton::~ToggleButton()
{
    // The attachment refers to the button and the button to the look-and-feel, so they
    // go in that order whatever the order of the members.
    button->setLookAndFeel (nullptr);
    attachment.reset();
    button.reset();
}

void ToggleButton::resized()
{
    button->setBoundsRelative (0.0f, 0.0f, 1.0f, 1.0f);
}

void ToggleButton::buttonClicked (juce::Button*)
{
}

juce::Image ToggleButton::onImageForType (int type) const
{
    switch (type)
    {
        case syncType: return syncOnImage;
        case muteType: return muteOnImage;
        case linkType: return linkOnImage;
        default:       return {};
    }
}
