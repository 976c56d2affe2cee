/*
 * Drives the delay readout. A seven-segment label shows either milliseconds or a note-value name.
 * Picture components show the unit word and the repeat bar. The constructor loads each picture
 * once and makes all of them visible. update then picks what shows: when muted it blanks the text
 * and hides every picture; otherwise synced chooses the unit picture and repeatBlink picks the
 * side of the bar.
 */
#include "controls/DisplayLabelSmall.h"

#include "VorqResources.h"
#include "controls/ControlKit.h"

namespace
{
// Indexed by the sync choice 0 to 9; any other index, negative included, reads "1-1".
constexpr const char* noteValueNames[] = { "1-16", "1-8T", "1-8", "1-8D", "1-4T",
                                           "1-4", "1-4D", "1-2T", "1-2", "1-2D" };
constexpr const char* wholeNoteName = "1-1";

// Each step of the free time value is 20 ms, shown with at least four digits.
constexpr int millisecondsPerStep = 20;
constexpr int millisecondsDigits = 4;
constexpr float blinkThreshold = 0.5f;

juce::String noteValueName (int timeSyncIndex)
{
    if (timeSyncIndex >= 0 && timeSyncIndex < (int) std::size (noteValueNames))
        return noteValueNames[timeSyncIndex];

    return wholeNoteName;
}
} // namespace

DisplayLabelSmall::DisplayLabelSmall()
{
    // The look-and-feel member is declared after the label, so it is destroyed first; the
    // destructor detaches it from the label for that reason.
    label.setLookAndFeel (&lookAndFeel);
    label.setColour (juce::Label::textColourId, ControlKit::colour (ControlKit::valueTextColour));
    label.setColour (juce::Label::backgroundColourId, ControlKit::colour (ControlKit::transparentColour));
    // Shows "0000" until the first update.
    label.setText (formatMilliseconds (0), juce::dontSendNotification);
    addAndMakeVisible (label);

    msImage = ControlKit::loadImage (VorqResources::readout_ms_png, VorqResources::readout_ms_pngSize);
    showPicture (msComponent, msImage);

    timeImage = ControlKit::loadImage (VorqResources::readout_time_png, VorqResources::readout_time_pngSize);
    showPicture (timeComponent, timeImage);

    repeatImage = ControlKit::loadImage (VorqResources::readout_repeat_bar_png, VorqResources::readout_repeat_bar_pngSize);
    // Both bar components share one picture and differ only in their bounds.
    showPicture (repeatComponentLeft, repeatImage);
    showPicture (repeatComponentRight, repeatImage);
}

DisplayLabelSmall::~DisplayLabelSmall()
{
    label.setLookAndFeel (nullptr);
}

// A muted update hides all four pictures; the next unmuted update shows only the unit picture and
// bar that match synced and repeatBlink.
void DisplayLabelSmall::update (bool muted, bool synced, int timeFreeValue, float repeatBlink, int timeSyncIndex)
{
    if (muted)
    {
        label.setText ({}, juce::dontSendNotification);

        for (auto* component : { &msComponent, &timeComponent, &repeatComponentLeft, &repeatComponentRight })
            component->setVisible (false);

        return;
    }

    msComponent.setVisible (! synced);
    timeComponent.setVisible (synced);
    label.setText (synced ? noteValueName (timeSyncIndex) : formatMilliseconds (timeFreeValue),
                   juce::dontSendNotification);

    // Written as a negated comparison, so a blink of 0.5 or more shows the right bar, and a NaN
    // does too.
    const auto showRight = ! (repeatBlink < blinkThreshold);
    repeatComponentLeft.setVisible (! showRight);
    repeatComponentRight.setVisible (showRight);
}

void DisplayLabelSmall::resized()
{
    label.setBoundsRelative (0.08f, 0.235f, 0.8f, 0.6f);
    msComponent.setBoundsRelative (0.54f, 0.6f, 0.08f, 0.1f);
    timeComponent.setBoundsRelative (0.66f, 0.6f, 0.12f, 0.1f);
    repeatComponentLeft.setBoundsRelative (0.81f, 0.31f, 0.045f, 0.42f);
    repeatComponentRight.setBoundsRelative (0.86f, 0.31f, 0.045f, 0.42f);
}

juce::String DisplayLabelSmall::formatMilliseconds (int value)
{
    // Example: 37 gives 740, padded to "0740". paddedLeft only pads, so 500 and above give five
    // digits.
    return juce::String (value * millisecondsPerStep).paddedLeft ('0', millisecondsDigits);
}

void DisplayLabelSmall::showPicture (juce::ImageComponent& component, const juce::Image& picture)
{
    component.setImage (picture, juce::RectanglePlacement::stretchToFit);
    // Each picture is visible from construction until the first update decides.
    addAndMakeVisible (component);
}
