/*
 * Builds and destroys each control kind 300 times while work is still queued against it. The
 * queued messages are delivered only once, at the end, when every control from those rounds has
 * already gone. The readout test repeats building, updating, painting and destroying both display
 * labels.
 */
#include "WidgetTestSupport.h"

#include "controls/DisplayLabelBig.h"
#include "controls/DisplayLabelSmall.h"
#include "controls/KnobSliderBig.h"
#include "controls/KnobSliderSmall.h"
#include "controls/ModeButton.h"
#include "controls/ToggleButton.h"
#include "controls/ToggleSlider.h"
#include "controls/VerticalSlider.h"

#include <gtest/gtest.h>

using namespace WidgetTestSupport;

namespace
{
constexpr int rounds = 300;

// AddressSanitizer fails these tests on any use of a destroyed control.

/** Builds a widget, leaves an asynchronous value change of its own control and an
    off-thread parameter change pending, then destroys it. */
template <typename Widget, typename... Args>
void buildAndDropSlider (StateProcessor& processor, const juce::String& id, Args... args)
{
    for (int round = 0; round < rounds; ++round)
    {
        // Extra constructor arguments come first, as ToggleButton takes its type before the tree
        // and the parameter id.
        auto widget = std::make_unique<Widget> (args..., &processor.valueTreeState, id);
        widget->setBounds (0, 0, 90, 200);
        // The asynchronous notification queues a message that cannot arrive before the widget is
        // destroyed at the end of this round.
        widget->slider->setValue (widget->slider->getMinimum(), juce::sendNotificationAsync);
        // Moves the parameter to the far end of the range from another thread while the queued
        // change still points at the minimum.
        processor.setRawFromAnotherThread (id, (float) widget->slider->getMaximum());
        // Painting runs while both changes are still pending.
        widget->createComponentSnapshot (widget->getLocalBounds());
    }

    // Pumping only after the loop means every queued callback arrives after its widget has been
    // destroyed.
    pumpMessages();
}

template <typename Widget, typename... Args>
void buildAndDropButton (StateProcessor& processor, const juce::String& id, Args... args)
{
    for (int round = 0; round < rounds; ++round)
    {
        auto widget = std::make_unique<Widget> (args..., &processor.valueTreeState, id);
        widget->setBounds (0, 0, 82, 142);
        widget->button->triggerClick();
        // Alternates on and off, so consecutive rounds push opposite values.
        processor.setRawFromAnotherThread (id, round % 2 == 0 ? 1.0f : 0.0f);
        widget->createComponentSnapshot (widget->getLocalBounds());
    }

    pumpMessages();
}
} // namespace

TEST (WidgetLifetime, WidgetsDestroyedWithChangesPendingLeaveNothingDangling)
{
    StateProcessor processor;

    buildAndDropSlider<KnobSliderBig> (processor, "gain_Input");
    buildAndDropSlider<KnobSliderSmall> (processor, "delay_TimeFree1");
    buildAndDropSlider<VerticalSlider> (processor, "chorus_Rate");
    buildAndDropSlider<ToggleSlider> (processor, "chorus_PrePost");
    buildAndDropButton<ToggleButton> (processor, "delay_Mute2", 2);
    buildAndDropButton<ModeButton> (processor, "mode_Tripan");
    buildAndDropButton<ModeButton> (processor, "mode_Link");
}

TEST (WidgetLifetime, ReadoutsCanBeBuiltPaintedAndDestroyedRepeatedly)
{
    for (int round = 0; round < rounds; ++round)
    {
        DisplayLabelSmall small;
        small.setBounds (0, 0, 200, 90);
        // The arguments cycle through the cases: sync flips each round, the free time runs 0 to
        // 100, the blink alternates 0 and 1, and the note index runs 0 to 10.
        small.update (false, round % 2 == 0, round % 101, (float) (round % 2), round % 11);
        small.createComponentSnapshot (small.getLocalBounds());

        DisplayLabelBig big;
        big.setBounds (0, 0, 300, 90);
        // The phase steps by 7 through 0 to 1023, so many different chorus frames are painted.
        big.update (false, (float) (round * 7 % 1024));
        big.createComponentSnapshot (big.getLocalBounds());
    }
}
