#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace quendal
{
/** The preset library of one processor and the two snapshots of the A/B compare. */
class PresetManager
{
public:
    PresetManager (juce::AudioProcessor* ownerProcessor,
                   juce::File productDataFolder,
                   juce::File userPresets,
                   juce::AudioProcessorValueTreeState* state,
                   juce::String productTitle,
                   juce::String lowerCaseProductCode);

    void selectDefaultPreset();
    void copyStateToBothSlots();

    juce::String productCode;
    juce::AudioProcessor* owner = nullptr;
    int abSlot = 0;
    juce::MemoryBlock slotA;
    juce::MemoryBlock slotB;
    juce::File dataFolder;
    juce::File userPresetFolder;
    juce::ValueTree index;
    juce::ValueTree currentPreset;
    juce::ValueTree pendingPreset;
    juce::String title;
    juce::Point<int> infoTextPosition;
    juce::String powerParameterId;
    juce::AudioProcessorValueTreeState* valueTreeState = nullptr;
    std::atomic<bool> stateRestored { false };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
} // namespace quendal
