/*
 * Tests which preset the library picks and loads when a processor is built, from the default
 * factory preset to an unnamed placeholder. It also tests how selecting nodes, finding presets by
 * path and copying the state into the A/B compare slots behave. Each test writes presets with a
 * distinct input gain, builds a processor and reads the gain back to tell which file, if any, was
 * loaded.
 */
#include "presets/PresetLibraryTest.h"

namespace
{
// The input gain of a processor that has loaded no preset. Every preset here uses another value,
// so any load shows.
constexpr float defaultInputGain = 50.0f;
} // namespace

using PresetSelection = PresetLibraryTest;

TEST_F (PresetSelection, TheDefaultFactoryPresetIsLoadedWhileBothCompareSlotsKeepTheDefaults)
{
    // Two factory presets with different gains, of which only the one with the default name, gain
    // 73, may be loaded.
    writePreset (factoryFolder().getChildFile ("Brisalto.preset"), 73);
    writePreset (factoryFolder().getChildFile ("Another.preset"), 12);

    const auto processor = makeProcessor();
    auto& manager = *processor->presetManager;

    EXPECT_EQ (manager.currentPreset["name"].toString(), "Brisalto.preset");
    EXPECT_EQ (inputGainOf (*processor), 73.0f);
    EXPECT_EQ (statePathOf (*processor), factoryFolder().getChildFile ("Brisalto.preset").getFullPathName());
    EXPECT_TRUE (manager.stateRestored.load());

    // Both compare slots must hold a state with no path attribute and the default gain, not the
    // loaded preset's 73.
    for (const auto* slot : { &manager.slotA, &manager.slotB })
    {
        const auto slotState = juce::AudioProcessor::getXmlFromBinary (slot->getData(), (int) slot->getSize());
        ASSERT_NE (slotState, nullptr);
        EXPECT_FALSE (slotState->hasAttribute ("path"));
        EXPECT_EQ (slotState->getChildByAttribute ("id", "gain_Input")->getDoubleAttribute ("value"), defaultInputGain);
    }

    EXPECT_EQ (manager.infoTextPosition, juce::Point<int> (370, 63));
    EXPECT_EQ (manager.powerParameterId, "power");
}

TEST_F (PresetSelection, FactoryPresetsWithoutTheDefaultLeaveNothingSelectedAndTheDefaultsLive)
{
    writePreset (factoryFolder().getChildFile ("Another.preset"), 12);
    writePreset (userFolder().getChildFile ("Mine.preset"), 33);

    const auto processor = makeProcessor();

    EXPECT_FALSE (processor->presetManager->currentPreset.isValid());
    EXPECT_EQ (inputGainOf (*processor), defaultInputGain);
    EXPECT_FALSE (processor->presetManager->stateRestored.load());
}

TEST_F (PresetSelection, WithoutFactoryPresetsTheFirstUserEntryIsSelectedButNotLoaded)
{
    writePreset (userFolder().getChildFile ("Zed.preset"), 33);
    // "Pads" is a folder and sorts before "Zed.preset", so the first user entry is a folder node
    // of type "presets" from which nothing can be loaded.
    writePreset (userFolder().getChildFile ("Pads/Soft.preset"), 44);

    const auto processor = makeProcessor();
    auto& manager = *processor->presetManager;

    EXPECT_EQ (manager.currentPreset, manager.getCategoryTree (2).getChild (0));
    EXPECT_EQ (manager.currentPreset.getType().toString(), "presets");
    EXPECT_EQ (manager.currentPreset["name"].toString(), "Pads");
    EXPECT_EQ (inputGainOf (*processor), defaultInputGain);
    EXPECT_EQ (manager.getCurrentCategory(), 2);
}

TEST_F (PresetSelection, AnEmptyLibraryGivesTheUnnamedPlaceholderWithoutAFile)
{
    const auto processor = makeProcessor();
    auto& manager = *processor->presetManager;

    // The placeholder sits under the user node with no path property. getPresetPath still gives a
    // path in the user folder, yet no file is made there and the index does not list it.
    EXPECT_EQ (manager.currentPreset["name"].toString(), "Unnamed.preset");
    EXPECT_FALSE (manager.currentPreset.hasProperty ("path"));
    EXPECT_EQ (manager.currentPreset.getParent(), manager.getCategoryTree (2));
    EXPECT_EQ (manager.getPresetPath (manager.currentPreset), userFolder().getChildFile ("Unnamed.preset"));
    EXPECT_FALSE (userFolder().getChildFile ("Unnamed.preset").exists());
    EXPECT_FALSE (contentOf (indexFile()).contains ("Unnamed"));
}

TEST_F (PresetSelection, SelectingANodeWithoutAFileMakesItCurrentLoadsNothingAndDropsTheStagedName)
{
    writePreset (userFolder().getChildFile ("Pads/Soft.preset"), 44);
    writePreset (userFolder().getChildFile ("Lead.preset"), 55);

    const auto processor = makeProcessor();
    auto& manager = *processor->presetManager;
    const auto userNode = manager.getCategoryTree (2);
    const auto padsFolder = userNode.getChildWithProperty ("name", "Pads");

    // A name staged before the selection must be dropped when a folder node is selected.
    manager.setPresetName ("Staged");
    manager.selectPreset (padsFolder);

    EXPECT_EQ (manager.currentPreset, padsFolder);
    EXPECT_FALSE (manager.pendingPreset.isValid());
    EXPECT_EQ (inputGainOf (*processor), defaultInputGain);

    // Selecting a file node afterwards still loads its gain of 55.
    manager.selectPreset (userNode.getChildWithProperty ("name", "Lead.preset"));
    EXPECT_EQ (inputGainOf (*processor), 55.0f);
}

TEST_F (PresetSelection, FindingAPresetByPathTakesTheFirstLeafInDepthFirstOrder)
{
    writePreset (userFolder().getChildFile ("A/Inner.preset"), 1);
    writePreset (userFolder().getChildFile ("B.preset"), 2);
    userFolder().getChildFile ("C").createDirectory();

    const auto processor = makeProcessor();
    auto& manager = *processor->presetManager;
    const auto innerPath = userFolder().getChildFile ("A/Inner.preset").getFullPathName();
    const auto inner = manager.findPresetByPath (manager.index, innerPath);

    ASSERT_TRUE (inner.isValid());
    EXPECT_EQ (inner["name"].toString(), "Inner.preset");

    // Giving B.preset the same path makes two nodes match. The one found is still Inner.preset,
    // which lies in folder A and so comes first depth first.
    auto twin = manager.getCategoryTree (2).getChildWithProperty ("name", "B.preset");
    twin.setProperty ("path", innerPath, nullptr);
    EXPECT_EQ (manager.findPresetByPath (manager.index, innerPath), inner);

    // An empty path finds nothing, and so does a path absent from the tree.
    for (const auto* path : { "", "/nowhere/Missing.preset" })
        EXPECT_FALSE (manager.findPresetByPath (manager.index, path).isValid()) << "path \"" << path << "\"";

    // A path that differs only in case finds nothing either, so the match is exact.
    EXPECT_FALSE (manager.findPresetByPath (manager.index, innerPath.toUpperCase()).isValid());
}

TEST_F (PresetSelection, CopyingTheStateToBothSlotsKeepsTheLiveSide)
{
    const auto processor = makeProcessor();
    auto& manager = *processor->presetManager;
    // Side B is made live before the load, so the test can check that copying into both slots
    // leaves abSlot at 1.
    manager.abSlot = 1;
    manager.loadPresetFile (writePreset (userFolder().getChildFile ("Lead.preset"), 61).getFullPathName());

    manager.copyStateToBothSlots();

    juce::MemoryBlock live;
    processor->getStateInformation (live);
    EXPECT_EQ (manager.slotA, live);
    EXPECT_EQ (manager.slotB, live);
    EXPECT_EQ (manager.abSlot, 1);
}
