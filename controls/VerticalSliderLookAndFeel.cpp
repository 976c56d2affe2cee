/*
 * Draws the chorus faders from one cap picture loaded at construction, centring it at half size on
 * the vertical value position. A fixed layout puts the value text above the travel in ControlKit's
 * digital font, and non-vertical sliders fall back to LookAndFeel_V4.
 */
#include "controls/VerticalSliderLookAndFeel.h"

#include "VorqResources.h"
#include "controls/ControlKit.h"

namespace
{
constexpr float fontHeight = 14.0f;
constexpr float fontKerning = 0.1f;
// The travel starts at y 70 and spans 98 pixels, leaving 47 pixels free below the text box, which
// ends at y 23.
const juce::Rectangle<int> sliderBounds { 10, 70, 70, 98 };
const juce::Rectangle<int> textBoxBounds { 10, 3, 70, 20 };
} // namespace

VerticalSliderLookAndFeel::VerticalSliderLookAndFeel()
    : thumbImage (ControlKit::loadImage (VorqResources::fader_cap_png, VorqResources::fader_cap_pngSize))
{
}

VerticalSliderLookAndFeel::~VerticalSliderLookAndFeel()
{
    thumbImage = juce::Image();
}

juce::Font VerticalSliderLookAndFeel::getLabelFont (juce::Label&)
{
    return ControlKit::createDigitalFont (fontHeight, fontKerning);
}

void VerticalSliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                                  float sliderPos, float minSliderPos, float maxSliderPos,
                                                  juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (! slider.isVertical())
    {
        juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    // For a 60 by 40 cap, the drawn size is 30 by 20 and destY = sliderPos - 10, so the cap's
    // middle sits on the value's position.
    const auto halfWidth = thumbImage.getWidth() / 2;
    const auto halfHeight = thumbImage.getHeight() / 2;
    const auto destX = (int) ((float) x + (float) width * 0.5f - (float) halfWidth * 0.5f);
    const auto destY = (int) (sliderPos - (float) halfHeight * 0.5f);

    g.drawImage (thumbImage, destX, destY, halfWidth, halfHeight,
                 0, 0, thumbImage.getWidth(), thumbImage.getHeight());
}

juce::Slider::SliderLayout VerticalSliderLookAndFeel::getSliderLayout (juce::Slider&)
{
    // The same rectangles are returned whatever the slider's size.
    return { sliderBounds, textBoxBounds };
}
