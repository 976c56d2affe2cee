/*
 * Stress tests for the editor's lifetime. The first test opens and closes the editor many times
 * while an audio thread keeps processing blocks, and checks that the chorus display and the first
 * delay readout follow the running engine. The second builds and destroys editors with changes
 * still queued, ready for AddressSanitizer. The third checks that a reopened editor rebuilds its
 * state from the parameters alone. AudioThread fills and processes noise blocks until it is
 * destroyed, and waitForBlocks spins until the engine has moved on by a given number of blocks.
 */
#include "EditorWindowTestSupport.h"

#include <atomic>
#include <set>
#include <thread>

namespace
{
/** Runs the processor's audio callback on its own thread, as a host does while the
    editor opens and closes. */
class AudioThread
{
public:
    // The processor is prepared before the thread starts, so the first processBlock already runs
    // on a prepared processor.
    explicit AudioThread (PluginAudioProcessor& processorToRun)
        : processor (processorToRun)
    {
        processor.prepareToPlay (sampleRate, blockSize);
        thread = std::thread ([this] { run(); });
    }

    // The thread is stopped and joined before releaseResources, so resources are never released
    // while a block is still being processed.
    ~AudioThread()
    {
        running = false;
        thread.join();
        processor.releaseResources();
    }

    int blocksProcessed() const { return blocks.load(); }

private:
    // Each block gets fresh noise between -0.5 and 0.5 on both channels, drawn from a fixed seed.
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (1);

        while (running)
        {
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (channel, i, random.nextFloat() - 0.5f);

            processor.processBlock (buffer, midi);
            // This counter is read from the test thread through blocksProcessed, which is why it
            // is atomic.
            ++blocks;
        }
    }

    static constexpr double sampleRate = 44100.0;
    static constexpr int blockSize = 256;

    PluginAudioProcessor& processor;
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread thread;
};

// The target is counted from the current total, so this waits for count new blocks. There is no
// timeout, so it spins for ever if the audio thread stops.
void waitForBlocks (const AudioThread& audio, int count)
{
    const auto target = audio.blocksProcessed() + count;

    while (audio.blocksProcessed() < target)
        std::this_thread::yield();
}
} // namespace

TEST_F (EditorWindowTest, TheEditorOpensAndClosesWhileAudioRunsAndShowsTheEnginesDisplayValues)
{
    setParameter ("delay_TimeFree1", 0.0f);
    setParameter ("link_Repeat", 1.0f);
    AudioThread audio (*processor);
    std::set<int> framesSeen;
    std::set<bool> blinksSeen;

    for (int round = 0; round < 20; ++round)
    {
        openEditor();

        for (int ticksRun = 0; ticksRun < 5; ++ticksRun)
        {
            // Waiting for three blocks between ticks lets the LFO phase and the period counter
            // move, so successive ticks can show different frames and blink states.
            waitForBlocks (audio, 3);
            tick();
            pumpMessages();

            // The current frame image is matched against all 85 frames to find out which one is
            // shown.
            for (int frame = 0; frame < 85; ++frame)
                if (editor->chorusEditor->display.frameImage == chorusFrame (frame))
                    framesSeen.insert (frame);

            blinksSeen.insert (editor->delayEditor1->display.repeatComponentRight.isVisible());
        }

        // The drag alternates between 70 and 30, so each round really changes the repeat knob
        // while audio runs.
        UserDrag (knob (1, PluginAudioProcessorEditor::repeat)).to (round % 2 == 0 ? 70 : 30);
        // Painting the whole editor exercises the drawing code while the audio thread is writing
        // to the engine.
        editor->createComponentSnapshot (editor->getLocalBounds());
        closeEditor();
    }

    EXPECT_GT (audio.blocksProcessed(), 0);
    EXPECT_GT (framesSeen.size(), 1u) << "the chorus display follows the running LFO";
    EXPECT_EQ (blinksSeen.size(), 2u) << "the first readout blinks with line 1's delay periods";
}

// Each of the 60 rounds destroys the editor with editor.reset while asynchronous work is still
// queued. The final pumpMessages delivers that work after every editor is gone.
TEST_F (EditorWindowTest, EditorsBuiltAndDestroyedWithChangesPendingLeaveNothingDangling)
{
    // AddressSanitizer fails this test on any use of a destroyed control or editor.
    setParameter ("link_Pan", 1.0f);
    setParameter ("link_Time", 1.0f);

    for (int round = 0; round < 60; ++round)
    {
        openEditor();

        // A linked drag moves the other line asynchronously; the changes below leave the
        // knob's own notification and the attachments' updates from another thread queued.
        UserDrag (knob (1, PluginAudioProcessorEditor::pan)).to (round % 2 == 0 ? 10.0 : -10.0);
        // The asynchronous notification is still queued when the editor is destroyed at the end of
        // the round.
        knob (1, PluginAudioProcessorEditor::pan).setValue (round % 2 == 0 ? 20.0 : -20.0, juce::sendNotificationAsync);
        // Changing the parameter from another thread queues the attachment updates instead of
        // running them at once.
        std::thread ([this, round] { setRawParameter (*processor, "delay_Sync1", (float) (round % 2)); }).join();
        tick();

        if (round % 10 == 0)
            editor->createComponentSnapshot (editor->getLocalBounds());

        editor.reset();
    }

    pumpMessages();
}

TEST_F (EditorWindowTest, AReopenedEditorShowsTheParametersWithNoDragOrCopyCarriedOver)
{
    openEditor();
    click (*editor->linkPanButton->button);
    click (*editor->modePingpongButton->button);
    click (*line (2).syncButton->button);
    // These changes are made in the first editor and must survive only as parameter values.
    UserDrag (knob (1, PluginAudioProcessorEditor::timeFree)).to (20);
    closeEditor();

    openEditor();

    EXPECT_TRUE (editor->linkPanButton->button->getToggleState());
    EXPECT_FALSE (editor->linkTimeButton->button->getToggleState());
    EXPECT_TRUE (editor->modePingpongButton->button->getToggleState());
    EXPECT_FALSE (editor->modeStereoButton->button->getToggleState());
    EXPECT_TRUE (line (2).timeSyncKnob->isVisible());
    EXPECT_FALSE (line (1).timeSyncKnob->isVisible());
    EXPECT_EQ (knob (1, PluginAudioProcessorEditor::timeFree).getValue(), 20.0);

    // No link kind may carry a drag line or a pending copy into the new editor.
    for (int kind = 0; kind < PluginAudioProcessorEditor::linkKindCount; ++kind)
    {
        EXPECT_EQ (editor->dragLine[(size_t) kind], 0);
        EXPECT_EQ (editor->pendingCopy[(size_t) kind], 0);
    }

    setParameter ("link_Time", 1.0f);
    tick();
    pumpMessages();
    EXPECT_EQ (parameter ("delay_TimeFree2"), 50.0f) << "a release made in the closed editor is not copied";
}
