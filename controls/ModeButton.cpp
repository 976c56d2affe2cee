#include "controls/ModeButton.h"

#include "VorqResources.h"
#include "controls/ControlKit.h"

namespace
{
const juce::String linkParameterId { "mode_Link" };
const juce::Rectangle<float> leverBand { 0.0f, 0.5f, 1.0f, 0.4f };
} // namespace

ModeButton::ModeButton (juce::AudioProcessorValueTreeState* valueTreeStateToUse, const juce::String& parameterId)
    : valueTreeState (valueTreeStateToUse),
      offImage (ControlKit::loadImage (VorqResources::mode_lamp_off_png, VorqResources::mode_lamp_off_pngSize)),
      onImage (ControlKit::loadImage (VorqResources::mode_lamp_on_png, VorqResources::mode_lamp_on_pngSize))
{
    button = std::make_unique<juce::ImageButton> (parameterId + "_name");
    button->setLookAndFeel (&lookAndFeel);
    ControlKit::setButtonColours (*button);
    button->setClickingTogglesState (true);
    button->setButtonText ({});
    button->addListener (this);
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (*valueTreeState, parameterId, *button);
    addAndMakeVisible (*button);

    isLink = (parameterId == linkParameterId);

    // Installed after the attachment: a button that is on when the editor opens stays
    // enabled until its first state change. Only the editor enables a button again.
    button->onStateChange = [this]
    {
        if (button->getToggleState() && ! isLink)
            button->setEnabled (false);

        repaint();
    };
}

ModeButton::~ModeButton()
{
    // The attachment refers to the button and the button to the look-and-feel, so they
    // go in that order whatever the order of the members.
    button->setLookAndFeel (nullptr);
    attachment.reset();
    button.reset();
}

void ModeButton::paintOverChildren (juce::Graphics& g)
{
    g.drawImageWithin (button->getToggleState() ? onImage : offImage,
                       0, 0, getWidth(), getHeight(),
                       juce::RectanglePlacement::xLeft, false);
}

void ModeButton::resized()
{
    button->setBoundsRelative (leverBand);
}

void ModeButton::buttonClicked (juce::Button*)
{
}

void ModeButton::switchOff()
{
    button->setToggleState (false, juce::sendNotification);
    repaint();
}
