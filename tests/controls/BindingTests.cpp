/*
 * Checks the binding between each control widget and its parameter in a StateProcessor's value
 * tree state. Table rows pair a parameter ID with a factory that returns the widget together with
 * its inner slider or button, and the same test bodies run over every row. The tests cover several
 * things: the range, default and text each control takes from its parameter; automation set on the
 * message thread, which shows at once, and from another thread, which shows only after
 * pumpMessages; clicks and value changes that write back to the parameter; and mouse input that is
 * faked by calling the slider's own handlers.
 */
#include "WidgetTestSupport.h"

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
// Owns the widget through its base type so one table can hold different widget classes; slider
// points into that widget and is valid only while widget lives.
struct BoundSlider
{
    std::unique_ptr<juce::Component> widget;
    juce::Slider* slider;
};

// One instantiation per widget class gives every row the same function-pointer type. The slider
// pointer is taken before the move, and moving the unique_ptr leaves the widget where it is.
template <typename Widget>
BoundSlider makeSliderWidget (juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    auto widget = std::make_unique<Widget> (&state, id);
    auto* slider = widget->slider.get();
    return { std::move (widget), slider };
}

// automatedValue is in the parameter's own units; automatedText is what the slider should show for
// it.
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

// Each widget class appears once. Each automated value differs from its default (73 against 50,
// -50 against 0, 50 against 0, 1 against 0), so setting it is always a real change.
const SliderCase sliderCases[] = {
    { "gain_Input",    makeSliderWidget<KnobSliderBig>,     0.0, 100.0, 50.0, 73.0f,  "73" },
    { "delay_Pan1",    makeSliderWidget<KnobSliderSmall>, -50.0,  50.0,  0.0, -50.0f, "-50" },
    { "chorus_Tone",   makeSliderWidget<VerticalSlider>,  -50.0,  50.0,  0.0, 50.0f,  "50" },
    { "chorus_SerPar", makeSliderWidget<ToggleSlider>,      0.0,   1.0,  0.0, 1.0f,   "On" },
};

struct CallbackCounts
{
    int valueChanges = 0;
    int dragStarts = 0;
    int dragEnds = 0;
};

// Replaces any callbacks already set; counts must stay alive for as long as the slider can fire
// them.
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

// Adapts the differing constructors to the single factory shape that ButtonCase stores.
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
    button.onClick = [&log] { log.add ("click"); };
    // The init-capture copies the widget's own callback before this assignment overwrites it.
    button.onStateChange = [&log, widgetsOwn = button.onStateChange]
    {
        log.add ("state");

        // Calling an empty std::function would throw, so a widget without its own callback is
        // skipped.
        if (widgetsOwn != nullptr)
            widgetsOwn();
    };
}
} // namespace

// The expected name is the ID plus "_name".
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

        // Set on the message thread, the new value must show with no message pump.
        processor.setRaw (c.parameterId, c.automatedValue);
        EXPECT_EQ (slider.getValue(), (double) c.automatedValue);
        EXPECT_EQ (slider.getTextFromValue (slider.getValue()), c.automatedText);
    }
}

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

        // Going back to the default makes a second real change, so the count must reach exactly 2
        // once the queued update is delivered.
        processor.setRawFromAnotherThread (c.parameterId, (float) c.defaultValue);
        EXPECT_EQ (counts.valueChanges, 1) << "the change must wait for the message thread";
        pumpMessages();
        EXPECT_EQ (counts.valueChanges, 2);
        EXPECT_EQ (bound.slider->getValue(), c.defaultValue);

        // Automation must never look like a user gesture.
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

        // A synchronous notification writes the parameter before the check, so no pump is needed.
        bound.slider->setValue (c.maximum, juce::sendNotificationSync);
        EXPECT_EQ (processor.raw (c.parameterId), (float) c.maximum);
    }
}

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

        // Both callbacks must run synchronously, click before state.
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

        // JUCE's triggerClick delivers the click asynchronously, so the queue is pumped before the
        // parameter is read; two clicks go 0 to 1 and back to 0.
        bound.button->triggerClick();
        pumpMessages();
        EXPECT_EQ (processor.raw (c.parameterId), 1.0f);

        bound.button->triggerClick();
        pumpMessages();
        EXPECT_EQ (processor.raw (c.parameterId), 0.0f);
    }
}

namespace
{
// Builds a left-button event whose target is also its originator. The event time equals the
// mouse-down time, the click count is 1, and it counts as a drag only when the position has moved
// from the press point.
juce::MouseEvent mouseAt (juce::Component& target, juce::Point<float> position, juce::Point<float> downPosition)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &target, &target, now, downPosition, now, 1, position != downPosition };
}

/** Presses at one point, drags to the other and releases there. */
void drag (juce::Slider& slider, juce::Point<float> from, juce::Point<float> to)
{
    // The slider's handlers are called directly, so no window is needed. Passing the same point
    // for both ends makes a press and release without movement.
    slider.mouseDown (mouseAt (slider, from, from));
    slider.mouseDrag (mouseAt (slider, to, from));
    slider.mouseUp (mouseAt (slider, to, from));
}
} // namespace

TEST (SliderWidgetInput, DraggingUpRaisesTheParameterDownLowersItAndEachDragRunsTheDragCallbacksOnce)
{
    StateProcessor processor;
    KnobSliderBig bigKnob (&processor.valueTreeState, "delay_Filter");
    KnobSliderSmall mutedKnob (&processor.valueTreeState, "delay_TimeFree2");
    VerticalSlider fader (&processor.valueTreeState, "chorus_Depth");
    bigKnob.setBounds (0, 0, 92, 110);
    mutedKnob.setBounds (0, 0, 72, 100);
    // The muted knob must still answer to dragging.
    mutedKnob.setMuted (true);
    fader.setBounds (0, 0, 90, 200);

    struct Case
    {
        const char* id;
        juce::Slider& slider;
        juce::Point<float> centre;
    };

    Case cases[] = {
        { "delay_Filter", *bigKnob.slider, { 46.0f, 69.0f } },
        { "delay_TimeFree2", *mutedKnob.slider, { 36.0f, 60.0f } },
        { "chorus_Depth", *fader.slider, { 45.0f, 119.0f } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        // Starting at 50 leaves room both ways; delay_Filter starts at its default of 100, where a
        // raise could not show.
        processor.setRaw (c.id, 50.0f);
        CallbackCounts counts;
        countCallbacks (c.slider, counts);

        // Thirty pixels up must raise the value; the next drag, thirty pixels down, must lower it
        // below the raised value. The drag counts add up over the two drags, 1 and then 2.
        drag (c.slider, c.centre, c.centre.translated (0.0f, -30.0f));
        EXPECT_GT (processor.raw (c.id), 50.0f);
        EXPECT_EQ (counts.dragStarts, 1);
        EXPECT_EQ (counts.dragEnds, 1);

        const auto raised = processor.raw (c.id);
        drag (c.slider, c.centre, c.centre.translated (0.0f, 30.0f));
        EXPECT_LT (processor.raw (c.id), raised);
        EXPECT_EQ (counts.dragStarts, 2);
        EXPECT_EQ (counts.dragEnds, 2);
    }
}

TEST (SliderWidgetInput, DoubleClickingReturnsTheParameterToItsDefault)
{
    StateProcessor processor;
    KnobSliderSmall knob (&processor.valueTreeState, "delay_TimeSync2");
    knob.setBounds (0, 0, 72, 100);

    // delay_TimeSync2 runs from 0 to 10 with default 5, so 9 must go back to 5.
    processor.setRaw ("delay_TimeSync2", 9.0f);
    knob.slider->mouseDoubleClick (mouseAt (*knob.slider, { 36.0f, 60.0f }, { 36.0f, 60.0f }));
    EXPECT_EQ (processor.raw ("delay_TimeSync2"), 5.0f);
}

TEST (SliderWidgetInput, AClickOnTheSwitchTrackMovesTheLeverToTheNearerEnd)
{
    StateProcessor processor;
    ToggleSlider toggle (&processor.valueTreeState, "chorus_PrePost");
    toggle.setBounds (0, 0, 60, 24);

    struct Case
    {
        float x;
        float expected;
    };

    // The track runs from 12 to 48.
    constexpr Case cases[] = { { 40.0f, 1.0f }, { 31.0f, 1.0f }, { 29.0f, 0.0f }, { 2.0f, 0.0f }, { 58.0f, 1.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.x);
        const juce::Point<float> point (c.x, 12.0f);
        drag (*toggle.slider, point, point);
        EXPECT_EQ (processor.raw ("chorus_PrePost"), c.expected);
        // The slider must agree with the parameter after each click.
        EXPECT_EQ (toggle.slider->getValue(), (double) c.expected);
    }
}
