#include "ProcessorTestSupport.h"
#include "ProgramAllocations.h"

#include "presets/PresetManager.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <future>
#include <iostream>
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

/** A host builds an instance on a thread of its own while the plug-in's message thread
    runs its timers. The building is slowed down, so that the timer of the parameters'
    state, which starts before its parameters are added, comes due while they are: it
    must not run then (a JUCE assertion says so when it does).
*/
TEST (ProcessorConstruction, AnInstanceBuiltOnAHostsThreadWhileTheMessageThreadRunsComesOutWholeAndLetsItGoOn)
{
    const TemporaryAppData appData;
    std::unique_ptr<PluginAudioProcessor> processor;
    std::atomic<bool> built { false };

    std::thread host ([&]
    {
        const ScopedSlowAllocations slowly (std::chrono::microseconds (1000));
        processor = std::make_unique<PluginAudioProcessor>();
        built = true;
    });

    while (! built.load())
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            std::this_thread::yield();

    host.join();

    for (auto* parameter : processor->getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter&> (*parameter).paramID;
        EXPECT_TRUE (processor->valueTreeState.state.getChildWithProperty ("id", id).isValid()) << id << " is missing from the state";
    }

    std::atomic<bool> delivered { false };
    juce::MessageManager::callAsync ([&delivered] { delivered = true; });

    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }

    EXPECT_TRUE (delivered.load()) << "the message thread is still held";
}

/** A host, or a watchdog, may wait on its message thread for the thread that builds an
    instance, without handling messages meanwhile: the building goes on without holding
    the message thread rather than waiting for it for ever.
*/
TEST (ProcessorConstruction, AnInstanceBuiltWhileTheMessageThreadWaitsForItIsBuiltWhole)
{
    const TemporaryAppData appData;
    std::unique_ptr<PluginAudioProcessor> processor;
    std::promise<void> built;
    auto future = built.get_future();

    std::thread host ([&]
    {
        processor = std::make_unique<PluginAudioProcessor>();
        built.set_value();
    });

    if (future.wait_for (std::chrono::minutes (2)) != std::future_status::ready)
    {
        std::cerr << "building an instance while the message thread waits for it did not finish: the host hangs" << std::endl;
        std::abort();
    }

    host.join();
    EXPECT_EQ (processor->valueTreeState.state.getNumChildren(), processor->getParameters().size());
}

} // namespace
