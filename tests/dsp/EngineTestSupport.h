#pragma once

#include "processor/PluginAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace engine_test
{
/** The temporary folder that stands in for both application-data folders. */
inline const juce::File& temporaryAppDataFolder()
{
    static const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                   .getChildFile ("vorq-engine-tests-" + juce::String (juce::Time::getHighResolutionTicks()));
    return folder;
}

/** Points the preset folders of every processor made by the tests at a temporary folder,
    so that no test touches the user's real application-data folders.
*/
inline void useTemporaryAppDataFolders()
{
    static const auto once = []
    {
        const auto& folder = temporaryAppDataFolder();
        folder.createDirectory();
        setenv ("VORQ_COMMON_APPDATA", folder.getChildFile ("common").getFullPathName().toRawUTF8(), 1);
        setenv ("VORQ_USER_APPDATA", folder.getChildFile ("user").getFullPathName().toRawUTF8(), 1);
        return std::atexit ([] { temporaryAppDataFolder().deleteRecursively(); });
    }();

    juce::ignoreUnused (once);
}

/** A processor whose engine the tests drive directly or through processBlock. */
struct EngineRig
{
    EngineRig()
    {
        useTemporaryAppDataFolders();
        processor = std::make_unique<PluginAudioProcessor>();
    }

    ChorusDelayEngine& engine() { return *processor->engine; }

    void set (const char* parameterID, float value)
    {
        auto* parameter = processor->valueTreeState.getParameter (parameterID);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    void set (std::initializer_list<std::pair<const char*, float>> values)
    {
        for (const auto& [parameterID, value] : values)
            set (parameterID, value);
    }

    void prepare (double sampleRate, int blockSize)
    {
        engine().prepare ({ sampleRate, (juce::uint32) blockSize, 2 });
    }

    std::unique_ptr<PluginAudioProcessor> processor;
};

/** Every parameter that shapes the sound at a setting where nothing but what a test
    switches on is heard: chorus and both delay lines muted, series routing, Stereo mode.
*/
inline void muteEverything (EngineRig& rig)
{
    rig.set ({ { "chorus_Mute", 1.0f }, { "delay_Mute1", 1.0f }, { "delay_Mute2", 1.0f },
               { "chorus_SerPar", 0.0f }, { "chorus_PrePost", 0.0f },
               { "mode_Stereo", 1.0f }, { "mode_Pingpong", 0.0f }, { "mode_Tripan", 0.0f } });
}

/** Runs the engine over `input` (one vector per channel) in blocks of blockSize and
    returns what came out.
*/
inline std::vector<std::vector<float>> processInBlocks (ChorusDelayEngine& engine,
                                                        const std::vector<std::vector<float>>& input,
                                                        int blockSize)
{
    auto output = input;
    const auto numChannels = (int) input.size();
    const auto numSamples = (int) input.front().size();
    juce::AudioBuffer<float> block (numChannels, blockSize);

    for (int start = 0; start + blockSize <= numSamples; start += blockSize)
    {
        for (int channel = 0; channel < numChannels; ++channel)
            block.copyFrom (channel, 0, input[(size_t) channel].data() + start, blockSize);

        engine.process (block);

        for (int channel = 0; channel < numChannels; ++channel)
            std::copy (block.getReadPointer (channel), block.getReadPointer (channel) + blockSize,
                        output[(size_t) channel].begin() + start);
    }

    return output;
}

inline std::vector<std::vector<float>> noise (int numChannels, int numSamples, juce::int64 seed)
{
    juce::Random random (seed);
    std::vector<std::vector<float>> signal ((size_t) numChannels, std::vector<float> ((size_t) numSamples));

    for (auto& channel : signal)
        for (auto& sample : channel)
            sample = random.nextFloat() * 2.0f - 1.0f;

    return signal;
}

/** A host play head that reports the tempo a test chooses. */
struct TempoPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo position;
        position.setBpm (tempo);
        return position;
    }

    double tempo = 120.0;
};
} // namespace engine_test
