#include "EditorWindowTestSupport.h"

#include <thread>
#include <vector>

namespace
{
// In the same order as the buttons array below; the steps expect getDelayMode to return the active
// index plus one: 1 stereo, 2 ping-pong, 3 tri-pan.
constexpr const char* modeIds[] = { "mode_Stereo", "mode_Pingpong", "mode_Tripan" };
} // namespace

TEST_F (EditorWindowTest, TheThreeModeButtonsActAsARadioGroupThatLocksTheActiveButton)
{
    struct ModeStep
    {
        int clicked;
        int expectedMode;
    };

    // Stereo is on when the editor opens. A click on the active button changes nothing.
    constexpr ModeStep steps[] = { { 1, 2 }, { 1, 2 }, { 2, 3 }, { 0, 1 }, { 0, 1 }, { 2, 3 }, { 1, 2 } };

    // Opens at the defaults, with stereo active.
    openEditor();
    ModeButton* const buttons[] = { editor->modeStereoButton.get(), editor->modePingpongButton.get(), editor->modeTripanButton.get() };

    for (const auto& step : steps)
    {
        SCOPED_TRACE ("a click on " + juce::String (modeIds[step.clicked]));
        click (*buttons[step.clicked]->button);

        EXPECT_EQ (editor->getDelayMode(), step.expectedMode);

        for (int i = 0; i < 3; ++i)
        {
            const auto isActive = i == step.clicked;
            EXPECT_EQ (parameter (modeIds[i]), isActive ? 1.0f : 0.0f) << modeIds[i];
            EXPECT_EQ (buttons[i]->button->getToggleState(), isActive) << modeIds[i];
            // The active button is disabled, which is why the steps that click the already active
            // button again leave the mode unchanged.
            EXPECT_EQ (buttons[i]->button->isEnabled(), ! isActive) << modeIds[i];
        }
    }

    // The editor's modeChangeDepth counter must be back at zero after every click has been
    // handled.
    EXPECT_EQ (editor->modeChangeDepth, 0);
}

TEST_F (EditorWindowTest, AHostSelectingAModeSwitchesTheOtherModesOffAndLocksItsButton)
{
    for (bool fromAnotherThread : { false, true })
    {
        SCOPED_TRACE (fromAnotherThread ? "from another thread" : "on the message thread");
        restart();
        openEditor();

        if (fromAnotherThread)
            std::thread ([this] { setRawParameter (*processor, "mode_Pingpong", 1.0f); }).join();
        else
            setRawParameter (*processor, "mode_Pingpong", 1.0f);

        // Delivers the notifications queued by the host change, wherever it was made, before the
        // buttons are read.
        pumpMessages();

        EXPECT_EQ (parameter ("mode_Stereo"), 0.0f);
        EXPECT_EQ (parameter ("mode_Pingpong"), 1.0f);
        EXPECT_EQ (parameter ("mode_Tripan"), 0.0f);
        EXPECT_FALSE (editor->modePingpongButton->button->isEnabled());
        EXPECT_TRUE (editor->modeStereoButton->button->isEnabled());
        // Ping-pong is mode 2, and only its button is locked while stereo's is enabled again.
        EXPECT_EQ (editor->getDelayMode(), 2);
    }
}

TEST_F (EditorWindowTest, SelectingTriPanCopiesLineOnesSyncAndTimesToLineTwo)
{
    const Setting settings[] = { { "delay_Sync1", 1 }, { "delay_TimeFree1", 30 }, { "delay_TimeSync1", 3 },
                                 { "delay_TimeFree2", 70 }, { "delay_TimeSync2", 8 }, { "delay_Repeat2", 20 } };

    for (const auto& setting : settings)
        setParameter (setting.id, setting.value);

    openEditor();
    click (*editor->modeTripanButton->button);

    EXPECT_EQ (parameter ("delay_Sync2"), 1.0f);
    EXPECT_EQ (parameter ("delay_TimeFree2"), 30.0f);
    EXPECT_EQ (parameter ("delay_TimeSync2"), 3.0f);
    EXPECT_EQ (parameter ("delay_Repeat2"), 20.0f) << "only the times and the sync are copied";
    EXPECT_TRUE (line (2).timeSyncKnob->isVisible());
}

TEST_F (EditorWindowTest, ASyncToggleSwitchesItsTimeKnobsAndFollowsTheOtherLineWhenTimesAreLinked)
{
    struct SyncCase
    {
        const char* description;
        std::vector<Setting> settings;
        int clickedLine;
        bool otherLineFollows;
    };

    // Tri-pan couples the sync even without the time link, while stereo and ping-pong do not, and
    // neither do the repeat, pan and mix links.
    const SyncCase cases[] = {
        { "time link on, line 1 clicked", { { "link_Time", 1 } }, 1, true },
        { "time link on, line 2 clicked", { { "link_Time", 1 } }, 2, true },
        { "tri-pan without the time link", { { "mode_Stereo", 0 }, { "mode_Tripan", 1 } }, 1, true },
        { "times unlinked in stereo mode", {}, 1, false },
        { "times unlinked in ping-pong mode", { { "mode_Stereo", 0 }, { "mode_Pingpong", 1 } }, 2, false },
        { "other links do not couple the sync", { { "link_Repeat", 1 }, { "link_Pan", 1 }, { "link_Mix", 1 } }, 2, false },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.description);
        restart();

        for (const auto& setting : testCase.settings)
            setParameter (setting.id, setting.value);

        openEditor();
        const auto otherLine = testCase.clickedLine == 1 ? 2 : 1;

        // The first click turns the clicked line's sync on and the second turns it off again.
        for (bool synced : { true, false })
        {
            click (*line (testCase.clickedLine).syncButton->button);

            // The other line follows only when times are coupled, and only in the synced state if
            // it started unsynced.
            const auto otherSynced = testCase.otherLineFollows && synced;
            EXPECT_EQ (parameter ("delay_Sync" + juce::String (testCase.clickedLine)), synced ? 1.0f : 0.0f);
            EXPECT_EQ (parameter ("delay_Sync" + juce::String (otherLine)), otherSynced ? 1.0f : 0.0f);
            EXPECT_EQ (line (testCase.clickedLine).timeSyncKnob->isVisible(), synced);
            EXPECT_EQ (line (testCase.clickedLine).timeFreeKnob->isVisible(), ! synced);
            EXPECT_EQ (line (otherLine).timeSyncKnob->isVisible(), otherSynced);
            EXPECT_EQ (line (otherLine).timeFreeKnob->isVisible(), ! otherSynced);
        }
    }
}

TEST_F (EditorWindowTest, AHostChangeOfOneLinesSyncAlsoSwitchesTheOtherLineWhenTimesAreLinked)
{
    setParameter ("link_Time", 1.0f);
    openEditor();

    std::thread ([this] { setRawParameter (*processor, "delay_Sync2", 1.0f); }).join();
    pumpMessages();

    EXPECT_EQ (parameter ("delay_Sync1"), 1.0f);
    EXPECT_TRUE (line (1).timeSyncKnob->isVisible());
    EXPECT_TRUE (line (2).timeSyncKnob->isVisible());
}
