#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quendal
{
/** Gives the preset label and the preset pop-up menu the embedded seven-segment face
    "Digital-7 Mono" at height 30, on a black menu background.
*/
class LabelLookAndFeel : public juce::LookAndFeel_V4
{
public:
    LabelLookAndFeel();

    /** A font on the typeface made from the embedded font and shared by every label
        and menu of every instance, at JUCE's default height.
    */
    juce::Font getDigitalTypeface() const;

    juce::Font getLabelFont (juce::Label&) override;
    juce::Font getPopupMenuFont() override;

    static constexpr float fontHeight = 30.0f;

private:
    /** The typeface lives as long as any look-and-feel that draws with it, so it is
        gone before JUCE shuts down rather than after, as a static would be.
    */
    struct DigitalTypeface
    {
        juce::Typeface::Ptr typeface;

        DigitalTypeface();
    };

    juce::SharedResourcePointer<DigitalTypeface> digitalTypeface;
};
} // namespace quendal
