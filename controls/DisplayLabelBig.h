#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The animated display of the chorus panel: one of 85 frames chosen from the phase of
    the chorus LFO, so that the animation runs one loop per LFO cycle; hidden while the
    chorus is muted.
*/
class DisplayLabelBig : public juce::Component
{
public:
    DisplayLabelBig();

    void update (bool muted, float lfoPhase);
    void resized() override;

    juce::Image frameImage;
    juce::ImageComponent frameComponent;

private:
    void showFrame (int frame);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DisplayLabelBig)
};
