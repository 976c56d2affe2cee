#include "controls/ToggleSlider.h"

#include "controls/ControlKit.h"

ToggleSlider::ToggleSlider (juce::AudioProcessorValueTreeState* valueTreeStateToUse, const juce::String& parameterId)
    : valueTreeState (valueTreeStateToUse)
{
    slider = std::make_unique<juce::Slider> (parameterId + "_name");
    slider->setLookAndFeel (&lookAndFeel);
    slider->setSliderStyle (juce::Slider::LinearHorizontal);
    slider->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    ControlKit::setSliderColours (*slider);
    slider->addListener (this);
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (*valueTreeState, parameterId, *slider);
    addAndMakeVisible (*slider);
}

ToggleSlider::~ToggleSlider()
{
    // The attachment refers to the slider and the slider to the look-and-feel, so they
    // go in that order whatever the order of the members.
    slider->setLookAndFeel (nullptr);
    attachment.reset();
    slider.reset();
}

void ToggleSlider::resized()
{
    slider->setBoundsRelative (0.0f, 0.0f, 1.0f, 1.0f);
}

void ToggleSlider::sliderValueChanged (juce::Slider*)
{
}
