#include "menu/LabelLookAndFeel.h"

#include "VorqResources.h"

namespace quendal
{
namespace
{
const juce::Colour menuBackground { 0xff000000 };
} // namespace

LabelLookAndFeel::LabelLookAndFeel()
{
    setColour (juce::PopupMenu::backgroundColourId, menuBackground);
}

juce::Font LabelLookAndFeel::getDigitalTypeface()
{
    static const juce::Typeface::Ptr typeface =
        juce::Typeface::createSystemTypefaceFor (VorqResources::seven_segment_mono_otf,
                                                 (size_t) VorqResources::seven_segment_mono_otfSize);
    return juce::Font (typeface);
}

juce::Font LabelLookAndFeel::getLabelFont (juce::Label&)
{
    return getPopupMenuFont();
}

juce::Font LabelLookAndFeel::getPopupMenuFont()
{
    auto font = getDigitalTypeface();
    font.setHeight (fontHeight);
    return font;
}
} // namespace quendal
