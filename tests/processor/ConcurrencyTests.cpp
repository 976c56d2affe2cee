#include "ProcessorTestSupport.h"

#include "presets/PresetManager.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
juce::MemoryBlock stateWith (PluginAudioProcessor& processor, const juce::String& path, float inputGain)
{
    setRawParameter (processor, "gain_Input", inputGain);
    processor.valueTreeState.state.setProperty ("path", path, nullptr);

    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

/** Runs the audio thread, an automation thread and a thread of host restores against one
    processor while its editor is open and the message thread handles what they post.
*/
TEST_F (ProcessorTest, AudioAutomationAndRestoresOnOtherThreadsWhileTheEditorIsOpenStayClean)
{
    processor->prepareToPlay (48000.0, 256);

    const juce::MemoryBlock states[] = {
        stateWith (*processor, "/presets/Slow.preset", 10.0f),
        stateWith (*processor, "/presets/A much longer name for a preset that is somewhere else.preset", 90.0f),
        stateWith (*processor, {}, 50.0f),
    };

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    std::atomic<bool> running { true };
    std::atomic<bool> outputStayedFinite { true };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (1);

        while (running.load())
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int sample = 0; sample < buffer.getNumSamples(); ++sample)
                    buffer.setSample (channel, sample, random.nextFloat() * 2.0f - 1.0f);

            processor->processBlock (buffer, midi);

            for (int channel = 0; channel < 2; ++channel)
                for (int sample = 0; sample < buffer.getNumSamples(); ++sample)
                    if (! std::isfinite (buffer.getSample (channel, sample)))
                        outputStayedFinite = false;
        }
    });

    std::thread automation ([&]
    {
        juce::Random random (2);

        while (running.load())
        {
            for (const auto* id : { "gain_Input", "gain_Output", "delay_Mix1", "chorus_Rate" })
                processor->valueTreeState.getParameter (id)->setValueNotifyingHost (random.nextFloat());

            std::this_thread::yield();
        }
    });

    std::thread restores ([&]
    {
        for (int round = 0; running.load(); ++round)
        {
            const auto& blob = states[(size_t) round % std::size (states)];
            processor->setStateInformation (blob.getData(), (int) blob.getSize());
            std::this_thread::yield();
        }
    });

    const auto end = juce::Time::getMillisecondCounter() + 3000;

    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            std::this_thread::yield();

    running = false;
    audio.join();
    automation.join();
    restores.join();

    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }

    editor.reset();
    EXPECT_TRUE (outputStayedFinite.load()) << "the output stays finite";
}
} // namespace
