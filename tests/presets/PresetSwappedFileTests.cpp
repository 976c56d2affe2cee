/*
 * Tests that the library opens preset and index files in a way that cannot hang when a file is
 * replaced between its check and its open. FifoBeforeOpen swaps a named file for a FIFO just
 * before the numbered open of it and records whether an open blocked on that FIFO. SavedBeforeOpen
 * instead puts another file's content in place, as another instance's save would. Each test checks
 * that the swap happened, then what the processor loaded.
 */
#include "presets/FifoBeforeOpen.h"
#include "presets/PresetLibraryTest.h"

namespace
{
constexpr float defaultInputGain = 50.0f;
constexpr const char* hangs = " opened a FIFO with an open that waits for a writer: the host hangs for ever";
} // namespace

using PresetSwappedFiles = PresetLibraryTest;

TEST_F (PresetSwappedFiles, APresetSwappedForAFifoBetweenItsCheckAndItsOpenIsRefusedAtOnce)
{
    const auto lead = writePreset (userFolder().getChildFile ("Lead.preset"), 61);
    // Odd.preset exists with gain 42, so it passes the library's checks before the swap makes it a
    // FIFO.
    const auto odd = writePreset (userFolder().getChildFile ("Odd.preset"), 42);
    const auto defaultPreset = writePreset (factoryFolder().getChildFile ("Brisalto.preset"), 73);
    writePreset (factoryFolder().getChildFile ("Zed.preset"), 74);

    {
        const auto processor = makeProcessor();
        auto& manager = *processor->presetManager;
        ASSERT_TRUE (manager.loadPresetFile (lead.getFullPathName()));
        // Cleared after the good load, so the check below shows that the refused load did not set
        // it again.
        manager.stateRestored = false;
        FifoBeforeOpen swap (odd, 1);

        EXPECT_FALSE (manager.loadPresetFile (odd.getFullPathName()));

        ASSERT_TRUE (swap.swapped());
        EXPECT_FALSE (swap.aBlockingOpenFoundTheFifo()) << "loading a preset" << hangs;
        EXPECT_FALSE (manager.stateRestored.load());
        // The state from Lead.preset, with gain 61, survives the refused load.
        EXPECT_EQ (inputGainOf (*processor), 61.0f);
        EXPECT_EQ (statePathOf (*processor), lead.getFullPathName()) << "the FIFO is not named as loaded";
    }

    // The default factory preset itself is swapped, so the load during construction meets the
    // FIFO.
    FifoBeforeOpen swap (defaultPreset, 1);
    const auto processor = makeProcessor();

    ASSERT_TRUE (swap.swapped());
    EXPECT_FALSE (swap.aBlockingOpenFoundTheFifo()) << "building the plug-in with its default preset" << hangs;
    EXPECT_EQ (inputGainOf (*processor), defaultInputGain);
    EXPECT_FALSE (processor->presetManager->currentPreset.isValid()) << "the default preset is not shown as loaded";
}

TEST_F (PresetSwappedFiles, AnIndexFileSwappedForAFifoBeforeEitherOfItsReadsIsReplacedByARebuiltOne)
{
    struct Read
    {
        const char* description;
        int openNumber;
    };

    // Opens 1 and 2 are the two reads that construction makes of an existing index, in the order
    // the descriptions give.
    constexpr Read reads[] = {
        { "reading the index's root name",                1 },
        { "comparing the index with its new text",        2 },
    };

    writePreset (userFolder().getChildFile ("Lead.preset"), 61);

    for (const auto& read : reads)
    {
        SCOPED_TRACE (read.description);
        // A first processor writes the index, so the second one finds a real file for the swap to
        // replace.
        makeProcessor();
        ASSERT_TRUE (indexFile().existsAsFile());
        FifoBeforeOpen swap (indexFile(), read.openNumber);

        const auto processor = makeProcessor();

        ASSERT_TRUE (swap.swapped());
        EXPECT_FALSE (swap.aBlockingOpenFoundTheFifo()) << read.description << hangs;
        EXPECT_EQ (childNames (processor->presetManager->getCategoryTree (2)).joinIntoString (", "), "Lead.preset");
        EXPECT_TRUE (indexFile().existsAsFile()) << "a rebuilt index takes the FIFO's place";
        EXPECT_TRUE (contentOf (indexFile()).contains ("Lead.preset"));
    }
}

TEST_F (PresetSwappedFiles, APresetThatAnotherInstanceSavesBetweenItsCheckAndItsOpenIsReadInItsNewContent)
{
    const auto lead = writePreset (userFolder().getChildFile ("Lead.preset"), 61);
    const auto defaultPreset = writePreset (factoryFolder().getChildFile ("Brisalto.preset"), 73);
    const auto savedElsewhere = root.getChildFile ("saved by another instance");

    {
        const auto processor = makeProcessor();
        writePreset (savedElsewhere, 44);
        // Lead.preset is replaced by the file holding gain 44 just before its first open. The load
        // must then read 44, the content present at the open, not the 61 present at the check.
        SavedBeforeOpen save (lead, savedElsewhere, 1);

        EXPECT_TRUE (processor->presetManager->loadPresetFile (lead.getFullPathName())) << "the load is refused";

        ASSERT_TRUE (save.swapped());
        EXPECT_EQ (inputGainOf (*processor), 44.0f);
        EXPECT_EQ (statePathOf (*processor), lead.getFullPathName());
    }

    // Rewritten with gain 74 for the default preset's load during construction, which must then
    // show 74 and leave the default node current.
    writePreset (savedElsewhere, 74);
    SavedBeforeOpen save (defaultPreset, savedElsewhere, 1);
    const auto processor = makeProcessor();

    ASSERT_TRUE (save.swapped());
    EXPECT_EQ (inputGainOf (*processor), 74.0f) << "building the plug-in refuses its default preset";
    EXPECT_EQ (processor->presetManager->currentPreset, processor->presetManager->findDefaultPreset());
}
