/*
 * Tests that the library's saves, deletes and index writes stay inside the library when another
 * process swaps the entry about to change for a folder or a link. The swap can happen once, or
 * again after the library removes what it found. EntrySwap performs the swap around the library's
 * rename or removal of that entry, and the swaps table lists the orderings tried.
 * PresetReplacement gives each test a folder outside the library holding one known file. Each test
 * ends by checking that this file kept its text and that nothing appeared under the dangling
 * target's name.
 */
#include "presets/EntrySwap.h"
#include "presets/PresetLibraryTest.h"

#include <set>
#include <string>

namespace
{
/** What another process puts in an entry's place just before the library changes it,
    and again once the library has removed what it found there.
*/
struct Swap
{
    const char* description;
    EntrySwap::Kind beforeTheChange;
    // Kind::none puts nothing back once the library has removed what the first swap placed.
    EntrySwap::Kind afterARemoval;
    const char* linkTarget;
};

// After makeOutsideFolder, the first name exists as a file and the second never does, so a link to
// the second dangles.
constexpr const char* outsideName = "Outside.preset";
constexpr const char* missingName = "Missing.preset";

using Kind = EntrySwap::Kind;

// A folder is tried only as the first swap. Links come first or only after a folder was removed,
// and each link leads either to the real outside file or to a name that does not exist.
constexpr Swap swaps[] = {
    { "an empty folder", Kind::emptyFolder, Kind::none, "" },
    { "a link to a file outside the library", Kind::link, Kind::none, outsideName },
    { "a dangling link to a path outside the library", Kind::link, Kind::none, missingName },
    { "an empty folder, then once it is removed a link to a file outside the library", Kind::emptyFolder, Kind::link, outsideName },
    { "an empty folder, then once it is removed a dangling link to a path outside the library", Kind::emptyFolder, Kind::link, missingName },
};
} // namespace

/** A library beside a folder outside it that holds one file, which a link put in the
    library may lead to.
*/
class PresetReplacement : public PresetLibraryTest
{
protected:
    // Rebuilt before each case, so a stray file from an earlier case is gone and the known file
    // has its original text again.
    void makeOutsideFolder() const
    {
        removeTree (outsideFolder());
        outsideFolder().createDirectory();
        outsideFolder().getChildFile (outsideName).replaceWithText (outsideText);
    }

    juce::File outsideFolder() const
    {
        return root.getChildFile ("elsewhere");
    }

    juce::File linkTargetOf (const Swap& swap) const
    {
        return outsideFolder().getChildFile (swap.linkTarget);
    }

    // Both checks are needed: a write through a link to the real file would change its text, while
    // a write through a dangling link would create missingName.
    void expectNothingOutsideChanged() const
    {
        EXPECT_EQ (contentOf (outsideFolder().getChildFile (outsideName)), juce::String (outsideText)) << "the file outside the library keeps its bytes";
        EXPECT_FALSE (entryExists (outsideFolder().getChildFile (missingName))) << "no file is made outside the library";
    }

    static constexpr const char* outsideText = "a file of another program";
};

TEST_F (PresetReplacement, ASaveUnderANameThatAFolderHoldsIsRefusedAtOnceAndKeepsTheFolderAndItsContent)
{
    // An empty folder and one holding a file must both survive; the filled one also checks that
    // nothing inside is deleted.
    constexpr bool holdsAFile[] = { false, true };

    for (const auto holds : holdsAFile)
    {
        SCOPED_TRACE (holds ? "a folder holding a file" : "an empty folder");
        removeTree (userFolder());
        writePreset (userFolder().getChildFile ("Lead.preset"), 61);
        const auto folder = userFolder().getChildFile ("Pad.preset");
        folder.createDirectory();

        if (holds)
            folder.getChildFile ("notes.txt").replaceWithText ("keep me");

        const auto processor = makeProcessor();
        auto& manager = *processor->presetManager;
        // Taken before the save so the test can see that a refused save leaves the current preset
        // unchanged.
        const auto lead = manager.currentPreset;
        manager.setPresetName ("Pad");

        bool saved = true;
        int renames = 0;

        {
            // With Kind::none, EntrySwap swaps nothing and only counts renames aimed at the
            // folder, so the count tells how many times the save tried.
            const EntrySwap counter (folder, Kind::none);
            saved = manager.saveCurrentPreset();
            renames = counter.renamesOnto();
        }

        EXPECT_FALSE (saved) << "the menu says that the preset could not be saved";
        EXPECT_EQ (renames, 1) << "the save gives up at once rather than trying again and again";
        EXPECT_TRUE (folder.isDirectory()) << "the folder stays";

        if (holds)
        {
            EXPECT_EQ (contentOf (folder.getChildFile ("notes.txt")), "keep me") << "what the folder holds stays";
        }

        // Exactly these two entries may remain, so any temporary file written before the failed
        // rename was removed.
        EXPECT_EQ (entriesIn (userFolder()), (std::set<std::string> { "Lead.preset", "Pad.preset" })) << "no temporary file is left";
        EXPECT_EQ (manager.currentPreset, lead) << "a preset that was not written is not shown as saved";
    }
}

TEST_F (PresetReplacement, ASaveWhoseTargetIsSwappedJustBeforeTheRenameIsDoneInTheLibraryOrRefusedAndChangesNothingOutside)
{
    // "Lead" overwrites the existing, current preset while "Fresh" creates a new one, so both
    // replacement and creation meet every swap.
    constexpr const char* saveNames[] = { "Lead", "Fresh" };

    for (const auto& swap : swaps)
    {
        for (const auto* saveName : saveNames)
        {
            SCOPED_TRACE (juce::String (swap.description) + ", saving as " + saveName);
            makeOutsideFolder();
            removeTree (userFolder());
            writePreset (userFolder().getChildFile ("Lead.preset"), 61);

            const auto processor = makeProcessor();
            auto& manager = *processor->presetManager;
            const auto lead = manager.currentPreset;
            // Moving the input gain to 0 makes the state to save differ from the gain-61
            // Lead.preset, so an unchanged file cannot pass as the saved one.
            processor->valueTreeState.getParameter ("gain_Input")->setValueNotifyingHost (0.0f);

            const auto target = userFolder().getChildFile (juce::String (saveName) + ".preset");
            manager.setPresetName (saveName);
            bool saved = false;

            {
                const EntrySwap swapped (target, swap.beforeTheChange, linkTargetOf (swap), swap.afterARemoval);
                saved = manager.saveCurrentPreset();
                // The swap must really have happened, or this case would only test an ordinary
                // save.
                ASSERT_TRUE (swapped.swapped());
            }

            expectNothingOutsideChanged();
            EXPECT_EQ (entriesIn (userFolder()), (std::set<std::string> { "Lead.preset", target.getFileName().toStdString() }))
                << "no temporary file is left";

            // A folder in the target's place must make the save fail. A link, dangling or not, is
            // replaced by the new file, so the save succeeds.
            const auto aFolderTookThePlace = swap.beforeTheChange == Kind::emptyFolder;
            EXPECT_EQ (saved, ! aFolderTookThePlace) << "a link in the preset's place is replaced, a folder is not";

            if (aFolderTookThePlace)
            {
                EXPECT_TRUE (target.isDirectory()) << "the folder that took the preset's place stays";
            }

            if (saved)
            {
                // A saved preset names itself, as the state in place does after the save.
                juce::MemoryBlock live;
                processor->getStateInformation (live);
                juce::MemoryBlock onDisk;

                EXPECT_FALSE (isLink (target)) << "a preset reported saved is a file in the library";
                EXPECT_TRUE (target.loadFileAsData (onDisk));
                EXPECT_EQ (onDisk, live) << "the preset holds the whole state";
            }
            else
            {
                EXPECT_EQ (manager.currentPreset, lead) << "a preset that was not written is not shown as saved";
            }
        }
    }
}

TEST_F (PresetReplacement, AnIndexFileSwappedJustBeforeItsRenameAtConstructionWritesNothingOutsideTheDataFolder)
{
    writePreset (userFolder().getChildFile ("Lead.preset"), 61);

    for (const auto& swap : swaps)
    {
        SCOPED_TRACE (swap.description);
        makeOutsideFolder();
        // Removing the data folder makes construction write a fresh index, which is the rename the
        // swap waits for.
        removeTree (dataFolder());

        {
            const EntrySwap swapped (indexFile(), swap.beforeTheChange, linkTargetOf (swap), swap.afterARemoval);
            // Built inside the swap's scope, so the index write during construction meets the
            // swap.
            const auto processor = makeProcessor();
            ASSERT_TRUE (swapped.swapped());

            EXPECT_EQ (childNames (processor->presetManager->getCategoryTree (2)), juce::StringArray ({ "Lead.preset" }))
                << "the library works";
        }

        expectNothingOutsideChanged();
        // The data folder ends with exactly these two entries, so no temporary index file is left
        // beside them.
        EXPECT_EQ (entriesIn (dataFolder()), (std::set<std::string> { "Presets", "files.xml" })) << "no temporary file is left";

        // A folder in the index's place is kept while the library still lists its presets; a link
        // is replaced by a real index.
        if (swap.beforeTheChange == Kind::emptyFolder)
        {
            EXPECT_TRUE (indexFile().isDirectory()) << "the folder that took the index's place stays";
        }
        else
        {
            EXPECT_FALSE (isLink (indexFile())) << "the index replaces the link";
            EXPECT_TRUE (contentOf (indexFile()).contains ("Lead.preset"));
        }
    }
}

TEST_F (PresetReplacement, DeletingAPresetWhoseEntryIsSwappedJustBeforeTheRemovalKeepsAFolderAndWhatALinkLeadsTo)
{
    for (const auto& swap : swaps)
    {
        SCOPED_TRACE (swap.description);
        makeOutsideFolder();
        removeTree (userFolder());
        writePreset (userFolder().getChildFile ("Lead.preset"), 61);
        // Pad is deleted, and Lead stays as a witness that the delete removed nothing else.
        const auto pad = writePreset (userFolder().getChildFile ("Pad.preset"), 62);

        const auto processor = makeProcessor();
        auto& manager = *processor->presetManager;
        // Selecting by name rather than by position keeps this test independent of the sort order.
        ASSERT_TRUE (manager.selectPreset (manager.getCategoryTree (2).getChildWithProperty ("name", "Pad.preset")));

        {
            const EntrySwap swapped (pad, swap.beforeTheChange, linkTargetOf (swap), swap.afterARemoval);
            manager.deleteCurrentPreset();
            ASSERT_TRUE (swapped.swapped());
        }

        expectNothingOutsideChanged();
        EXPECT_TRUE (userFolder().getChildFile ("Lead.preset").existsAsFile());

        // A folder swapped in is left in place. A link swapped in is itself removed, and
        // expectNothingOutsideChanged shows that its target was not touched.
        if (swap.beforeTheChange == Kind::emptyFolder)
        {
            EXPECT_TRUE (pad.isDirectory()) << "the folder that took the preset's place stays";
        }
        else
        {
            EXPECT_FALSE (entryExists (pad)) << "the link in the preset's place is removed, not what it leads to";
        }
    }
}
