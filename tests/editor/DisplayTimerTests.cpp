/*
 * Checks what each tick of the editor's display timer shows, reading the engine's first LFO phase,
 * its two delay-line period counters and the parameters directly. The chorus display picks one of
 * 85 frame images from the phase and is hidden while the chorus is muted. Each delay readout
 * blinks with the parity of its own line's counter and prints the time from the parameter rather
 * than from its knob. The tests write the engine values directly with no audio running, so each
 * tick sees exactly the values that were set.
 */
#include "EditorWindowTestSupport.h"

#include <thread>

TEST_F (EditorWindowTest, EachTickShowsTheChorusFrameOfTheCurrentLfoPhase)
{
    struct PhaseCase
    {
        float phase;
        int frame;
    };

    // The cases fit the frame being phase × 85 / 1024, rounded down and held at 84. For example,
    // 12.05 gives 1.0002, so frame 1; 12.04 gives 0.9995, so frame 0; and 1024.0 gives 85, which
    // is held at 84.
    constexpr PhaseCase cases[] = { { 0.0f, 0 }, { 12.04f, 0 }, { 12.05f, 1 }, { 512.0f, 42 }, { 1023.9f, 84 }, { 1024.0f, 84 }, { 300.0f, 24 } };

    openEditor();
    auto& display = editor->chorusEditor->display;

    for (const auto& testCase : cases)
    {
        processor->engine->lfos[0].phase.store (testCase.phase);
        tick();

        EXPECT_TRUE (display.frameComponent.isVisible());
        EXPECT_TRUE (display.frameImage == chorusFrame (testCase.frame)) << "phase " << testCase.phase << " should show frame " << testCase.frame;
    }
}

// The mute is set before the editor opens, so the first tick already hides the display, and the
// frame stays at 0 even though the phase points at frame 42.
TEST_F (EditorWindowTest, TheChorusDisplayIsHiddenFromTheFirstTickWhileTheChorusIsMuted)
{
    setParameter ("chorus_Mute", 1.0f);
    processor->engine->lfos[0].phase.store (512.0f);
    openEditor();
    auto& display = editor->chorusEditor->display;

    tick();
    EXPECT_FALSE (display.frameComponent.isVisible());
    EXPECT_TRUE (display.frameImage == chorusFrame (0)) << "a muted display keeps its frame";

    // Clicking the mute button unmutes the chorus, and the next tick both shows the display and
    // moves it to the frame for phase 512.
    click (*editor->chorusEditor->muteButton->button);
    tick();
    EXPECT_TRUE (display.frameComponent.isVisible());
    EXPECT_TRUE (display.frameImage == chorusFrame (42));
}

TEST_F (EditorWindowTest, EachDelayReadoutBlinksWithTheParityOfItsOwnLinesPeriodCounter)
{
    struct CounterCase
    {
        int periodCount1;
        int periodCount2;
    };

    // The first two cases swap the parities of the lines, showing that each readout follows only
    // its own counter. An odd count shows the right component and an even count shows the left.
    constexpr CounterCase cases[] = { { 0, 1 }, { 1, 0 }, { 2, 3 }, { 13, 13 }, { 0, 0 } };

    openEditor();

    for (const auto& testCase : cases)
    {
        processor->engine->periodCount1.store (testCase.periodCount1);
        processor->engine->periodCount2.store (testCase.periodCount2);
        tick();

        const int counts[] = { testCase.periodCount1, testCase.periodCount2 };

        for (int lineNumber = 1; lineNumber <= 2; ++lineNumber)
        {
            const auto odd = counts[lineNumber - 1] % 2 != 0;
            const auto& display = line (lineNumber).display;
            EXPECT_EQ (display.repeatComponentRight.isVisible(), odd) << "line " << lineNumber << ", count " << counts[lineNumber - 1];
            EXPECT_EQ (display.repeatComponentLeft.isVisible(), ! odd) << "line " << lineNumber << ", count " << counts[lineNumber - 1];
        }
    }
}

TEST_F (EditorWindowTest, TheReadoutsShowTheParametersEvenBeforeTheKnobsHaveFollowed)
{
    setParameter ("delay_Sync2", 1.0f);
    openEditor();

    // Host changes from another thread reach the knobs only when messages are dispatched.
    std::thread ([this]
                 {
                     setRawParameter (*processor, "delay_TimeFree1", 25.0f);
                     setRawParameter (*processor, "delay_TimeSync2", 10.0f);
                 }).join();

    // The knob still shows its earlier value because the change made on the other thread has not
    // been dispatched; the readouts below must still show the new parameters.
    ASSERT_EQ (knob (1, PluginAudioProcessorEditor::timeFree).getValue(), 50.0);
    tick();

    EXPECT_EQ (line (1).display.label.getText(), "0500");
    EXPECT_TRUE (line (1).display.msComponent.isVisible());
    EXPECT_EQ (line (2).display.label.getText(), "1-1");
    EXPECT_TRUE (line (2).display.timeComponent.isVisible());
    EXPECT_FALSE (line (2).display.msComponent.isVisible());
}

TEST_F (EditorWindowTest, AMutedLineShowsABlankReadoutFromTheFirstTick)
{
    setParameter ("delay_Mute2", 1.0f);
    openEditor();
    tick();

    EXPECT_EQ (line (2).display.label.getText(), "");
    EXPECT_FALSE (line (2).display.repeatComponentLeft.isVisible());
    EXPECT_FALSE (line (2).display.repeatComponentRight.isVisible());
    EXPECT_EQ (line (1).display.label.getText(), "1000");
}
