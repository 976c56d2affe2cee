#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look-and-feel of the image toggle buttons; their pictures do all the drawing, so it keeps
    JUCE's own behaviour.
*/
class ToggleButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ToggleButtonLookAndFeel();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleButtonLookAndFeel)
};
