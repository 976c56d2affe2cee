/*
 * Checks how the editor couples the two delay lines' knobs of one kind while a knob is dragged. It
 * covers which link parameters and delay modes couple them, how the other line follows by the same
 * change (or the mirrored change for pan, held at the ends of the range), and what is copied once
 * a time knob's drag is released. Each case starts with restart, sets parameters before openEditor
 * so the editor opens on them, then drives a UserDrag and reads both the other line's knob and its
 * parameter. Display-timer ticks happen only where a test calls tick.
 */
#include "EditorWindowTestSupport.h"

#include <thread>
#include <vector>

namespace
{
using Kind = PluginAudioProcessorEditor::LinkKind;

// One mouse position of a drag: the dragged knob's target value and the value the same knob of the
// other line must show afterwards.
struct DragStep
{
    double draggedTo;
    double otherLineExpected;
};

// settings are raw parameter values applied in order before the editor opens. All steps belong to
// one press, so each step's change counts from the previous step.
struct LinkedDragCase
{
    const char* description;
    std::vector<Setting> settings;
    Kind kind;
    int draggedLine;
    std::vector<DragStep> steps;
};

const std::vector<LinkedDragCase> linkedDragCases {
    { "a repeat that hits the top of its range shrinks the offset between the lines",
      { { "link_Repeat", 1 }, { "delay_Repeat1", 40 }, { "delay_Repeat2", 90 } },
      Kind::repeat, 1, { { 60, 100 }, { 40, 80 } } },
    { "line 1's pan moves line 2's the other way",
      { { "link_Pan", 1 } },
      Kind::pan, 1, { { 20, -20 } } },
    { "line 2's pan moves line 1's the other way",
      { { "link_Pan", 1 }, { "delay_Pan1", 10 }, { "delay_Pan2", -10 } },
      Kind::pan, 2, { { -30, 30 }, { -10, 10 } } },
    { "a mirrored pan stops at the end of its range",
      { { "link_Pan", 1 }, { "delay_Pan1", 40 }, { "delay_Pan2", -20 } },
      Kind::pan, 2, { { -40, 50 } } },
    { "line 2's mix moves line 1's by the same amount",
      { { "link_Mix", 1 }, { "delay_Mix1", 20 }, { "delay_Mix2", 50 } },
      Kind::mix, 2, { { 60, 30 }, { 0, 0 } } },
    { "the free time follows by the same amount while it is dragged",
      { { "link_Time", 1 }, { "delay_TimeFree1", 30 }, { "delay_TimeFree2", 70 } },
      Kind::timeFree, 1, { { 40, 80 }, { 35, 75 } } },
    { "tri-pan links the free times with the time link off",
      { { "mode_Stereo", 0 }, { "mode_Tripan", 1 }, { "delay_TimeFree1", 30 }, { "delay_TimeFree2", 70 } },
      Kind::timeFree, 1, { { 40, 80 } } },
    { "with all three modes off the mode counts as tri-pan and links the times",
      { { "mode_Stereo", 0 }, { "delay_TimeSync1", 2 }, { "delay_TimeSync2", 4 } },
      Kind::timeSync, 2, { { 5, 3 } } },
    { "the synced time stops at the knob's own maximum",
      { { "link_Time", 1 }, { "delay_TimeSync1", 8 }, { "delay_TimeSync2", 9 } },
      Kind::timeSync, 1, { { 10, 10 } } },
    { "ping-pong does not link the times",
      { { "mode_Stereo", 0 }, { "mode_Pingpong", 1 }, { "delay_TimeFree1", 30 }, { "delay_TimeFree2", 70 } },
      Kind::timeFree, 1, { { 40, 70 } } },
    { "an unlinked repeat leaves the other line alone",
      { { "delay_Repeat1", 40 }, { "delay_Repeat2", 90 } },
      Kind::repeat, 1, { { 60, 90 } } },
    { "a link toggle couples only its own kind",
      { { "link_Repeat", 1 }, { "link_Mix", 1 }, { "link_Time", 1 } },
      Kind::pan, 1, { { 25, 0 } } },
};
} // namespace

TEST_F (EditorWindowTest, DraggingALinkedKnobMovesTheSameKnobOfTheOtherLine)
{
    for (const auto& testCase : linkedDragCases)
    {
        SCOPED_TRACE (testCase.description);
        // A fresh processor at its defaults keeps one case's settings from reaching the next.
        restart();

        for (const auto& setting : testCase.settings)
            setParameter (setting.id, setting.value);

        openEditor();
        const auto other = testCase.draggedLine == 1 ? 2 : 1;
        // The press happens once per case; every step below moves that same press.
        UserDrag drag (knob (testCase.draggedLine, testCase.kind));

        for (const auto& step : testCase.steps)
        {
            drag.to (step.draggedTo);
            // The dragged knob must land exactly on the target, which relies on UserDrag's pixel
            // arithmetic matching the slider's drag sensitivity.
            EXPECT_EQ (knob (testCase.draggedLine, testCase.kind).getValue(), step.draggedTo);
            EXPECT_EQ (knob (other, testCase.kind).getValue(), step.otherLineExpected) << "after a drag to " << step.draggedTo;
            // The parameter is checked as well as the knob, so the coupling has to reach the
            // processor.
            EXPECT_EQ (parameter (parameterIdOf (testCase.kind, other)), (float) step.otherLineExpected);
        }

        // Released before the next case restarts, so the press never outlives its editor.
        drag.release();
    }
}

TEST_F (EditorWindowTest, AutomatedValuesAreNeverPassedToTheOtherLineButLaterDragsStartFromThem)
{
    struct AutomationCase
    {
        Kind kind;
        float automated;
        double draggedTo;
        double otherLineExpected;
    };

    // Both lines start at their defaults (50, pans at 0, synced times at 5).
    constexpr AutomationCase cases[] = {
        { Kind::timeFree, 70, 80, 60 },
        { Kind::repeat, 20, 30, 60 },
        { Kind::pan, 10, 20, -10 },
        { Kind::mix, 90, 80, 40 },
        { Kind::timeSync, 7, 8, 6 },
    };

    // The same cases run with the host change made on the message thread and from a separate
    // thread.
    for (bool fromAnotherThread : { false, true })
    {
        for (const auto& testCase : cases)
        {
            SCOPED_TRACE (parameterIdOf (testCase.kind, 1) + (fromAnotherThread ? " automated from another thread" : " automated on the message thread"));
            restart();

            for (auto* link : { "link_Time", "link_Repeat", "link_Pan", "link_Mix" })
                setParameter (link, 1.0f);

            openEditor();
            const auto other = knob (2, testCase.kind).getValue();
            const auto id = parameterIdOf (testCase.kind, 1);

            // The join makes sure the parameter has been set before the queued notifications are
            // pumped.
            if (fromAnotherThread)
                std::thread ([this, id, &testCase] { setRawParameter (*processor, id, testCase.automated); }).join();
            else
                setRawParameter (*processor, id, testCase.automated);

            // Delivers whatever notifications the parameter change queued, so the knobs reflect it
            // before they are read.
            pumpMessages();
            ASSERT_EQ (knob (1, testCase.kind).getValue(), testCase.automated);
            EXPECT_EQ (knob (2, testCase.kind).getValue(), other);

            // A new press starting at the automated value.
            UserDrag drag (knob (1, testCase.kind));
            drag.to (testCase.draggedTo);
            EXPECT_EQ (knob (2, testCase.kind).getValue(), testCase.otherLineExpected);
        }
    }
}

TEST_F (EditorWindowTest, AtTheFirstTickAfterReleaseBothLinesHoldTheReleasedTime)
{
    for (auto kind : { Kind::timeFree, Kind::timeSync })
    {
        SCOPED_TRACE (parameterIdOf (kind, 1));
        restart();
        setParameter ("link_Time", 1.0f);
        openEditor();

        const auto other = knob (2, kind).getValue();
        UserDrag drag (knob (1, kind));
        drag.to (knob (1, kind).getValue() + 3);
        ASSERT_EQ (knob (2, kind).getValue(), other + 3);

        knob (2, kind).setValue (other, juce::sendNotificationSync);
        tick();
        pumpMessages();
        EXPECT_EQ (knob (2, kind).getValue(), other) << "no copy while the knob is held";

        drag.release();
        tick();
        pumpMessages();
        EXPECT_EQ (knob (2, kind).getValue(), knob (1, kind).getValue());
        EXPECT_EQ (parameter (parameterIdOf (kind, 2)), parameter (parameterIdOf (kind, 1)));

        // A second manual change followed by a tick is left in place, because the earlier tick
        // already consumed the release.
        knob (2, kind).setValue (other, juce::sendNotificationSync);
        tick();
        EXPECT_EQ (knob (2, kind).getValue(), other) << "a copy is made once per release";
    }
}

TEST_F (EditorWindowTest, AReleaseMadeWhileTimesAreUnlinkedIsCopiedOnceTheyAreLinked)
{
    struct LinkingCase
    {
        const char* description;
        Setting linking;
        double bothLinesExpected;
    };

    // Line 1 is released at 2, line 2 last at 9.
    constexpr LinkingCase cases[] = {
        { "linked by the time link", { "link_Time", 1 }, 9 },
        { "linked by switching every mode off, which counts as tri-pan", { "mode_Stereo", 0 }, 9 },
        { "linked by selecting tri-pan, which first copies line 1's times to line 2", { "mode_Tripan", 1 }, 2 },
    };

    for (const auto& testCase : cases)
    {
        for (auto kind : { Kind::timeFree, Kind::timeSync })
        {
            SCOPED_TRACE (juce::String (testCase.description) + ", " + parameterIdOf (kind, 1));
            restart();
            openEditor();

            UserDrag (knob (1, kind)).to (2);
            UserDrag (knob (2, kind)).to (9);
            tick();
            pumpMessages();
            ASSERT_EQ (knob (1, kind).getValue(), 2) << "nothing is copied while the times are unlinked";
            ASSERT_EQ (knob (2, kind).getValue(), 9);

            // The linking parameter is set only after both releases, so any copy seen after the
            // next tick comes from releases made while the times were unlinked.
            setParameter (testCase.linking.id, testCase.linking.value);
            tick();
            pumpMessages();

            for (int lineNumber = 1; lineNumber <= 2; ++lineNumber)
            {
                EXPECT_EQ (knob (lineNumber, kind).getValue(), testCase.bothLinesExpected) << "line " << lineNumber;
                EXPECT_EQ (parameter (parameterIdOf (kind, lineNumber)), (float) testCase.bothLinesExpected) << "line " << lineNumber;
            }
        }
    }
}

TEST_F (EditorWindowTest, LinkAllCopiesLineOneToLineTwoAndSwitchesTheFourLinks)
{
    const Setting lineOne[] = { { "delay_TimeFree1", 30 }, { "delay_Repeat1", 60 }, { "delay_Mix1", 40 },
                                { "delay_Pan1", 10 }, { "delay_TimeSync1", 3 }, { "delay_Sync1", 1 } };

    for (const auto& setting : lineOne)
        setParameter (setting.id, setting.value);

    setParameter ("delay_Repeat2", 5.0f);
    openEditor();
    click (*editor->modeLinkButton->button);

    const Setting lineTwo[] = { { "delay_TimeFree2", 30 }, { "delay_Repeat2", 60 }, { "delay_Mix2", 40 },
                                { "delay_Pan2", -10 }, { "delay_TimeSync2", 3 }, { "delay_Sync2", 1 } };

    EXPECT_EQ (parameter ("mode_Link"), 1.0f);

    for (const auto& expected : lineTwo)
        EXPECT_EQ (parameter (expected.id), expected.value) << expected.id;

    for (auto* link : { "link_Time", "link_Repeat", "link_Pan", "link_Mix" })
        EXPECT_EQ (parameter (link), 1.0f) << link;

    EXPECT_TRUE (line (2).timeSyncKnob->isVisible());
    EXPECT_FALSE (line (2).timeFreeKnob->isVisible());

    // Changed while link-all is on, so the check after switching link-all off shows that switching
    // off restores nothing.
    setParameter ("delay_Repeat2", 15.0f);
    click (*editor->modeLinkButton->button);

    EXPECT_EQ (parameter ("mode_Link"), 0.0f);
    EXPECT_EQ (parameter ("delay_Repeat2"), 15.0f) << "switching link-all off changes no value";

    for (auto* link : { "link_Time", "link_Repeat", "link_Pan", "link_Mix" })
        EXPECT_EQ (parameter (link), 0.0f) << link;
}

TEST_F (EditorWindowTest, MovesHandledBeforeTheOtherLineIsNotifiedAllReachTheOtherLine)
{
    struct TwoMoveCase
    {
        Kind kind;
        std::vector<Setting> settings;
        double firstMove;
        double secondMove;
        double otherLineExpected;
    };

    const TwoMoveCase cases[] = {
        { Kind::timeFree, { { "link_Time", 1 }, { "delay_TimeFree1", 30 }, { "delay_TimeFree2", 60 } }, 34, 39, 69 },
        { Kind::repeat, { { "link_Repeat", 1 }, { "delay_Repeat1", 30 }, { "delay_Repeat2", 60 } }, 34, 39, 69 },
        { Kind::pan, { { "link_Pan", 1 }, { "delay_Pan1", 10 }, { "delay_Pan2", -5 } }, 14, 19, -14 },
        { Kind::mix, { { "link_Mix", 1 }, { "delay_Mix1", 30 }, { "delay_Mix2", 60 } }, 34, 39, 69 },
        { Kind::timeSync, { { "link_Time", 1 }, { "delay_TimeSync1", 3 }, { "delay_TimeSync2", 5 } }, 4, 6, 8 },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (parameterIdOf (testCase.kind, 1));
        restart();

        for (const auto& setting : testCase.settings)
            setParameter (setting.id, setting.value);

        openEditor();
        UserDrag drag (knob (1, testCase.kind));
        drag.moveTo (testCase.firstMove);
        drag.moveTo (testCase.secondMove);
        // Only now are the notifications of both moves delivered.
        pumpMessages();

        ASSERT_EQ (knob (1, testCase.kind).getValue(), testCase.secondMove);
        EXPECT_EQ (knob (2, testCase.kind).getValue(), testCase.otherLineExpected) << "line 2 lost the first move";
        EXPECT_EQ (parameter (parameterIdOf (testCase.kind, 2)), (float) testCase.otherLineExpected);
    }
}
