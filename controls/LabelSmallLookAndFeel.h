#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Gives the delay time readout its large seven-segment digits. */
class LabelSmallLookAndFeel : public juce::LookAndFeel_V4
{
public:
    LabelSmallLookAndFeel();

    juce::Font getLabelFont (juce::Label& label) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabelSmallLookAndFeel)
};
