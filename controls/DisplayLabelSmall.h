#pragma once

#include "controls/LabelSmallLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The red seven-segment readout of a delay line: the delay time in milliseconds or as
    a note value, the unit word of each, and a bar that hops between two places with
    the parity of the line's period counter.
*/
class DisplayLabelSmall : public juce::Component
{
public:
    DisplayLabelSmall();
    ~DisplayLabelSmall() override;

    void update (bool muted, bool synced, int timeFreeValue, float repeatBlink, int timeSyncIndex);
    void resized() override;

    static juce::String formatMilliseconds (int value);

    juce::Label label;
    LabelSmallLookAndFeel lookAndFeel;
    juce::Image msImage;
    juce::Image timeImage;
    juce::Image repeatImage;
    juce::ImageComponent msComponent;
    juce::ImageComponent timeComponent;
    juce::ImageComponent repeatComponentLeft;
    juce::ImageComponent repeatComponentRight;

private:
    void showPicture (juce::ImageComponent& component, const juce::Image& picture);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DisplayLabelSmall)
};
