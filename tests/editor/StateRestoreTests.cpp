/*
 * Checks that replacing the processor's state keeps every parameter exactly as saved and the time
 * knobs matching the restored syncs. The state can be replaced by a host restore on either thread,
 * a preset file load or a switch to compare slot B. stateWith builds a blob on one fresh
 * processor, then a second fresh processor receives it through replaceState. Messages are pumped
 * and ticks run, so any coupling between linked parameters has acted before the check. The saved
 * states pair links or tri-pan with differing per-line values, where a copy from one line to the
 * other would show as a mismatch.
 */
#include "EditorWindowTestSupport.h"
#include "presets/PresetManager.h"

#include <thread>
#include <vector>

namespace
{
using Kind = PluginAudioProcessorEditor::LinkKind;
using quendal::MenuComponent;

// current is applied to the receiving processor before the restore; saved goes into the blob. Any
// parameter not listed keeps its default.
struct SavedState
{
    const char* description;
    std::vector<Setting> current;
    std::vector<Setting> saved;
};

// Every delay value is stored and delivered before the links and modes, so a coupling
// that acts on delivered values sees line 1's restored values first.
const std::vector<SavedState> savedStates {
    { "link-all on with line 2 different from line 1",
      {},
      { { "mode_Link", 1 }, { "delay_TimeFree1", 30 }, { "delay_TimeFree2", 80 }, { "delay_Repeat2", 10 },
        { "delay_Pan1", 20 }, { "delay_Pan2", 5 }, { "delay_Sync1", 1 }, { "link_Repeat", 0 } } },
    { "tri-pan with different times and syncs",
      {},
      { { "mode_Stereo", 0 }, { "mode_Tripan", 1 }, { "delay_Sync1", 1 }, { "delay_TimeFree1", 10 },
        { "delay_TimeFree2", 90 }, { "delay_TimeSync1", 1 }, { "delay_TimeSync2", 9 } } },
    { "the time link on with line 1 synced and line 2 free",
      { { "link_Time", 1 } },
      { { "link_Time", 1 }, { "delay_Sync1", 1 }, { "delay_Sync2", 0 } } },
    { "the repeat link on with different repeats",
      {},
      { { "link_Repeat", 1 }, { "delay_Repeat1", 20 }, { "delay_Repeat2", 70 } } },
};

// Each way a state can reach the processor; replaceState performs one and then pumps messages.
enum class Replacement
{
    hostRestoreFromAnotherThread,
    hostRestoreOnTheMessageThread,
    presetLoad,
    compareSlotSwitch
};

const char* describe (Replacement replacement)
{
    switch (replacement)
    {
        case Replacement::hostRestoreFromAnotherThread:  return "a host restore from another thread";
        case Replacement::hostRestoreOnTheMessageThread: return "a host restore on the message thread";
        case Replacement::presetLoad:                    return "a preset load";
        case Replacement::compareSlotSwitch:             return "a switch to the other compare slot";
    }

    // Reached only for a value outside the enumerators, since every case returns.
    return "";
}

class StateRestoreTest : public EditorWindowTest
{
protected:
    /** The state blob of a new processor with the given settings; the processor stays. */
    juce::MemoryBlock stateWith (const std::vector<Setting>& settings)
    {
        // A fresh processor means every parameter not in settings is at its default in the blob.
        restart();

        for (const auto& setting : settings)
            setParameter (setting.id, setting.value);

        juce::MemoryBlock blob;
        processor->getStateInformation (blob);
        return blob;
    }

    void replaceState (Replacement replacement, const juce::MemoryBlock& blob)
    {
        switch (replacement)
        {
            case Replacement::hostRestoreFromAnotherThread:
                // Capturing blob by reference holds because join waits for the thread. The message
                // thread is blocked meanwhile, so the editor can only see the effects in the
                // pumpMessages below.
                std::thread ([this, &blob] { processor->setStateInformation (blob.getData(), (int) blob.getSize()); }).join();
                break;

            case Replacement::hostRestoreOnTheMessageThread:
                processor->setStateInformation (blob.getData(), (int) blob.getSize());
                break;

            case Replacement::presetLoad:
            {
                // The file holds exactly the bytes getStateInformation wrote, so loadPresetFile
                // reads the same blob.
                const auto file = appData.root.getChildFile ("Restored.preset");
                ASSERT_TRUE (file.replaceWithData (blob.getData(), blob.getSize()));
                processor->presetManager->loadPresetFile (file.getFullPathName());
                break;
            }

            case Replacement::compareSlotSwitch:
                // The blob is put into slot B and the slot B button clicked. abSlot must then be
                // 1, or the test stops instead of checking a state that was never loaded.
                processor->presetManager->slotB = blob;
                click (*editor->menuBar->buttons[(size_t) MenuComponent::slotBButton]);
                ASSERT_EQ (processor->presetManager->abSlot, 1);
                break;
        }

        // Delivers whatever the replacement queued for the message thread before the caller checks
        // anything.
        pumpMessages();
    }

    // A pump after each tick means work a tick posts to the message thread is done before the next
    // tick.
    void runTicks (int count)
    {
        for (int ticksRun = 0; ticksRun < count; ++ticksRun)
        {
            tick();
            pumpMessages();
        }
    }

    void expectParametersAsIn (const juce::MemoryBlock& blob)
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
        ASSERT_NE (xml, nullptr);
        // The child count must equal the parameter count, so a blob missing a parameter fails here
        // rather than skipping it in the loop below.
        ASSERT_EQ (xml->getNumChildElements(), processor->getParameters().size()) << "the blob holds every parameter";

        for (const auto* saved : xml->getChildWithTagNameIterator ("PARAM"))
        {
            const auto id = saved->getStringAttribute ("id");
            EXPECT_EQ (parameter (id), (float) saved->getDoubleAttribute ("value")) << id << " is not as it was saved";
        }
    }

    void expectTimeKnobsShowTheSyncs()
    {
        for (int lineNumber = 1; lineNumber <= 2; ++lineNumber)
        {
            // Any nonzero sync value counts as synced.
            const auto synced = parameter ("delay_Sync" + juce::String (lineNumber)) != 0.0f;
            EXPECT_EQ (line (lineNumber).timeSyncKnob->isVisible(), synced) << "line " << lineNumber;
            EXPECT_EQ (line (lineNumber).timeFreeKnob->isVisible(), ! synced) << "line " << lineNumber;
        }
    }
};
} // namespace

TEST_F (StateRestoreTest, ARestoredStateStaysAsSavedFromAnyThreadWithTheEditorOpenOrOpenedAfterwards)
{
    for (const auto& state : savedStates)
    {
        for (auto replacement : { Replacement::hostRestoreFromAnotherThread, Replacement::hostRestoreOnTheMessageThread })
        {
            // Every saved state is restored four ways: on each of two threads, with the editor
            // open before the restore or opened after it.
            for (bool editorOpen : { true, false })
            {
                SCOPED_TRACE (juce::String (state.description) + ", " + describe (replacement)
                              + (editorOpen ? ", editor open" : ", editor opened afterwards"));
                const auto blob = stateWith (state.saved);
                // The receiver is a second fresh processor, so only the restore, not state left
                // from making the blob, can produce the values.
                restart();

                for (const auto& setting : state.current)
                    setParameter (setting.id, setting.value);

                if (editorOpen)
                    openEditor();

                replaceState (replacement, blob);

                if (! editorOpen)
                    openEditor();

                pumpMessages();
                // Three ticks give a coupling that acts on ticks the chance to overwrite restored
                // values before the check.
                runTicks (3);

                expectParametersAsIn (blob);
                expectTimeKnobsShowTheSyncs();
            }
        }
    }
}

TEST_F (StateRestoreTest, ATimeCopyLeftPendingBeforeAStateReplacementNeverOverwritesARestoredTime)
{
    // Both entries link the two lines' times in the saved state, one through link_Time and one
    // through tri-pan.
    const SavedState linkings[] = {
        { "times linked by the time link", {}, { { "link_Time", 1 } } },
        { "times linked by tri-pan", {}, { { "mode_Stereo", 0 }, { "mode_Tripan", 1 } } },
    };

    for (const auto& linking : linkings)
    {
        for (auto replacement : { Replacement::hostRestoreFromAnotherThread, Replacement::hostRestoreOnTheMessageThread,
                                  Replacement::presetLoad, Replacement::compareSlotSwitch })
        {
            SCOPED_TRACE (juce::String (linking.description) + ", " + describe (replacement));
            auto saved = linking.saved;
            saved.insert (saved.end(), { { "delay_TimeFree1", 20 }, { "delay_TimeFree2", 80 },
                                         { "delay_TimeSync1", 2 }, { "delay_TimeSync2", 9 } });
            const auto blob = stateWith (saved);
            restart();
            openEditor();

            // The times are unlinked here, so the drags change only their own parameters, as
            // delay_TimeFree2 still being 50 confirms. A copy left pending would run in the ticks
            // after the restore links the times, overwriting the blob's 20/80 and 2/9.
            UserDrag (knob (1, Kind::timeFree)).to (40);
            UserDrag (knob (2, Kind::timeSync)).to (7);
            runTicks (1);
            ASSERT_EQ (parameter ("delay_TimeFree2"), 50.0f) << "nothing is copied while the times are unlinked";

            replaceState (replacement, blob);
            runTicks (3);

            expectParametersAsIn (blob);
        }
    }
}
