#pragma once

#include "VorqResources.h"
#include "editor/PluginAudioProcessorEditor.h"
#include "processor/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

inline void pumpMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

/** A parameter's raw value, for tables of test cases. */
struct Setting
{
    const char* id;
    float value;
};

/** The chorus display's picture for a frame number, as the image cache holds it. */
inline juce::Image chorusFrame (int frame)
{
    const auto name = juce::String::formatted ("chorus_display_%02d_gif", frame);
    int size = 0;
    const auto* data = VorqResources::getNamedResource (name.toRawUTF8(), size);
    return juce::ImageCache::getFromMemory (data, size);
}

/** Drives a knob's slider with the mouse as a user does: press, vertical drags to the
    given values, release. Drag starts and ends reach the editor as from a real drag.
*/
class UserDrag
{
public:
    explicit UserDrag (juce::Slider& sliderToDrag)
        : slider (sliderToDrag),
          start (slider.getLocalBounds().getCentre().toFloat()),
          valueAtPress (slider.getValue())
    {
        slider.mouseDown (eventAt (start));
    }

    ~UserDrag()
    {
        if (! released)
            release();
    }

    /** Moves the mouse to where the slider takes the given value, then lets the
        asynchronous notifications of the other line arrive. */
    void to (double value)
    {
        moveTo (value);
        pumpMessages();
    }

    /** Moves the mouse to where the slider takes the given value and leaves the
        asynchronous notifications queued, as when several mouse events are handled
        in one pass. */
    void moveTo (double value)
    {
        const auto proportion = slider.valueToProportionOfLength (value) - slider.valueToProportionOfLength (valueAtPress);
        const auto pixelsUp = (float) (proportion * dragExtentPixels);
        slider.mouseDrag (eventAt (start.translated (0.0f, -pixelsUp)));
    }

    void release()
    {
        released = true;
        slider.mouseUp (eventAt (start));
        pumpMessages();
    }

private:
    // JUCE's default drag sensitivity: a drag over this many pixels spans the whole range.
    static constexpr double dragExtentPixels = 250.0;

    juce::MouseEvent eventAt (juce::Point<float> position) const
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), position,
                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY, &slider, &slider, now, start, now, 1, position != start };
    }

    juce::Slider& slider;
    const juce::Point<float> start;
    const double valueAtPress;
    bool released = false;
};

/** A processor over temporary preset folders, with its editor opened on demand. The
    update check of the menu bar goes to a closed loopback port, so it fails at once.
*/
class EditorWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv ("VORQ_UPDATE_URL", "http://127.0.0.1:9/", 1);
        processor = std::make_unique<PluginAudioProcessor>();
    }

    void TearDown() override
    {
        editor.reset();
        pumpMessages();
    }

    /** Opens the editor with its timer and its menu bar's stopped: the tests run the
        editor's ticks themselves, and no tick of either comes from the message loop
        between their steps.
    */
    void openEditor()
    {
        editor = std::make_unique<PluginAudioProcessorEditor> (*processor, &processor->valueTreeState);
        editor->stopTimer();
        editor->menuBar->stopTimer();
    }

    /** One tick of the editor's display timer, run by the test. */
    void tick()
    {
        EXPECT_FALSE (editor->isTimerRunning()) << "the editor's own timer runs and may tick at any pumpMessages(): open it with openEditor()";
        editor->timerCallback();
    }

    void closeEditor()
    {
        editor.reset();
        pumpMessages();
    }

    /** Starts a table case afresh: no editor, a new processor at its defaults. */
    void restart()
    {
        closeEditor();
        processor = std::make_unique<PluginAudioProcessor>();
    }

    static juce::String parameterIdOf (PluginAudioProcessorEditor::LinkKind kind, int lineNumber)
    {
        constexpr const char* prefixes[] = { "delay_TimeFree", "delay_Repeat", "delay_Pan", "delay_Mix", "delay_TimeSync" };
        return prefixes[kind] + juce::String (lineNumber);
    }

    void setParameter (const juce::String& id, float rawValue)
    {
        setRawParameter (*processor, id, rawValue);
        pumpMessages();
    }

    float parameter (const juce::String& id)
    {
        return rawParameter (*processor, id);
    }

    DelayEditor& line (int number)
    {
        return number == 1 ? *editor->delayEditor1 : *editor->delayEditor2;
    }

    juce::Slider& knob (int lineNumber, PluginAudioProcessorEditor::LinkKind kind)
    {
        auto& panel = line (lineNumber);
        KnobSliderSmall* const knobs[] = { panel.timeFreeKnob.get(), panel.repeatKnob.get(), panel.panKnob.get(),
                                           panel.mixKnob.get(), panel.timeSyncKnob.get() };
        return *knobs[kind]->slider;
    }

    /** A user click on a button: queued as a click message, as from the mouse. */
    static void click (juce::Button& button)
    {
        button.triggerClick();
        pumpMessages();
    }

    TemporaryAppData appData;
    std::unique_ptr<PluginAudioProcessor> processor;
    std::unique_ptr<PluginAudioProcessorEditor> editor;
};
