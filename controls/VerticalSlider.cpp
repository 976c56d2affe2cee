#include "controls/VerticalSlider.h"

#include "controls/ControlKit.h"

VerticalSlider::VerticalSlider (juce::AudioProcessorValueTreeState* valueTreeStateToUse, const juce::String& parameterId)
    : valueTreeState (valueTreeStateToUse)
{
    slider = std::make_unique<juce::Slider> (parameterId + "_name");
    slider->setLookAndFeel (&lookAndFeel);
    slider->setSliderStyle (juce::Slider::LinearVertical);
    ControlKit::setSliderColours (*slider);
    slider->addListener (this);
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (*valueTreeState, parameterId, *slider);
    addAndMakeVisible (*slider);
}

VerticalSlider::~VerticalSlider()
{
    // The attachment refers to the slider and the slider to the look-and-feel, so they
    // go in that order whatever the order of the members.
    slider->setLookAndFeel (nullptr);
    attachment.reset();
    slider.reset();
}

void VerticalSlider::resized()
{
    slider->setBoundsRelative (0.0f, 0.0f, 1.0f, 1.0f);
}

void VerticalSlider::sliderValueChanged (juce::Slider*)
{
}

void VerticalSlider::setMuted (bool muted)
{
    ControlKit::setMuted (*slider, muted);
}
