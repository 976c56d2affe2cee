/*
 * Exercises the preset manager's save, load and delete paths against real folders on disk. Each
 * test writes preset files into the user or factory folder, builds a processor whose manager scans
 * them, drives the manager through selectPreset, setPresetName, saveCurrentPreset, loadPresetFile
 * or deleteCurrentPreset, and then checks the files on disk, the category trees, the current and
 * pending preset, the index and the A/B slots. In every save, setPresetName comes before
 * saveCurrentPreset, because the save commits the preset that setPresetName staged. Input gain
 * marks which state is live: writePreset stores the number it is given as the gain, and
 * inputGainOf reads it back after a load.
 */
#include "presets/PresetLibraryTest.h"

namespace
{
constexpr float defaultInputGain = 50.0f;

// Lists every file and folder below the folder, recursing into subfolders but not following
// symbolic links, so a test can compare what a save left on disk with exactly the files it
// expects.
juce::Array<juce::File> filesIn (const juce::File& folder)
{
    return folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no);
}

// One malformed preset body, with the label that is printed beside any expectation it fails.
struct BadPresetFile
{
    const char* description;
    juce::MemoryBlock content;
};
} // namespace

using PresetFiles = PresetLibraryTest;

TEST_F (PresetFiles, SavingWithAUserPresetCurrentFilesTheNewPresetInItsFolder)
{
    writePreset (userFolder().getChildFile ("Pads/Warm.preset"), 61);
    writePreset (userFolder().getChildFile ("Pads/Zed.preset"), 62);

    const auto processor = makeProcessor();
    auto& manager = *processor->presetManager;
    // Category 2 is the user folder tree. Its first child here is the Pads folder, whose first
    // child, Warm, becomes current, so the save goes into Pads.
    const auto pads = manager.getCategoryTree (2).getChild (0);
    manager.selectPreset (pads.getChild (0));

    manager.setPresetName ("Soft Strings");
    // setPresetName only stages the preset. pendingPreset already carries a path inside the
    // current preset's folder, spelled in lower case, before anything is written.
    EXPECT_EQ (manager.pendingPreset["path"].toString(), userFolder().getChildFile ("Pads/soft strings.preset").getFullPathName());
    manager.saveCurrentPreset();

    // The file on disk keeps the name as it was typed, spaces and capitals included.
    const auto written = userFolder().getChildFile ("Pads/Soft Strings.preset");
    juce::MemoryBlock live;
    processor->getStateInformation (live);
    // The new node sorts before the .preset files and becomes current at index 0. The commit also
    // clears pendingPreset.
    EXPECT_EQ (childNames (pads), juce::StringArray ({ "Soft Strings", "Warm.preset", "Zed.preset" }));
    EXPECT_EQ (manager.currentPreset, pads.getChild (0));
    EXPECT_FALSE (manager.pendingPreset.isValid());
    ASSERT_TRUE (written.existsAsFile());

    juce::MemoryBlock onDisk;
    written.loadFileAsData (onDisk);
    // The file holds exactly the processor state at the time of the save. Slot A, which is live
    // while abSlot is left untouched, receives the same bytes.
    EXPECT_EQ (onDisk, live);
    EXPECT_EQ (manager.slotA, live);
}

TEST_F (PresetFiles, SavingOverThePlaceholderReplacesItInTheUserFolder)
{
    const auto processor = makeProcessor();
    auto& manager = *processor->presetManager;

    manager.setPresetName ("Soft Strings");
    // With no user preset on disk, the user tree holds only a placeholder. The save replaces that
    // placeholder rather than listing the new preset beside it, and it moves the current category
    // to the user tree.
    manager.saveCurrentPreset();

    EXPECT_EQ (childNames (manager.getCategoryTree (2)), juce::StringArray ({ "Soft Strings" }));
    EXPECT_TRUE (userFolder().getChildFile ("Soft Strings.preset").existsAsFile());
    EXPECT_EQ (manager.getCurrentCategory(), 2);
}

TEST_F (PresetFiles, SavingWithAFactoryPresetCurrentWritesIntoTheUserFolderItself)
{
    // A factory default is present, so it is the current preset once construction is done. The
    // factory folder has no user folder to map to, so the save has to land at the top of the user
    // folder.
    writePreset (factoryFolder().getChildFile ("Brisalto.preset"), 73);
    writePreset (userFolder().getChildFile ("Pads/Warm.preset"), 61);

    const auto processor = makeProcessor();
    auto& manager = *processor->presetManager;

    manager.setPresetName ("Soft Strings");
    manager.saveCurrentPreset();

    EXPECT_TRUE (userFolder().getChildFile ("Soft Strings.preset").existsAsFile());
    // Neither spelling of the name may appear in the factory folder, so a save never writes beside
    // a factory preset.
    EXPECT_FALSE (factoryFolder().getChildFile ("Soft Strings.preset").exists());
    EXPECT_FALSE (factoryFolder().getChildFile ("soft strings.preset").exists());
    EXPECT_EQ (childNames (manager.getCategoryTree (2)), juce::StringArray ({ "Pads", "Soft Strings" }));
    EXPECT_EQ (manager.currentPreset["path"].toString(), factoryFolder().getChildFile ("soft strings.preset").getFullPathName());
    EXPECT_EQ (manager.getCurrentCategory(), 2);
}

TEST_F (PresetFiles, SavingUnderTheCurrentLowerCasePathOverwritesTheFileAndCommitsNothing)
{
    // Only lead.preset exists, so it is current after construction, and typing Lead maps onto its
    // own lower-case path.
    writePreset (userFolder().getChildFile ("lead.preset"), 61);

    const auto processor = makeProcessor();
    auto& manager = *processor->presetManager;
    const auto lead = manager.currentPreset;
    // The gain is set to 0 before the save, so the reload at the end proves that the new state
    // reached the file.
    processor->valueTreeState.getParameter ("gain_Input")->setValueNotifyingHost (0.0f);

    manager.setPresetName ("Lead");
    manager.saveCurrentPreset();

    // The save wrote into the existing file but committed nothing: the same node stays current,
    // pendingPreset remains staged, and no second entry is listed.
    EXPECT_EQ (manager.currentPreset, lead);
    EXPECT_TRUE (manager.pendingPreset.isValid());
    EXPECT_EQ (manager.getCategoryTree (2).getNumChildren(), 1);

    manager.loadPresetFile (userFolder().getChildFile ("lead.preset").getFullPathName());
    EXPECT_EQ (inputGainOf (*processor), 0.0f);
}

TEST_F (PresetFiles, SavingUnderTheNameOfAnExistingUserPresetListsItsFileOnce)
{
    // One case for each kind of preset that can be current while Lead is saved over the existing
    // Lead.preset.
    struct Case
    {
        const char* description;
        const char* current;
    };

    constexpr Case cases[] = {
        { "a factory preset current", "Brisalto.preset" },
        { "that user preset current", "Lead.preset" },
        { "another user preset current", "Pad.preset" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        // Each case starts from an empty root, so no file from an earlier case can be listed or
        // counted.
        removeTree (root);
        writePreset (factoryFolder().getChildFile ("Brisalto.preset"), 73);
        writePreset (userFolder().getChildFile ("Lead.preset"), 61);
        writePreset (userFolder().getChildFile ("Pad.preset"), 62);

        const auto processor = makeProcessor();
        auto& manager = *processor->presetManager;
        // Brisalto.preset lives in the factory tree, category 0, and the two others live in the
        // user tree, category 2.
        const auto folderOfCurrent = manager.getCategoryTree (juce::String (c.current) == "Brisalto.preset" ? 0 : 2);
        ASSERT_TRUE (manager.selectPreset (folderOfCurrent.getChildWithProperty ("name", c.current)));
        // A gain of 0 differs from Lead's stored 61, so the final reload shows whether the save
        // replaced the file's content.
        processor->valueTreeState.getParameter ("gain_Input")->setValueNotifyingHost (0.0f);

        manager.setPresetName ("Lead");
        ASSERT_TRUE (manager.saveCurrentPreset());

        juce::StringArray listedFiles;

        // getPresetPath maps each node to its file. If the old node for Lead.preset were kept and
        // a new one added for the save, Lead.preset would appear twice.
        for (const auto& child : manager.getCategoryTree (2))
            listedFiles.add (manager.getPresetPath (child).getFileName());

        EXPECT_EQ (listedFiles, juce::StringArray ({ "Lead.preset", "Pad.preset" })) << "the saved preset is listed once, as the next scan lists it";
        // Whichever preset was current before, the saved Lead.preset ends up as the current
        // preset.
        EXPECT_EQ (manager.getPresetPath (manager.currentPreset), userFolder().getChildFile ("Lead.preset"));

        manager.loadPresetFile (userFolder().getChildFile ("Lead.preset").getFullPathName());
        EXPECT_EQ (inputGainOf (*processor), 0.0f);
    }
}

TEST_F (PresetFiles, SavingWhileSideBIsLiveStoresTheStateInSlotBOnly)
{
    const auto processor = makeProcessor();
    auto& manager = *processor->presetManager;
    const auto slotABefore = manager.slotA;
    // Setting abSlot to 1 makes side B live for the save that follows.
    manager.abSlot = 1;
    // setValueNotifyingHost takes a normalized value, so 1.0 puts the gain at the top of its range
    // and changes the live state before the save.
    processor->valueTreeState.getParameter ("gain_Input")->setValueNotifyingHost (1.0f);

    manager.setPresetName ("B Side");
    manager.saveCurrentPreset();

    juce::MemoryBlock live;
    processor->getStateInformation (live);
    EXPECT_EQ (manager.slotB, live);
    // Slot A must still hold, byte for byte, the state it held before side B was made live.
    EXPECT_EQ (manager.slotA, slotABefore);
}

TEST_F (PresetFiles, ASaveReplacesTheFileAsAWholeAndLeavesNoTemporaryFileBehind)
{
    const auto lead = writePreset (userFolder().getChildFile ("Lead.preset"), 61);
    const auto processor = makeProcessor();
    auto& manager = *processor->presetManager;
    processor->valueTreeState.getParameter ("gain_Input")->setValueNotifyingHost (0.0f);

    // The reader opens the old file before the save. If the save writes a temporary file and moves
    // it over the old name, the open stream keeps reading the old bytes, presetBlob (61). A
    // rewrite in place would show the new bytes instead.
    juce::FileInputStream readerOfTheOldFile (lead);
    ASSERT_TRUE (readerOfTheOldFile.openedOk());

    manager.setPresetName ("Lead");
    manager.saveCurrentPreset();

    juce::MemoryBlock seenByTheReader;
    readerOfTheOldFile.readIntoMemoryBlock (seenByTheReader);
    EXPECT_EQ (seenByTheReader, presetBlob (61));
    // Only Lead.preset remains in the user folder, so no temporary file is left beside it.
    EXPECT_EQ (filesIn (userFolder()), juce::Array<juce::File> ({ lead }));

    manager.loadPresetFile (lead.getFullPathName());
    EXPECT_EQ (inputGainOf (*processor), 0.0f);
}

TEST_F (PresetFiles, ANameWithADotKeepsItAndGainsTheExtension)
{
    const auto processor = makeProcessor();
    auto& manager = *processor->presetManager;

    // The dot inside the name is not taken as the start of an extension, so .preset is appended to
    // the whole name.
    manager.setPresetName ("Vol.2 Pad");
    manager.saveCurrentPreset();

    EXPECT_TRUE (userFolder().getChildFile ("Vol.2 Pad.preset").existsAsFile());
    EXPECT_FALSE (userFolder().getChildFile ("Vol.preset").exists());
}

TEST_F (PresetFiles, ANameThatWouldLeaveTheFolderIsWrittenInsideItAsOneFileName)
{
    // The names hold parent steps, a separator, a bare parent reference, a home sign and a leading
    // separator. Each must still become one file name directly inside the user folder.
    constexpr const char* hostileNames[] = { "../../../Escaped", "Sub/Evil", "..", "~", "/Absolute" };

    const auto processor = makeProcessor();
    auto& manager = *processor->presetManager;
    writePreset (userFolder().getChildFile ("Keep.preset"), 1);

    for (const auto* name : hostileNames)
    {
        manager.setPresetName (name);
        manager.saveCurrentPreset();

        // getPresetPath returns the file the save chose. Its parent must be the user folder
        // itself, whatever the name text contains.
        const auto written = manager.getPresetPath (manager.currentPreset);
        EXPECT_EQ (written.getParentDirectory(), userFolder()) << name;
        EXPECT_TRUE (written.existsAsFile()) << name;

        // Deleting each saved preset keeps the folder clear for the next name and checks that the
        // delete reaches the same file the save wrote.
        manager.deleteCurrentPreset();
        EXPECT_FALSE (written.exists()) << name;
    }

    // Walks the whole test root. Each entry must lie inside the data or user folder, be one of
    // those folders, or be a folder on the way to them, so any write that escaped the library
    // fails here.
    for (const auto& entry : filesIn (root))
    {
        const auto insideTheLibrary = entry.isAChildOf (dataFolder()) || entry.isAChildOf (userFolder());
        const auto onTheWayToIt = dataFolder().isAChildOf (entry) || userFolder().isAChildOf (entry)
                                  || entry == dataFolder() || entry == userFolder();
        EXPECT_TRUE (insideTheLibrary || onTheWayToIt) << entry.getFullPathName();
    }

    EXPECT_EQ (filesIn (userFolder()), juce::Array<juce::File> ({ userFolder().getChildFile ("Keep.preset") }));
}

TEST_F (PresetFiles, LoadingAFileThatIsNotAStateLeavesTheStateAndTheFileItNames)
{
    const auto valid = presetBlob (61);
    const juce::String foreignText ("<other/>");
    juce::MemoryBlock foreign;
    // A state whose XML root is some other element, in the same binary wrapping that
    // copyXmlToBinary gives a real state.
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("other"), foreign);

    // Four bodies that are not a state: an empty file, the first half of a valid blob, wrapped XML
    // with another root, and bare XML text with no binary wrapping.
    const BadPresetFile badFiles[] = {
        { "an empty file", {} },
        { "a truncated state", juce::MemoryBlock (valid.getData(), valid.getSize() / 2) },
        { "a state of another kind", foreign },
        { "plain text", juce::MemoryBlock (foreignText.toRawUTF8(), foreignText.getNumBytesAsUTF8()) },
    };

    const auto processor = makeProcessor();
    auto& manager = *processor->presetManager;
    const auto lead = writePreset (userFolder().getChildFile ("Lead.preset"), 61);
    // Lead is loaded first, so each bad load can be checked against a known state: gain 61 and
    // Lead's path.
    ASSERT_TRUE (manager.loadPresetFile (lead.getFullPathName()));

    for (const auto& bad : badFiles)
    {
        const auto file = userFolder().getChildFile ("Bad.preset");
        // The file is deleted and created again each round, because appendData would otherwise add
        // the new body to the previous one.
        file.deleteFile();
        file.create();
        file.appendData (bad.content.getData(), bad.content.getSize());
        // stateRestored is reset here, so a true value can only come from this load.
        manager.stateRestored = false;

        EXPECT_FALSE (manager.loadPresetFile (file.getFullPathName())) << bad.description;

        EXPECT_EQ (inputGainOf (*processor), 61.0f) << bad.description;
        EXPECT_FALSE (manager.stateRestored.load()) << bad.description;
        EXPECT_EQ (statePathOf (*processor), lead.getFullPathName()) << bad.description << ": the state still names the file its values came from";

        juce::MemoryBlock saved;
        processor->getStateInformation (saved);
        // The state handed to the host still carries Lead's path in its path attribute.
        EXPECT_EQ (juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize())->getStringAttribute ("path"), lead.getFullPathName())
            << bad.description << ": a host session saved next reopens named after Lead";
    }
}

TEST_F (PresetFiles, LoadingAValidFileReplacesTheStateAndNothingHappensWithoutAFile)
{
    const auto processor = makeProcessor();
    auto& manager = *processor->presetManager;
    const auto lead = writePreset (userFolder().getChildFile ("Lead.preset"), 61);

    manager.loadPresetFile (lead.getFullPathName());

    EXPECT_EQ (inputGainOf (*processor), 61.0f);
    EXPECT_TRUE (manager.stateRestored.load());
    EXPECT_EQ (statePathOf (*processor), lead.getFullPathName());

    // An empty path, a folder and a missing file are each ignored. The state keeps naming Lead
    // after every one of them.
    for (const auto& noFile : { juce::String(), userFolder().getFullPathName(), userFolder().getChildFile ("Missing.preset").getFullPathName() })
    {
        manager.loadPresetFile (noFile);
        EXPECT_EQ (statePathOf (*processor), lead.getFullPathName()) << noFile;
    }
}

TEST_F (PresetFiles, DeletingTheLastUserPresetLeavesThePlaceholder)
{
    const auto lead = writePreset (userFolder().getChildFile ("Lead.preset"), 61);
    const auto processor = makeProcessor();
    auto& manager = *processor->presetManager;

    // Lead is the only user preset and no factory default exists, so Lead is the preset this call
    // deletes.
    manager.deleteCurrentPreset();

    EXPECT_FALSE (lead.exists());
    EXPECT_EQ (manager.currentPreset["name"].toString(), "Unnamed.preset");
    EXPECT_EQ (childNames (manager.getCategoryTree (2)), juce::StringArray ({ "Unnamed.preset" }));
    // The index file written after the deletion no longer names Lead.preset.
    EXPECT_FALSE (contentOf (indexFile()).contains ("Lead.preset"));
}

TEST_F (PresetFiles, DeletingAnythingButAUserPresetDoesNothing)
{
    const auto factoryDefault = writePreset (factoryFolder().getChildFile ("Brisalto.preset"), 73);
    writePreset (userFolder().getChildFile ("Lead.preset"), 61);
    const auto processor = makeProcessor();
    auto& manager = *processor->presetManager;

    // The factory default is current, so this delete must keep both its file and the selection.
    manager.deleteCurrentPreset();
    EXPECT_TRUE (factoryDefault.existsAsFile());
    EXPECT_EQ (manager.currentPreset, manager.findDefaultPreset());

    // With nothing current, a delete changes nothing either, and Lead stays listed.
    manager.currentPreset = {};
    manager.deleteCurrentPreset();
    EXPECT_EQ (manager.getCategoryTree (2).getNumChildren(), 1);
}

TEST_F (PresetFiles, DeletingWithAFolderCurrentRemovesNeitherTheFolderNorThePresetNamedLikeIt)
{
    const auto soft = writePreset (userFolder().getChildFile ("Pads/Soft.preset"), 61);
    const auto padsPreset = writePreset (userFolder().getChildFile ("Pads.preset"), 62);
    const auto processor = makeProcessor();
    auto& manager = *processor->presetManager;
    const auto pads = manager.getCategoryTree (2).getChildWithProperty ("name", "Pads");
    ASSERT_TRUE (pads.isValid());

    // A folder node is selected. Deleting it must leave the folder, its contents and Pads.preset,
    // whose stem matches the folder's name, and the folder stays current.
    manager.selectPreset (pads);
    manager.deleteCurrentPreset();

    EXPECT_TRUE (padsPreset.existsAsFile());
    EXPECT_TRUE (soft.existsAsFile());
    EXPECT_EQ (manager.currentPreset, pads);
    // The folder is listed before the preset that shares its stem.
    EXPECT_EQ (childNames (manager.getCategoryTree (2)), juce::StringArray ({ "Pads", "Pads.preset" }));
}

TEST_F (PresetFiles, ASaveUnderANameTheLibraryCannotListIsRefusedWhileExoticButValidNamesSaveAndList)
{
    struct Case
    {
        const char* description;
        juce::String name;
        bool listable;
    };

    // The first three names hold characters that a later scan cannot list: control characters and
    // the noncharacter U+FFFE. Their saves must be refused with nothing changed. The last three
    // are valid text and must save and list.
    const Case cases[] = {
        { "U+0001", juce::String ("Lead") + juce::String::charToString (0x1), false },
        { "a lone U+001F", juce::String::charToString (0x1f), false },
        { "U+FFFE", juce::String::charToString (0xfffe) + "Bass", false },
        { "an emoji", juce::String (juce::CharPointer_UTF8 ("\xf0\x9f\x8e\xb9 Keys")), true },
        { "combining accents", juce::String (juce::CharPointer_UTF8 ("Cafe\xcc\x81 Noir")), true },
        { "the characters XML escapes", "Salt & <Pepper> \"Hot\" 'Sour'", true },
    };

    const auto keep = writePreset (userFolder().getChildFile ("Keep.preset"), 61);
    auto processor = makeProcessor();
    auto& manager = *processor->presetManager;
    const auto keepNode = manager.getCategoryTree (2).getChildWithProperty ("name", "Keep.preset");

    for (const auto& c : cases)
    {
        // Keep is made current before each case, so a refused save can be compared with a known
        // current preset, index, slot and state path.
        ASSERT_TRUE (manager.selectPreset (keepNode)) << c.description;
        const auto filesBefore = filesIn (userFolder());
        const auto indexBefore = manager.index.toXmlString();
        const auto slotBefore = manager.slotA;

        manager.setPresetName (c.name);
        const auto saved = manager.saveCurrentPreset();

        if (c.listable)
        {
            EXPECT_TRUE (saved) << c.description;
            EXPECT_TRUE (userFolder().getChildFile (c.name + ".preset").existsAsFile()) << c.description;
            // A listable name only needs its file to exist at this point; the reopened processor
            // below checks that it lists and loads.
            continue;
        }

        // From here on, a refused save must return false and leave the files, the current preset,
        // the index, slot A and the state path just as they were.
        EXPECT_FALSE (saved) << c.description << ": a preset that no later session lists is reported as saved";
        EXPECT_EQ (filesIn (userFolder()), filesBefore) << c.description << ": a file or a temporary file was left in the user folder";
        EXPECT_EQ (manager.currentPreset, keepNode) << c.description << ": the refused preset became current";
        EXPECT_EQ (manager.index.toXmlString(), indexBefore) << c.description << ": the refused preset was listed";
        EXPECT_EQ (manager.slotA, slotBefore) << c.description;
        EXPECT_EQ (statePathOf (*processor), keep.getFullPathName()) << c.description << ": the state names another preset than Keep";
        EXPECT_EQ (manager.getRestoredPath(), keep.getFullPathName()) << c.description;
    }

    // The first processor is destroyed before the second one is built, so the listing comes from a
    // fresh scan, the same scan a later session runs.
    processor.reset();
    const auto reopened = makeProcessor();
    auto& reopenedManager = *reopened->presetManager;
    const auto listed = childNames (reopenedManager.getCategoryTree (2));

    for (const auto& c : cases)
    {
        // Nodes carry the file name with its extension, so the lookup appends .preset to the typed
        // name.
        const auto node = reopenedManager.getCategoryTree (2).getChildWithProperty ("name", c.name + ".preset");
        EXPECT_EQ (node.isValid(), c.listable) << c.description << ", listed: " << listed.joinIntoString ("|");

        if (node.isValid())
        {
            EXPECT_TRUE (reopenedManager.selectPreset (node)) << c.description << ": the saved preset does not load";
        }
    }
}
