#pragma once

#include "presets/UpdateChecker.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace quendal
{
/** The preset library of one processor and the two snapshots of the A/B compare: it
    keeps the index of the factory, artist and user preset folders in step with the disk
    and with "files.xml", selects, loads, saves and deletes presets, and leads to the
    checker, shared by all instances, that asks whether the maker has a newer version. It
    runs on the message thread only; the check runs on the checker's thread.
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

    /** Returns false, leaving the current preset as it was, when the node's file is
        refused.
    */
    bool selectPreset (juce::ValueTree node);
    void selectDefaultPreset();
    juce::ValueTree findPresetByPath (juce::ValueTree tree, const juce::String& path) const;

    /** The preset node that stands for the file at path: the one whose "path" names it
        or, for a preset saved since the last scan, whose place in the index does.
    */
    juce::ValueTree findPresetOfFile (const juce::String& path);

    int getCurrentCategory() const;
    void copyStateToBothSlots();

    void setPresetName (const juce::String& name);

    /** The file that saveCurrentPreset would write now. */
    juce::File getSaveTarget();

    /** False when the file that saveCurrentPreset would write has a path that a state
        cannot hold, so that the library could not list it: such a save is refused
        before anything is written.
    */
    bool canListSaveTarget();

    /** Returns false, leaving the disk, the index, the current preset and the state's
        "path" as they were, when the save is refused or the state could not be written
        whole. After a save the state names the file just written.
    */
    bool saveCurrentPreset();
    /** Returns true when the file's state replaced the processor's. */
    bool loadPresetFile (const juce::String& path);

    /** Only a user preset can be deleted; a folder node never. */
    bool canDeleteCurrentPreset() const;
    void deleteCurrentPreset();

    /** The "path" of the state in place, published by every replacement of the state
        and by every save that names it. A host may replace the state on any thread, so
        the menu bar reads this copy rather than the state tree that such a replacement
        swaps.
    */
    void publishRestoredPath (const juce::String& path);
    juce::String getRestoredPath() const;

    /** The number of paths published so far. */
    juce::uint64 getPublishedPathCount() const;

    /** Makes current the preset that the last published path names, unless that path
        was published before the current preset was last chosen: a choice the user made
        after a replacement is kept. Returns true when the current preset was set.
    */
    bool followRestoredPath();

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
    UpdateChecker& updateChecker;

private:
    juce::CriticalSection restoredPathLock;
    juce::String restoredPath;
    juce::uint64 publishedPathCount = 0;
    juce::uint64 pathsPublishedBeforeLastChoice = 0;

    void makeCurrent (const juce::ValueTree& node);
    juce::ValueTree findSavedPresetOfFile (const juce::ValueTree& tree, const juce::String& path, const juce::String& fileName);

    bool isInUserCategory (const juce::ValueTree& node) const;
    bool isCommitPending() const;
    void commitPendingPreset();

    struct FolderScan;
    juce::ValueTree scanFolderTree (const juce::File& folder, int depth, FolderScan& scan);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
} // namespace quendal
