#include "presets/EntrySwap.h"
#include "presets/FifoBeforeOpen.h"
#include "presets/FileReplacement.h"
#include "presets/PresetLibraryTest.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

/** A library with a factory default and two user presets, the user's "Lead" current. */
class PresetDurability : public PresetLibraryTest
{
protected:
    void SetUp() override
    {
        PresetLibraryTest::SetUp();
        writePreset (factoryFolder().getChildFile ("Brisalto.preset"), 73);
        lead = writePreset (userFolder().getChildFile ("Lead.preset"), 61);
        writePreset (userFolder().getChildFile ("Pad.preset"), 62);
    }

    std::unique_ptr<PluginAudioProcessor> makeProcessorWithLeadCurrent() const
    {
        auto processor = makeProcessor();
        auto& manager = *processor->presetManager;
        const auto leadNode = manager.getCategoryTree (2).getChildWithProperty ("name", "Lead.preset");
        EXPECT_TRUE (manager.selectPreset (leadNode));
        processor->valueTreeState.getParameter ("gain_Input")->setValueNotifyingHost (0.0f);
        return processor;
    }

    /** The ways the library writes a file: each returns whether it reported success. */
    struct Write
    {
        const char* description;
        const char* target;
        std::function<bool (PresetDurability&)> run;
    };

    static std::vector<Write> writes()
    {
        return {
            { "a save over the current preset", "Lead.preset",
              [] (PresetDurability& test)
              {
                  const auto processor = test.makeProcessorWithLeadCurrent();
                  return processor->presetManager->saveCurrentPreset();
              } },
            { "a save as a new preset", "Fresh.preset",
              [] (PresetDurability& test)
              {
                  const auto processor = test.makeProcessorWithLeadCurrent();
                  processor->presetManager->setPresetName ("Fresh");
                  return processor->presetManager->saveCurrentPreset();
              } },
            { "the index, once the library changed", "files.xml",
              [] (PresetDurability& test)
              {
                  writePreset (test.userFolder().getChildFile ("Added.preset"), 63);
                  test.makeProcessor();
                  return test.contentOf (test.indexFile()).contains ("Added.preset");
              } },
        };
    }

    juce::File targetOf (const Write& write) const
    {
        return juce::String (write.target) == "files.xml" ? indexFile() : userFolder().getChildFile (write.target);
    }

    juce::File lead;
};

TEST_F (PresetDurability, EveryFileTheLibraryWritesReachesTheDiskBeforeItsRenameAndItsNameAfter)
{
    for (const auto& write : writes())
    {
        SCOPED_TRACE (write.description);
        const auto target = targetOf (write).getFullPathName().toStdString();
        const DiskSyncs syncs (root);

        EXPECT_TRUE (write.run (*this)) << "the write is reported done";

        int renamesOntoTheTarget = 0;

        for (const auto& rename : syncs.renames())
        {
            if (rename.onto != target)
                continue;

            ++renamesOntoTheTarget;
            EXPECT_TRUE (rename.fileSyncedBefore) << "the new bytes are renamed into place before they reach the disk: a power cut leaves an empty file";
            EXPECT_TRUE (rename.folderSyncedAfter) << "the folder is not synced after the rename: a power cut may bring back the old name";
        }

        EXPECT_EQ (renamesOntoTheTarget, 1);
    }
}

TEST_F (PresetDurability, AWriteWhoseBytesCannotReachTheDiskFailsAndLeavesTheFileAsItWas)
{
    for (const auto& write : writes())
    {
        SCOPED_TRACE (write.description);
        makeProcessor();
        const auto target = targetOf (write);
        const auto folder = target.getParentDirectory();
        const auto entriesBefore = entriesIn (folder);
        const auto contentBefore = target.existsAsFile() ? contentOf (target) : juce::String();

        {
            const DiskSyncs failingSyncs (root, DiskSyncs::Failing::files);

            EXPECT_FALSE (write.run (*this)) << "a write whose bytes did not reach the disk is reported done";
            EXPECT_GT (failingSyncs.failedSyncs(), 0);
        }

        EXPECT_EQ (entriesIn (folder), entriesBefore) << "a temporary file is left, or a new file made";

        if (target.existsAsFile())
        {
            EXPECT_EQ (contentOf (target), contentBefore) << "the file keeps its bytes";
        }
    }
}

TEST_F (PresetDurability, AFolderThatCannotBeSyncedDoesNotUndoAWriteWhoseBytesAreOnTheDisk)
{
    const DiskSyncs failingSyncs (root, DiskSyncs::Failing::folders);

    for (const auto& write : writes())
    {
        SCOPED_TRACE (write.description);
        EXPECT_TRUE (write.run (*this)) << "the new content stands at the name already";
    }

    EXPECT_GT (failingSyncs.failedSyncs(), 0);
    const auto processor = makeProcessor();
    ASSERT_TRUE (processor->presetManager->loadPresetFile (userFolder().getChildFile ("Fresh.preset").getFullPathName()));
    EXPECT_EQ (inputGainOf (*processor), 0.0f);
}

TEST_F (PresetDurability, ATemporaryNameThatAnotherWriterTookIsDrawnAgainAndTheirFileIsLeftAlone)
{
    const auto processor = makeProcessorWithLeadCurrent();
    auto& manager = *processor->presetManager;
    std::vector<std::string> taken;

    {
        const TemporaryNamesTaken otherWriter (userFolder(), 3);
        EXPECT_TRUE (manager.saveCurrentPreset()) << "a save fails because another writer drew the same temporary name";
        taken = otherWriter.takenPaths();
    }

    ASSERT_EQ (taken.size(), 3u);

    for (const auto& path : taken)
    {
        EXPECT_EQ (contentOf (juce::File (juce::String (juce::CharPointer_UTF8 (path.c_str())))), juce::String (TemporaryNamesTaken::otherWritersBytes))
            << "the other writer's file keeps its bytes";
    }

    ASSERT_TRUE (manager.loadPresetFile (lead.getFullPathName()));
    EXPECT_EQ (inputGainOf (*processor), 0.0f);

    const auto savedBytes = contentOf (lead);
    processor->valueTreeState.getParameter ("gain_Input")->setValueNotifyingHost (1.0f);
    std::set<std::string> expectedEntries { "Lead.preset", "Pad.preset" };

    {
        const TemporaryNamesTaken everyName (userFolder(), 1000);
        EXPECT_FALSE (manager.saveCurrentPreset()) << "a folder whose every temporary name is taken is reported saved";

        for (const auto& path : everyName.takenPaths())
            expectedEntries.insert (std::filesystem::path (path).filename().native());

        for (const auto& path : taken)
            expectedEntries.insert (std::filesystem::path (path).filename().native());
    }

    EXPECT_EQ (contentOf (lead), savedBytes) << "the preset keeps its bytes";
    EXPECT_EQ (entriesIn (userFolder()), expectedEntries) << "only the other writer's files are beside the presets";
}

TEST (FileReplacement, WritersOnManyThreadsReplaceFilesInOneFolderWithoutAFailure)
{
    constexpr int threads = 8;
    constexpr int replacementsEach = 100;

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("vorq-writers", {}, false);
    ASSERT_TRUE (folder.createDirectory());

    std::atomic<int> failures { 0 };
    std::vector<std::thread> writers;

    for (int writer = 0; writer < threads; ++writer)
    {
        writers.emplace_back ([&, writer]
        {
            const auto target = folder.getChildFile ("writer " + juce::String (writer) + ".preset");
            const juce::MemoryBlock bytes ("bytes", 5);

            for (int replacement = 0; replacement < replacementsEach; ++replacement)
                if (! FileReplacement::replaceWith (target, bytes))
                    ++failures;
        });
    }

    for (auto& writer : writers)
        writer.join();

    EXPECT_EQ (failures.load(), 0);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles), threads);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), threads) << "a temporary file is left";
    folder.deleteRecursively();
}
