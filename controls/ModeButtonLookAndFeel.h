#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look-and-feel of the delay mode buttons; their pictures do all the drawing, so it keeps
    JUCE's own behaviour.
*/
class ModeButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ModeButtonLookAndFeel();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModeButtonLookAndFeel)
};
