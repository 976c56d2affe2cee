#include "presets/PresetLibraryTest.h"

#include <csignal>

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
/** While it lives, file permissions hold on this thread even for root, whose
    capabilities would otherwise let every read and write through.
*/
class PermissionsEnforced
{
public:
    PermissionsEnforced()
    {
        if (syscall (SYS_capget, &header, saved) != 0)
            return;

        __user_cap_data_struct reduced[2] = { saved[0], saved[1] };
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        dropped = syscall (SYS_capset, &header, reduced) == 0;
    }

    ~PermissionsEnforced()
    {
        if (dropped)
            syscall (SYS_capset, &header, saved);
    }

private:
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct saved[2] {};
    bool dropped = false;
};

/** While it lives, no file of this process can grow past the given size, as if the disk
    were full: a write beyond it fails instead of ending the process.
*/
class FileSizeLimit
{
public:
    explicit FileSizeLimit (size_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &saved);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);

        const rlimit limited { (rlim_t) bytes, saved.rlim_max };
        setrlimit (RLIMIT_FSIZE, &limited);
    }

    ~FileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &saved);
        std::signal (SIGXFSZ, previousHandler);
    }

private:
    rlimit saved {};
    void (*previousHandler) (int) = nullptr;
};

/** A name of the given number of characters that take three bytes each in UTF-8. */
juce::String wideName (int characters)
{
    return juce::String::repeatedString (juce::String (juce::CharPointer_UTF8 ("\xe9\x9f\xb3")), characters);
}

juce::Array<juce::File> filesIn (const juce::File& folder)
{
    return folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no);
}

bool canList (const juce::File& folder)
{
    return juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories)
           != juce::RangedDirectoryIterator();
}

bool canCreateIn (const juce::File& folder)
{
    const auto probe = folder.getChildFile ("probe");

    if (! probe.create().wasOk())
        return false;

    probe.deleteFile();
    return true;
}
} // namespace

using PresetDiskFaults = PresetLibraryTest;

TEST_F (PresetDiskFaults, AnEmptyOrUnparsableIndexAtConstructionIsRebuiltFromTheFoldersAndWrittenAgain)
{
    const juce::String badIndexes[] = { {}, "<Files><Factory>" };

    writePreset (factoryFolder().getChildFile ("Brisalto.preset"), 73);
    writePreset (userFolder().getChildFile ("Lead.preset"), 61);

    for (const auto& badIndex : badIndexes)
    {
        SCOPED_TRACE ("index file: \"" + badIndex + "\"");
        userFolder().getChildFile ("Soft Strings.preset").deleteFile();
        indexFile().replaceWithText (badIndex);

        const auto processor = makeProcessor();
        auto& manager = *processor->presetManager;

        EXPECT_EQ (manager.index.getType().toString(), "Files");
        EXPECT_EQ (childNames (manager.getCategoryTree (2)), juce::StringArray ({ "Lead.preset" }));
        EXPECT_EQ (inputGainOf (*processor), 73.0f) << "the default preset is loaded";
        EXPECT_EQ (manager.currentPreset, manager.findDefaultPreset());

        const auto written = juce::XmlDocument::parse (indexFile());
        ASSERT_NE (written, nullptr) << "the index file is written again";
        EXPECT_TRUE (contentOf (indexFile()).contains ("Lead.preset"));

        manager.setPresetName ("Soft Strings");
        manager.saveCurrentPreset();

        EXPECT_TRUE (userFolder().getChildFile ("Soft Strings.preset").existsAsFile());
        EXPECT_EQ (childNames (manager.getCategoryTree (2)), juce::StringArray ({ "Lead.preset", "Soft Strings" }));
    }
}

TEST_F (PresetDiskFaults, AnIndexThatBecomesUnparsableIsRewrittenByTheRebuildAfterADelete)
{
    writePreset (userFolder().getChildFile ("Lead.preset"), 61);
    writePreset (userFolder().getChildFile ("Pad.preset"), 62);

    const auto processor = makeProcessor();
    auto& manager = *processor->presetManager;
    indexFile().replaceWithText ("not an index");

    manager.deleteCurrentPreset();

    ASSERT_TRUE (manager.index.isValid());
    EXPECT_EQ (childNames (manager.getCategoryTree (2)), juce::StringArray ({ "Pad.preset" }));
    const auto rewritten = juce::XmlDocument::parse (indexFile());
    ASSERT_NE (rewritten, nullptr);
    EXPECT_TRUE (rewritten->hasTagName ("Files"));
    EXPECT_TRUE (contentOf (indexFile()).contains ("Pad.preset"));
}

TEST_F (PresetDiskFaults, ADirectoryNamedLikeTheIndexFileLeavesTheLibraryWorkingInMemory)
{
    writePreset (userFolder().getChildFile ("Lead.preset"), 61);
    indexFile().getChildFile ("keep.txt").create();

    const auto processor = makeProcessor();
    auto& manager = *processor->presetManager;

    EXPECT_TRUE (indexFile().isDirectory());
    EXPECT_EQ (manager.index.getType().toString(), "Files");
    EXPECT_EQ (childNames (manager.getCategoryTree (2)), juce::StringArray ({ "Lead.preset" }));
    EXPECT_EQ (manager.currentPreset["name"].toString(), "Lead.preset");
}

TEST_F (PresetDiskFaults, AFolderIsListedWithItsContentOnceAndALinkToItBesideItOrAboveItAsAnEmptyFolder)
{
    writePreset (userFolder().getChildFile ("Pads/Soft.preset"), 1);
    ASSERT_TRUE (userFolder().createSymbolicLink (userFolder().getChildFile ("Pads/Up"), true));
    ASSERT_TRUE (userFolder().getChildFile ("Pads").createSymbolicLink (userFolder().getChildFile ("Alias"), true));

    const auto processor = makeProcessor();
    const auto userNode = processor->presetManager->getCategoryTree (2);
    const auto pads = userNode.getChildWithProperty ("name", "Pads");

    EXPECT_EQ (childNames (userNode), juce::StringArray ({ "Alias", "Pads" }));
    EXPECT_EQ (userNode.getChildWithProperty ("name", "Alias").getNumChildren(), 0);
    EXPECT_EQ (childNames (pads), juce::StringArray ({ "Soft.preset", "Up" }));
    EXPECT_EQ (pads.getChildWithProperty ("name", "Up").getNumChildren(), 0);
}

TEST_F (PresetDiskFaults, AnUnreadableSubFolderIsListedAsAnEmptyFolder)
{
    const auto locked = userFolder().getChildFile ("Locked");
    writePreset (locked.getChildFile ("Hidden.preset"), 1);
    writePreset (userFolder().getChildFile ("Open.preset"), 2);
    chmod (locked.getFullPathName().toRawUTF8(), 0);

    {
        PermissionsEnforced permissionsEnforced;

        if (canList (locked))
        {
            chmod (locked.getFullPathName().toRawUTF8(), 0755);
            GTEST_SKIP() << "this process reads folders whatever their permissions";
        }

        const auto processor = makeProcessor();
        const auto userNode = processor->presetManager->getCategoryTree (2);

        EXPECT_EQ (childNames (userNode), juce::StringArray ({ "Locked", "Open.preset" }));
        EXPECT_EQ (userNode.getChild (0).getNumChildren(), 0);
    }

    chmod (locked.getFullPathName().toRawUTF8(), 0755);
}

TEST_F (PresetDiskFaults, AReadOnlyDataFolderLeavesTheLibraryWorkingInMemory)
{
    writePreset (factoryFolder().getChildFile ("Brisalto.preset"), 73);
    artistsFolder().createDirectory();
    const auto readOnlyFolders = { dataFolder(), factoryFolder().getParentDirectory() };

    for (const auto& folder : readOnlyFolders)
        chmod (folder.getFullPathName().toRawUTF8(), 0555);

    {
        PermissionsEnforced permissionsEnforced;

        if (canCreateIn (dataFolder()))
        {
            for (const auto& folder : readOnlyFolders)
                chmod (folder.getFullPathName().toRawUTF8(), 0755);

            GTEST_SKIP() << "this process writes into folders whatever their permissions";
        }

        const auto processor = makeProcessor();
        auto& manager = *processor->presetManager;

        EXPECT_FALSE (indexFile().exists());
        EXPECT_EQ (manager.currentPreset, manager.findDefaultPreset());
        EXPECT_EQ (inputGainOf (*processor), 73.0f);

        manager.setPresetName ("Mine");
        manager.saveCurrentPreset();
        EXPECT_TRUE (userFolder().getChildFile ("Mine.preset").existsAsFile());
        EXPECT_EQ (childNames (manager.getCategoryTree (2)), juce::StringArray ({ "Mine" }));
    }

    for (const auto& folder : readOnlyFolders)
        chmod (folder.getFullPathName().toRawUTF8(), 0755);
}

TEST_F (PresetDiskFaults, ANameThatFitsTheDiskIsSavedWholeAndOneThatDoesNotLeavesNoEmptyPreset)
{
    struct Case
    {
        const char* description;
        int characters;
        bool fitsTheDisk;
    };

    // 79 characters are 237 bytes: with the extension the file name still fits the
    // 255 bytes of a file name, a temporary name made from it would not.
    constexpr Case cases[] = {
        { "a name of 237 bytes", 79, true },
        { "a name of 249 bytes, too long with its extension", 83, false },
    };

    writePreset (userFolder().getChildFile ("Lead.preset"), 61);
    const auto processor = makeProcessor();
    auto& manager = *processor->presetManager;
    const auto lead = manager.currentPreset;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        manager.selectPreset (lead);
        processor->valueTreeState.getParameter ("gain_Input")->setValueNotifyingHost (0.0f);

        const auto name = wideName (c.characters);
        const auto file = userFolder().getChildFile (name + ".preset");

        manager.setPresetName (name);
        const auto saved = manager.saveCurrentPreset();

        // A saved preset names itself, as the state in place does after the save.
        juce::MemoryBlock live;
        processor->getStateInformation (live);

        EXPECT_EQ (saved, c.fitsTheDisk) << "the save reports whether the preset was written";

        if (c.fitsTheDisk)
        {
            juce::MemoryBlock onDisk;
            EXPECT_TRUE (file.loadFileAsData (onDisk));
            EXPECT_EQ (onDisk, live) << "the preset holds the whole state";
            EXPECT_EQ (manager.currentPreset["name"].toString(), name);
        }
        else
        {
            EXPECT_EQ (manager.currentPreset, lead) << "a preset that was not written is not shown as saved";
            EXPECT_EQ (childNames (manager.getCategoryTree (2)).size(), 2);
        }

        for (const auto& entry : filesIn (userFolder()))
            EXPECT_GT (entry.getSize(), 0) << entry.getFileName() << ": no empty preset is left";
    }

    EXPECT_EQ (filesIn (userFolder()).size(), 2) << "the long preset and Lead, and no temporary file";
}

TEST_F (PresetDiskFaults, ASaveOnAFullDiskKeepsThePreviousPresetAndAddsNoEmptyOne)
{
    const auto lead = writePreset (userFolder().getChildFile ("Lead.preset"), 61);
    const auto processor = makeProcessor();
    auto& manager = *processor->presetManager;
    const auto leadNode = manager.currentPreset;
    processor->valueTreeState.getParameter ("gain_Input")->setValueNotifyingHost (0.0f);

    juce::MemoryBlock live;
    processor->getStateInformation (live);
    ASSERT_LT (presetBlob (61).getSize(), live.getSize() / 2);

    {
        const FileSizeLimit diskFull (live.getSize() / 2);

        manager.setPresetName ("Lead");
        EXPECT_FALSE (manager.saveCurrentPreset()) << "saving over Lead";

        manager.setPresetName ("Fresh");
        EXPECT_FALSE (manager.saveCurrentPreset()) << "saving as a new preset";
    }

    juce::MemoryBlock onDisk;
    lead.loadFileAsData (onDisk);
    EXPECT_EQ (onDisk, presetBlob (61)) << "Lead keeps its previous content";
    EXPECT_EQ (filesIn (userFolder()), juce::Array<juce::File> ({ lead })) << "no empty or temporary file is left";
    EXPECT_EQ (manager.currentPreset, leadNode);
    EXPECT_EQ (childNames (manager.getCategoryTree (2)), juce::StringArray ({ "Lead.preset" }));

    manager.setPresetName ("Fresh");
    EXPECT_TRUE (manager.saveCurrentPreset()) << "with room again the save goes through";
    EXPECT_TRUE (userFolder().getChildFile ("Fresh.preset").existsAsFile());
}
