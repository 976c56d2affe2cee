#include "presets/PresetLibraryTest.h"

#include <atomic>
#include <map>
#include <thread>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
constexpr int presetLoads = 3000;

void pumpMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

/** The "path" and the input gain that a state blob holds. */
std::pair<juce::String, int> pathAndGainOf (const juce::MemoryBlock& blob)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());

    if (xml == nullptr)
        return { "no state", -1 };

    for (const auto* parameter : xml->getChildWithTagNameIterator ("PARAM"))
        if (parameter->getStringAttribute ("id") == "gain_Input")
            return { xml->getStringAttribute ("path"), parameter->getIntAttribute ("value") };

    return { xml->getStringAttribute ("path"), -1 };
}
} // namespace

using PresetConcurrency = PresetLibraryTest;

TEST_F (PresetConcurrency, PresetLoadsOnTheMessageThreadAndHostStateCallsOnAnotherStayInOrder)
{
    const auto lead = writePreset (userFolder().getChildFile ("Lead.preset"), 61);
    const auto pad = writePreset (userFolder().getChildFile ("Pad.preset"), 62);
    const juce::String sessionPath ("/host/session.preset");

    const auto processor = makeProcessor();
    auto& manager = *processor->presetManager;

    juce::MemoryBlock session;
    {
        const auto source = makeProcessor();
        source->valueTreeState.getParameter ("gain_Input")->setValueNotifyingHost (0.7f);
        source->valueTreeState.state.setProperty ("path", sessionPath, nullptr);
        source->getStateInformation (session);
    }

    // Every state there is names the file that its values came from.
    const std::map<juce::String, int> gainOfPath {
        { lead.getFullPathName(), 61 },
        { pad.getFullPathName(), 62 },
        { sessionPath, 70 },
    };

    std::atomic<bool> loading { true };
    std::atomic<int> mismatchedCopies { 0 };
    std::atomic<int> hostCalls { 0 };

    std::thread host ([&]
    {
        juce::MemoryBlock copy;

        while (loading.load() || hostCalls.load() == 0)
        {
            processor->setStateInformation (session.getData(), (int) session.getSize());

            copy.reset();
            processor->getStateInformation (copy);
            const auto [path, gain] = pathAndGainOf (copy);

            if (const auto known = gainOfPath.find (path); known == gainOfPath.end() || known->second != gain)
                ++mismatchedCopies;

            ++hostCalls;
        }
    });

    for (int load = 0; load < presetLoads; ++load)
        manager.loadPresetFile ((load % 2 == 0 ? lead : pad).getFullPathName());

    loading = false;
    host.join();
    pumpMessages();

    EXPECT_EQ (mismatchedCopies.load(), 0) << "of " << hostCalls.load() << " states that the host saved, these named another file than their values came from";

    juce::MemoryBlock last;
    processor->getStateInformation (last);
    const auto [path, gain] = pathAndGainOf (last);
    EXPECT_EQ (gainOfPath.count (path), 1u) << path;
    EXPECT_EQ (gain, gainOfPath.count (path) == 1 ? gainOfPath.at (path) : -2);
    EXPECT_EQ (manager.getRestoredPath(), path) << "the menu bar is told the path of the state in place";
}
