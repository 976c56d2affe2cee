/*
 * Checks that each widget class binds its inner slider or button to its parameter in the
 * processor's value-tree state. Each table row pairs a parameter with a factory that builds the
 * widget, so every test runs the same checks over all four slider widgets or both button widgets.
 * The tests cover the control's name, range, step, default and value text taken from the
 * parameter. Processor changes made on the message thread reach the control at once, while changes
 * from another thread wait until messages are pumped. Moving or clicking the control sets the
 * parameter.
 */
#include "WidgetTestSupport.h"

#include "editor/KnobSliderBig.h"
#include "editor/KnobSliderSmall.h"
#include "editor/ModeButton.h"
#include "editor/ToggleButton.h"
#include "editor/ToggleSlider.h"
#include "editor/VerticalSlider.h"

#include <gtest/gtest.h>

using namespace WidgetTestSupport;

namespace
{
// Owns the widget and keeps a pointer to its inner slider, which is only valid while the widget is
// alive.
struct BoundSlider
{
    std::unique_ptr<juce::Component> widget;
    juce::Slider* slider;
};

// Each slider widget type has a constructor taking the state and the parameter ID, and a slider
// member; one instantiation per type gives the function pointer that SliderCase stores.
template <typename Widget>
BoundSlider makeSliderWidget (juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    auto widget = std::make_unique<Widget> (&state, id);
    auto* slider = widget->slider.get();
    return { std::move (widget), slider };
}

// minimum, maximum and defaultValue are what the inner slider must report; automatedValue is set
// in parameter units, and automatedText is what the slider must show for it.
struct SliderCase
{
    const char* parameterId;
    BoundSlider (*make) (juce::AudioProcessorValueTreeState&, const juce::String&);
    double minimum;
    double maximum;
    double defaultValue;
    float automatedValue;
    const char* automatedText;
};

const SliderCase sliderCases[] = {
    { "gain_Input",    makeSliderWidget<KnobSliderBig>,     0.0, 100.0, 50.0, 73.0f,  "73" },
    { "delay_Pan1",    makeSliderWidget<KnobSliderSmall>, -50.0,  50.0,  0.0, -50.0f, "-50" },
    { "chorus_Tone",   makeSliderWidget<VerticalSlider>,  -50.0,  50.0,  0.0, 50.0f,  "50" },
    { "chorus_SerPar", makeSliderWidget<ToggleSlider>,      0.0,   1.0,  0.0, 1.0f,   "On" },
};

// Counts are raised by the callbacks that countCallbacks installs, so the test can tell how many
// times each fired.
struct CallbackCounts
{
    int valueChanges = 0;
    int dragStarts = 0;
    int dragEnds = 0;
};

// Replaces any value-change and drag callbacks the slider already had; the lambdas hold counts by
// reference.
void countCallbacks (juce::Slider& slider, CallbackCounts& counts)
{
    slider.onValueChange = [&counts] { ++counts.valueChanges; };
    slider.onDragStart = [&counts] { ++counts.dragStarts; };
    slider.onDragEnd = [&counts] { ++counts.dragEnds; };
}

struct BoundButton
{
    std::unique_ptr<juce::Component> widget;
    juce::Button* button;
};

BoundButton makeToggleButton (juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    auto widget = std::make_unique<ToggleButton> (1, &state, id);
    auto* button = widget->button.get();
    return { std::move (widget), button };
}

BoundButton makeModeButton (juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    auto widget = std::make_unique<ModeButton> (&state, id);
    auto* button = widget->button.get();
    return { std::move (widget), button };
}

struct ButtonCase
{
    const char* parameterId;
    BoundButton (*make) (juce::AudioProcessorValueTreeState&, const juce::String&);
};

const ButtonCase buttonCases[] = {
    { "chorus_Sync", makeToggleButton },
    { "mode_Link",   makeModeButton },
};

/** Records the button's callbacks in order, keeping any state callback the widget has
    installed itself. */
void logCallbacks (juce::Button& button, juce::StringArray& log)
{
    // onClick is overwritten outright; onStateChange captures a copy of the widget's own callback
    // before replacing it, so the widget's behaviour still runs after the entry is logged.
    button.onClick = [&log] { log.add ("click"); };
    button.onStateChange = [&log, widgetsOwn = button.onStateChange]
    {
        log.add ("state");

        if (widgetsOwn != nullptr)
            widgetsOwn();
    };
}
} // namespace

// Every parameter's name is its ID plus "_name", and every slider steps by 1; the double-click
// return value must equal the parameter's default.
TEST (SliderWidgetBinding, TheInnerSliderTakesItsNameRangeStepDefaultAndValueTextFromTheParameter)
{
    StateProcessor processor;

    for (const auto& c : sliderCases)
    {
        SCOPED_TRACE (c.parameterId);
        auto bound = c.make (processor.valueTreeState, c.parameterId);
        auto& slider = *bound.slider;

        EXPECT_EQ (slider.getName(), juce::String (c.parameterId) + "_name");
        EXPECT_EQ (slider.getMinimum(), c.minimum);
        EXPECT_EQ (slider.getMaximum(), c.maximum);
        EXPECT_EQ (slider.getInterval(), 1.0);
        EXPECT_EQ (slider.getValue(), c.defaultValue);
        EXPECT_TRUE (slider.isDoubleClickReturnEnabled());
        EXPECT_EQ (slider.getDoubleClickReturnValue(), c.defaultValue);

        // setRaw on the message thread updates the slider before it returns, so the value and text
        // are checked without pumping messages.
        processor.setRaw (c.parameterId, c.automatedValue);
        EXPECT_EQ (slider.getValue(), (double) c.automatedValue);
        EXPECT_EQ (slider.getTextFromValue (slider.getValue()), c.automatedText);
    }
}

// Exactly one onValueChange fires per change. The change from another thread has no effect until
// pumpMessages runs it on the message thread, and neither path looks like a drag.
TEST (SliderWidgetBinding, AutomationOnAnyThreadRunsOnValueChangeOnceOnTheMessageThreadAndNoDragCallback)
{
    StateProcessor processor;

    for (const auto& c : sliderCases)
    {
        SCOPED_TRACE (c.parameterId);
        auto bound = c.make (processor.valueTreeState, c.parameterId);
        CallbackCounts counts;
        countCallbacks (*bound.slider, counts);

        processor.setRaw (c.parameterId, c.automatedValue);
        EXPECT_EQ (counts.valueChanges, 1);

        processor.setRawFromAnotherThread (c.parameterId, (float) c.defaultValue);
        EXPECT_EQ (counts.valueChanges, 1) << "the change must wait for the message thread";
        pumpMessages();
        EXPECT_EQ (counts.valueChanges, 2);
        EXPECT_EQ (bound.slider->getValue(), c.defaultValue);

        EXPECT_EQ (counts.dragStarts, 0);
        EXPECT_EQ (counts.dragEnds, 0);
    }
}

TEST (SliderWidgetBinding, MovingTheSliderSetsTheParameter)
{
    StateProcessor processor;

    for (const auto& c : sliderCases)
    {
        SCOPED_TRACE (c.parameterId);
        auto bound = c.make (processor.valueTreeState, c.parameterId);

        // A synchronous setValue pushes the slider's maximum into the parameter before the check.
        bound.slider->setValue (c.maximum, juce::sendNotificationSync);
        EXPECT_EQ (processor.raw (c.parameterId), (float) c.maximum);
    }
}

// The widget must report the parameter change as a click followed by a state change, once each,
// whichever thread made the change.
TEST (ButtonWidgetBinding, AutomationOnAnyThreadRunsOnClickThenOnStateChangeOnce)
{
    StateProcessor processor;

    for (const auto& c : buttonCases)
    {
        SCOPED_TRACE (c.parameterId);
        auto bound = c.make (processor.valueTreeState, c.parameterId);
        auto& button = *bound.button;

        EXPECT_EQ (button.getName(), juce::String (c.parameterId) + "_name");
        EXPECT_EQ (button.getButtonText(), juce::String());
        EXPECT_FALSE (button.getToggleState());

        juce::StringArray log;
        logCallbacks (button, log);

        processor.setRaw (c.parameterId, 1.0f);
        EXPECT_TRUE (button.getToggleState());
        EXPECT_EQ (log.joinIntoString (","), "click,state");

        log.clear();
        processor.setRawFromAnotherThread (c.parameterId, 0.0f);
        EXPECT_TRUE (log.isEmpty()) << "the change must wait for the message thread";
        pumpMessages();
        EXPECT_FALSE (button.getToggleState());
        EXPECT_EQ (log.joinIntoString (","), "click,state");
    }
}

TEST (ButtonWidgetBinding, AClickTogglesTheParameter)
{
    StateProcessor processor;

    for (const auto& c : buttonCases)
    {
        SCOPED_TRACE (c.parameterId);
        auto bound = c.make (processor.valueTreeState, c.parameterId);

        // The click only reaches the parameter once messages are pumped; a second click returns it
        // from 1 to 0.
        bound.button->triggerClick();
        pumpMessages();
        EXPECT_EQ (processor.raw (c.parameterId), 1.0f);

        bound.button->triggerClick();
        pumpMessages();
        EXPECT_EQ (processor.raw (c.parameterId), 0.0f);
    }
}
