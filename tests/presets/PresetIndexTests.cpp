#include "presets/PresetLibraryTest.h"

namespace
{
juce::String withLineEnds (const juce::StringArray& lines)
{
    return lines.joinIntoString ("\r\n") + "\r\n";
}
} // namespace

using PresetIndex = PresetLibraryTest;

TEST_F (PresetIndex, OnAFirstStartEveryFolderIsCreatedAndTheIndexListsThreeEmptyCategories)
{
    const auto processor = makeProcessor();

    EXPECT_TRUE (factoryFolder().isDirectory());
    EXPECT_TRUE (artistsFolder().isDirectory());
    EXPECT_TRUE (userFolder().isDirectory());

    const auto expected = withLineEnds ({
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
        "",
        "<Files>",
        "  <Factory>",
        "    <presets name=\"Factory\"/>",
        "  </Factory>",
        "  <Artists>",
        "    <presets name=\"Artists\"/>",
        "  </Artists>",
        "  <User>",
        "    <presets name=\"User\"/>",
        "  </User>",
        "</Files>" });

    EXPECT_EQ (contentOf (indexFile()), expected);
}

TEST_F (PresetIndex, TheIndexFileMirrorsTheLibraryByteForByte)
{
    const juce::String longName ("Evening Choir Over The Harbour With Slow Tape Flutter.preset");

    writePreset (factoryFolder().getChildFile ("Alpha.preset"), 1);
    writePreset (factoryFolder().getChildFile ("Brisalto.preset"), 2);
    writePreset (factoryFolder().getChildFile ("Sub/Deep.preset"), 3);
    factoryFolder().getChildFile ("Sub/Empty").createDirectory();
    writePreset (artistsFolder().getChildFile ("LOUD.PRESET"), 4);
    artistsFolder().getChildFile ("Notes.txt").replaceWithText ("not a preset");
    artistsFolder().getChildFile ("README").replaceWithText ("not a preset");
    writePreset (userFolder().getChildFile (longName), 5);

    const auto processor = makeProcessor();

    const auto factory = factoryFolder().getFullPathName();
    const auto expected = withLineEnds ({
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
        "",
        "<Files>",
        "  <Factory>",
        "    <presets name=\"Factory\">",
        "      <preset name=\"Brisalto.preset\" path=\"" + factory + "/Brisalto.preset\"/>",
        "      <preset name=\"Alpha.preset\" path=\"" + factory + "/Alpha.preset\"/>",
        "      <presets name=\"Sub\">",
        "        <preset name=\"Deep.preset\" path=\"" + factory + "/Sub/Deep.preset\"/>",
        "        <presets name=\"Empty\"/>",
        "      </presets>",
        "    </presets>",
        "  </Factory>",
        "  <Artists>",
        "    <presets name=\"Artists\">",
        "      <preset name=\"LOUD.PRESET\" path=\"" + artistsFolder().getFullPathName() + "/LOUD.PRESET\"/>",
        "    </presets>",
        "  </Artists>",
        "  <User>",
        "    <presets name=\"User\">",
        "      <preset name=\"" + longName + "\"",
        "              path=\"" + userFolder().getFullPathName() + "/" + longName + "\"/>",
        "    </presets>",
        "  </User>",
        "</Files>" });

    EXPECT_EQ (contentOf (indexFile()), expected);
}

TEST_F (PresetIndex, FoldersAndPresetsMixInNameOrderAndTheDefaultLeadsOnlyDirectlyInTheFactoryFolder)
{
    for (auto name : { "Zed.preset", "alpha 10.preset", "Alpha 9.preset", "Brisalto.preset" })
        writePreset (factoryFolder().getChildFile (name), 1);

    factoryFolder().getChildFile ("Bass").createDirectory();
    writePreset (artistsFolder().getChildFile ("Old/Brisalto.preset"), 1);
    writePreset (artistsFolder().getChildFile ("Aa.preset"), 1);
    writePreset (userFolder().getChildFile ("Brisalto.preset"), 1);
    writePreset (userFolder().getChildFile ("Aa.preset"), 1);

    const auto processor = makeProcessor();
    auto& manager = *processor->presetManager;

    EXPECT_EQ (childNames (manager.getCategoryTree (0)),
               juce::StringArray ({ "Brisalto.preset", "Alpha 9.preset", "alpha 10.preset", "Bass", "Zed.preset" }));
    EXPECT_EQ (childNames (manager.getCategoryTree (1)), juce::StringArray ({ "Aa.preset", "Old" }));
    EXPECT_EQ (childNames (manager.getCategoryTree (2)), juce::StringArray ({ "Aa.preset", "Brisalto.preset" }));
    EXPECT_EQ (manager.findDefaultPreset(), manager.getCategoryTree (0).getChild (0));
}

TEST_F (PresetIndex, ADefaultPresetInAFactorySubFolderIsNotTheDefault)
{
    writePreset (factoryFolder().getChildFile ("Archive/Brisalto.preset"), 1);
    writePreset (factoryFolder().getChildFile ("Zed.preset"), 1);

    const auto processor = makeProcessor();
    auto& manager = *processor->presetManager;

    EXPECT_FALSE (manager.findDefaultPreset().isValid());
    EXPECT_EQ (childNames (manager.getCategoryTree (0)), juce::StringArray ({ "Archive", "Zed.preset" }));
}

TEST_F (PresetIndex, AnIndexFileWithAnotherRootKeepsItsRootNameButIsRebuiltFromTheDisk)
{
    writePreset (userFolder().getChildFile ("Mine.preset"), 1);
    dataFolder().createDirectory();
    indexFile().replaceWithText ("<Library version=\"2\"><Factory><presets name=\"Stale\"/></Factory></Library>");

    const auto processor = makeProcessor();
    auto& manager = *processor->presetManager;

    EXPECT_EQ (manager.index.getType().toString(), "Library");
    EXPECT_EQ (manager.index.getNumProperties(), 0);
    EXPECT_EQ (childNames (manager.getCategoryTree (0)), juce::StringArray());
    EXPECT_EQ (childNames (manager.getCategoryTree (2)), juce::StringArray ({ "Mine.preset" }));

    const auto written = juce::XmlDocument::parse (indexFile());
    ASSERT_NE (written, nullptr);
    EXPECT_TRUE (written->hasTagName ("Library"));
    EXPECT_EQ (written->getNumAttributes(), 0);
    EXPECT_EQ (written->getNumChildElements(), 3);
}

TEST_F (PresetIndex, AnIndexFileDeletedWhileRunningIsWrittenAgainByTheNextLoad)
{
    const auto processor = makeProcessor();
    writePreset (userFolder().getChildFile ("Later.preset"), 1);
    indexFile().deleteFile();

    processor->presetManager->loadIndex();

    EXPECT_TRUE (contentOf (indexFile()).contains ("Later.preset"));
}

TEST_F (PresetIndex, CategoryFoldersAreCreatedOnDemandAndUnknownKindsGiveNoFolder)
{
    const auto processor = makeProcessor();
    auto& manager = *processor->presetManager;
    root.getChildFile ("common").deleteRecursively();

    EXPECT_EQ (manager.getCategoryFolder (1), factoryFolder());
    EXPECT_TRUE (factoryFolder().isDirectory());

    const juce::File expectedFolders[] = { dataFolder(), factoryFolder(), artistsFolder(), userFolder() };

    for (int kind = 0; kind < 4; ++kind)
        EXPECT_EQ (manager.getCategoryFolder (kind), expectedFolders[kind]) << "kind " << kind;

    for (auto kind : { -1, 4 })
        EXPECT_EQ (manager.getCategoryFolder (kind), juce::File()) << "kind " << kind;
}

TEST_F (PresetIndex, APresetPathFollowsTheNodesPlaceInTheIndex)
{
    writePreset (factoryFolder().getChildFile ("Sub/Deeper/X.preset"), 1);
    writePreset (artistsFolder().getChildFile ("LOUD.PRESET"), 1);

    const auto processor = makeProcessor();
    auto& manager = *processor->presetManager;
    const auto factoryNode = manager.getCategoryTree (0);
    const auto subNode = factoryNode.getChild (0);
    const auto deepPreset = subNode.getChild (0).getChild (0);
    const auto loudPreset = manager.getCategoryTree (1).getChild (0);

    EXPECT_EQ (manager.getPresetPath (deepPreset), factoryFolder().getChildFile ("Sub/Deeper/X.preset"));
    EXPECT_EQ (manager.getPresetPath (loudPreset), artistsFolder().getChildFile ("LOUD.PRESET"));
    EXPECT_EQ (manager.getPresetPath (subNode), factoryFolder().getChildFile ("Sub.preset"));

    EXPECT_EQ (manager.getCategoryOf (deepPreset), 0);
    EXPECT_EQ (manager.getCategoryOf (subNode), 0);
    EXPECT_EQ (manager.getCategoryOf (loudPreset), 1);
    EXPECT_EQ (manager.getCategoryOf (factoryNode), -1);
    EXPECT_EQ (manager.getCategoryOf (juce::ValueTree()), -1);
}
