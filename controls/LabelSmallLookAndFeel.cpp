/*
 * Gives every label using this look the embedded seven-segment font at height 45 with 0.07 extra
 * kerning.
 */
#include "controls/LabelSmallLookAndFeel.h"

#include "controls/ControlKit.h"

namespace
{
constexpr float fontHeight = 45.0f;
constexpr float fontKerning = 0.07f;
} // namespace

LabelSmallLookAndFeel::LabelSmallLookAndFeel() = default;

juce::Font LabelSmallLookAndFeel::getLabelFont (juce::Label&)
{
    return ControlKit::createDigitalFont (fontHeight, fontKerning);
}
