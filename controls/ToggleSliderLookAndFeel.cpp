/*
 * Loads the lever picture once and, for horizontal sliders, draws only that lever, centred on the
 * value's position; any other style falls back to LookAndFeel_V4.
 */
#include "controls/ToggleSliderLookAndFeel.h"

#include "VorqResources.h"
#include "controls/ControlKit.h"

ToggleSliderLookAndFeel::ToggleSliderLookAndFeel()
    : thumbImage (ControlKit::loadImage (VorqResources::switch_lever_png, VorqResources::switch_lever_pngSize))
{
}

ToggleSliderLookAndFeel::~ToggleSliderLookAndFeel()
{
    thumbImage = juce::Image();
}

void ToggleSliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                                float sliderPos, float minSliderPos, float maxSliderPos,
                                                juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (! slider.isHorizontal())
    {
        juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    // Drawn at half size, centred on sliderPos across and on the track's middle down: a 40 by 60
    // picture is drawn 20 by 30 at x = sliderPos - 10, and with y 0 and height 20 at destY = 10 -
    // 15 = -5.
    const auto halfWidth = thumbImage.getWidth() / 2;
    const auto halfHeight = thumbImage.getHeight() / 2;
    const auto destX = (int) (sliderPos - (float) halfWidth * 0.5f);
    const auto destY = (int) ((float) y + (float) height * 0.5f - (float) halfHeight * 0.5f);

    // No track is drawn; the panel behind shows through.
    g.drawImage (thumbImage, destX, destY, halfWidth, halfHeight,
                 0, 0, thumbImage.getWidth(), thumbImage.getHeight());
}
