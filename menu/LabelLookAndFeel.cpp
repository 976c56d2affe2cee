/*
 * Gives the preset label and the pop-up menu a font built from an embedded font resource at
 * fontHeight. The typeface is created once through a SharedResourcePointer and shared by every
 * instance, and each call to a font getter wraps it in a new juce::Font.
 */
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

// Runs once, when the first look-and-feel instance creates the shared object, building the
// typeface from the embedded font bytes.
LabelLookAndFeel::DigitalTypeface::DigitalTypeface()
    : typeface (juce::Typeface::createSystemTypefaceFor (VorqResources::seven_segment_mono_otf,
                                                         (size_t) VorqResources::seven_segment_mono_otfSize))
{
}

juce::Font LabelLookAndFeel::getDigitalTypeface() const
{
    return juce::Font (digitalTypeface->typeface);
}

juce::Font LabelLookAndFeel::getLabelFont (juce::Label&)
{
    return getPopupMenuFont();
}

juce::Font LabelLookAndFeel::getPopupMenuFont()
{
    auto font = getDigitalTypeface();
    // Only the height changes; the typeface stays the shared one.
    font.setHeight (fontHeight);
    return font;
}
} // namespace quendal
