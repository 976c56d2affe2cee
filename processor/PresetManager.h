#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace quendal
{
/** The preset library of one processor and the two snapshots of the A/B compare: it
    keeps the index of the factory, artist and user preset folders in step with the disk
    and with "files.xml", selects, loads, saves and deletes presets, and asks the maker
    whether a newer version exists. It runs on the message thread only.
*/
class PresetManager
{
public:
    PresetManager (juce::AudioProcessor* ownerProcessor,
                   juce::File productDataFolder,
                   juce::File userPresets,
                   juce::AudioProcessorValueTreeState* state,
                   juce::String productTitle,
                   juce::String lowerCaseProductCode);

    juce::File getCategoryFolder (int folderKind);
    juce::ValueTree getCategoryTree (int category) const;
    int getCategoryOf (const juce::ValueTree& node) const;
    juce::File getPresetPath (const juce::ValueTree& node);
    juce::ValueTree findDefaultPreset() const;

    void loadIndex();
    void rebuildIndex();
    void saveIndex();
    juce::ValueTree scanAllCategories();
    juce::ValueTree scanFolder (juce::File folder);

    void selectPreset (juce::ValueTree node);
    void selectDefaultPreset();
    juce::ValueTree findPresetByPath (juce::ValueTree tree, const juce::String& path) const;
    int getCurrentCategory() const;
    void copyStateToBothSlots();

    void setPresetName (const juce::String& name);
    void saveCurrentPreset();
    void loadPresetFile (const juce::String& path);
    void deleteCurrentPreset();

    bool checkForUpdate() const;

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
    struct FolderScan;
    juce::ValueTree scanFolderTree (const juce::File& folder, int depth, FolderScan& scan);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
} // namespace quendal
