/*
 * Checks that the editor's delay and chorus panels follow their parameters. Each test sets
 * parameters before openEditor to check the state a panel is built with. It then changes the state
 * by a click or by setParameter to check that the panel follows. Value text counts as hidden when
 * its text colour has zero alpha.
 */
#include "EditorWindowTestSupport.h"

namespace
{
// Only zero alpha counts as hidden; any other alpha, however faint, counts as shown.
bool valueTextHidden (const juce::Slider& slider)
{
    return slider.findColour (juce::Slider::textBoxTextColourId).getAlpha() == 0;
}
} // namespace

TEST_F (EditorWindowTest, EachDelayPanelShowsTheTimeKnobOfItsLinesSyncStateWhenOpened)
{
    // Each pass syncs exactly one line, so both arrangements are covered. restart gives each pass
    // a fresh processor, so the previous pass's sync does not carry over.
    for (int syncedLine = 1; syncedLine <= 2; ++syncedLine)
    {
        SCOPED_TRACE ("line " + juce::String (syncedLine) + " synced");
        restart();
        setParameter ("delay_Sync" + juce::String (syncedLine), 1.0f);
        // The sync is set before the editor exists, so this checks the panel's initial state
        // rather than a reaction to a change.
        openEditor();

        for (int lineNumber = 1; lineNumber <= 2; ++lineNumber)
        {
            const auto synced = lineNumber == syncedLine;
            EXPECT_EQ (line (lineNumber).timeSyncKnob->isVisible(), synced) << "line " << lineNumber;
            EXPECT_EQ (line (lineNumber).timeFreeKnob->isVisible(), ! synced) << "line " << lineNumber;
        }
    }
}

TEST_F (EditorWindowTest, AMutedLineHidesTheValueTextOfAllFiveKnobsUntilItIsUnmuted)
{
    setParameter ("delay_Mute1", 1.0f);
    openEditor();

    // Both time knobs are listed, so the text of whichever one is not visible must follow the mute
    // as well.
    for (auto kind : { PluginAudioProcessorEditor::timeFree, PluginAudioProcessorEditor::repeat, PluginAudioProcessorEditor::pan,
                       PluginAudioProcessorEditor::mix, PluginAudioProcessorEditor::timeSync })
    {
        EXPECT_TRUE (valueTextHidden (knob (1, kind))) << parameterIdOf (kind, 1);
        EXPECT_FALSE (valueTextHidden (knob (2, kind))) << parameterIdOf (kind, 2);
    }

    // A click must both clear the parameter and bring the text back, for the shown and the hidden
    // time knob alike.
    click (*line (1).muteButton->button);

    EXPECT_EQ (parameter ("delay_Mute1"), 0.0f);

    for (auto kind : { PluginAudioProcessorEditor::timeFree, PluginAudioProcessorEditor::timeSync })
        EXPECT_FALSE (valueTextHidden (knob (1, kind))) << parameterIdOf (kind, 1) << ", shown or not";

    // Muting again through the parameter alone, with no click, must hide the text too.
    setParameter ("delay_Mute1", 1.0f);
    EXPECT_TRUE (valueTextHidden (knob (1, PluginAudioProcessorEditor::mix))) << "a host mute hides the text too";
}

TEST_F (EditorWindowTest, ALinePanelBindsOnlyToTheParametersOfItsOwnLine)
{
    openEditor();

    for (int lineNumber = 1; lineNumber <= 2; ++lineNumber)
    {
        const auto suffix = juce::String (lineNumber);
        const auto& panel = line (lineNumber);

        // Each name is the parameter id with the line number and "_name" appended, so a panel
        // wired to the other line's ids fails here.
        EXPECT_EQ (panel.timeFreeKnob->slider->getName(), "delay_TimeFree" + suffix + "_name");
        EXPECT_EQ (panel.repeatKnob->slider->getName(), "delay_Repeat" + suffix + "_name");
        EXPECT_EQ (panel.panKnob->slider->getName(), "delay_Pan" + suffix + "_name");
        EXPECT_EQ (panel.mixKnob->slider->getName(), "delay_Mix" + suffix + "_name");
        EXPECT_EQ (panel.timeSyncKnob->slider->getName(), "delay_TimeSync" + suffix + "_name");
        EXPECT_EQ (panel.syncButton->button->getName(), "delay_Sync" + suffix + "_name");
        EXPECT_EQ (panel.muteButton->button->getName(), "delay_Mute" + suffix + "_name");
    }

    setParameter ("delay_Pan2", -33.0f);
    EXPECT_EQ (line (2).panKnob->slider->getValue(), -33.0);
    EXPECT_EQ (line (1).panKnob->slider->getValue(), 0.0);
}

TEST_F (EditorWindowTest, TheChorusRateFaderIsDisabledWhileTheChorusFollowsTheTempo)
{
    setParameter ("chorus_Sync", 1.0f);
    openEditor();
    auto& panel = *editor->chorusEditor;

    EXPECT_FALSE (panel.rateFader->isEnabled());
    // Depth stays enabled, so the sync disables only the rate fader, not the whole panel.
    EXPECT_TRUE (panel.depthFader->isEnabled());

    click (*panel.syncButton->button);
    EXPECT_EQ (parameter ("chorus_Sync"), 0.0f);
    EXPECT_TRUE (panel.rateFader->isEnabled());

    // Syncing again through the parameter, without a click, must disable the rate fader again.
    setParameter ("chorus_Sync", 1.0f);
    EXPECT_FALSE (panel.rateFader->isEnabled());
}

TEST_F (EditorWindowTest, AMutedChorusHidesTheFourFadersValueTextButNotTheSwitches)
{
    setParameter ("chorus_Mute", 1.0f);
    openEditor();
    auto& panel = *editor->chorusEditor;

    for (auto* fader : { panel.rateFader.get(), panel.depthFader.get(), panel.toneFader.get(), panel.mixFader.get() })
        EXPECT_TRUE (valueTextHidden (*fader->slider)) << fader->slider->getName();

    // serParSwitch and prePostSwitch are sliders as well, but a mute must leave their text
    // visible.
    for (auto* routingSwitch : { panel.serParSwitch.get(), panel.prePostSwitch.get() })
        EXPECT_FALSE (valueTextHidden (*routingSwitch->slider)) << routingSwitch->slider->getName();

    click (*panel.muteButton->button);

    for (auto* fader : { panel.rateFader.get(), panel.depthFader.get(), panel.toneFader.get(), panel.mixFader.get() })
        EXPECT_FALSE (valueTextHidden (*fader->slider)) << fader->slider->getName();
}
