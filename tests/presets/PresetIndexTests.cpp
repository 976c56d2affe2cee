/*
 * Checks how the preset manager builds its index of the factory, artists and user preset folders
 * and writes it to files.xml. Each test lays out files and folders under the fixture's temporary
 * root and constructs a processor, whose construction builds the index. It then compares the
 * written file text, the category trees from getCategoryTree, or the folders and paths the manager
 * reports. Expected file text is built line by line and joined with CRLF endings, so each
 * comparison is byte for byte. Later tests cover a stale root element, a deleted or linked index
 * file, a missing data folder, and a large name set whose order and escaping are pinned.
 */
#include "presets/PresetLibraryTest.h"

#include <iterator>
#include <vector>

namespace
{
// Joins the lines with CRLF and appends one more break, so the result ends with a line end as the
// written index does; {"a", "b"} gives "a\r\nb\r\n".
juce::String withLineEnds (const juce::StringArray& lines)
{
    return lines.joinIntoString ("\r\n") + "\r\n";
}
} // namespace

using PresetIndex = PresetLibraryTest;

// Nothing exists before construction, so constructing the processor alone must create all three
// category folders and write the index.
TEST_F (PresetIndex, OnAFirstStartEveryFolderIsCreatedAndTheIndexListsThreeEmptyCategories)
{
    const auto processor = makeProcessor();

    EXPECT_TRUE (factoryFolder().isDirectory());
    EXPECT_TRUE (artistsFolder().isDirectory());
    EXPECT_TRUE (userFolder().isDirectory());

    // The root Files holds one element per category, each wrapping a presets element named after
    // its category; an empty one is self-closed.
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

// Nested folders become presets elements and an empty folder is kept. A file counts as a preset by
// its extension in any letter case (LOUD.PRESET), while Notes.txt and README are left out.
TEST_F (PresetIndex, TheIndexFileMirrorsTheLibraryByteForByte)
{
    // This name makes the element long enough that the expected text below puts the path attribute
    // on its own indented continuation line.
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

    // Paths in the index are absolute, so the expected text is built from the fixture's real
    // folder paths.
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

// Folders and presets are sorted together by name, not folders first: Bass falls between the Alpha
// presets and Zed. Brisalto.preset leads only in the factory category; in the artists and user
// categories it takes its place by name.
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

    // Letter case is ignored and numbers compare by value: "alpha 9" comes before "alpha 10"
    // because 9 < 10, where a plain text compare would put the "1" of 10 first.
    EXPECT_EQ (childNames (manager.getCategoryTree (0)),
               juce::StringArray ({ "Brisalto.preset", "Alpha 9.preset", "alpha 10.preset", "Bass", "Zed.preset" }));
    EXPECT_EQ (childNames (manager.getCategoryTree (1)), juce::StringArray ({ "Aa.preset", "Old" }));
    EXPECT_EQ (childNames (manager.getCategoryTree (2)), juce::StringArray ({ "Aa.preset", "Brisalto.preset" }));
    // ValueTree equality compares the shared node, so the default must be the very node at the
    // head of the factory tree.
    EXPECT_EQ (manager.findDefaultPreset(), manager.getCategoryTree (0).getChild (0));
}

// A Brisalto.preset under Archive is not the default, and the tree is invalid. Archive still comes
// before Zed, which is plain name order, so the preset gains no lead.
TEST_F (PresetIndex, ADefaultPresetInAFactorySubFolderIsNotTheDefault)
{
    writePreset (factoryFolder().getChildFile ("Archive/Brisalto.preset"), 1);
    writePreset (factoryFolder().getChildFile ("Zed.preset"), 1);

    const auto processor = makeProcessor();
    auto& manager = *processor->presetManager;

    EXPECT_FALSE (manager.findDefaultPreset().isValid());
    EXPECT_EQ (childNames (manager.getCategoryTree (0)), juce::StringArray ({ "Archive", "Zed.preset" }));
}

// The stale index has root Library with a version attribute and a Stale folder. The root's tag
// survives, but its attributes are dropped and the categories are rebuilt from the folders on
// disk.
TEST_F (PresetIndex, AnIndexFileWithAnotherRootKeepsItsRootNameButIsRebuiltFromTheDisk)
{
    writePreset (userFolder().getChildFile ("Mine.preset"), 1);
    dataFolder().createDirectory();
    indexFile().replaceWithText ("<Library version=\"2\"><Factory><presets name=\"Stale\"/></Factory></Library>");

    const auto processor = makeProcessor();
    auto& manager = *processor->presetManager;

    // index is the manager's in-memory tree; it keeps the old root type while losing every
    // property.
    EXPECT_EQ (manager.index.getType().toString(), "Library");
    EXPECT_EQ (manager.index.getNumProperties(), 0);
    EXPECT_EQ (childNames (manager.getCategoryTree (0)), juce::StringArray());
    EXPECT_EQ (childNames (manager.getCategoryTree (2)), juce::StringArray ({ "Mine.preset" }));

    // The file on disk must agree with the tree: a Library root, no attributes and the three
    // category elements.
    const auto written = juce::XmlDocument::parse (indexFile());
    ASSERT_NE (written, nullptr);
    EXPECT_TRUE (written->hasTagName ("Library"));
    EXPECT_EQ (written->getNumAttributes(), 0);
    EXPECT_EQ (written->getNumChildElements(), 3);
}

// loadIndex can run again after construction. It rescans, so it finds the preset added later, and
// it writes the index that was deleted meanwhile.
TEST_F (PresetIndex, AnIndexFileDeletedWhileRunningIsWrittenAgainByTheNextLoad)
{
    const auto processor = makeProcessor();
    writePreset (userFolder().getChildFile ("Later.preset"), 1);
    indexFile().deleteFile();

    processor->presetManager->loadIndex();

    EXPECT_TRUE (contentOf (indexFile()).contains ("Later.preset"));
}

// "Lead 1" and "Lead 2" have the same length, so only a compare of the text itself sees the
// rename. Afterwards the index is replaced by a link to a file elsewhere, and the next load must
// put a regular file in its place.
TEST_F (PresetIndex, AnIndexFileIsWrittenAgainWhenItsTextDiffersEvenAtTheSameLengthOrWhenItIsALink)
{
    writePreset (userFolder().getChildFile ("Lead 1.preset"), 1);
    // The processor is a temporary: constructing it writes the index, and it is destroyed at the
    // end of the statement.
    makeProcessor();
    const auto writtenText = contentOf (indexFile());

    userFolder().getChildFile ("Lead 1.preset").moveFileTo (userFolder().getChildFile ("Lead 2.preset"));
    makeProcessor();

    EXPECT_EQ (contentOf (indexFile()), writtenText.replace ("Lead 1.preset", "Lead 2.preset"))
        << "a preset renamed to a name of the same length is shown under its new name";

    const auto elsewhere = root.getChildFile ("elsewhere.xml");
    ASSERT_TRUE (indexFile().moveFileTo (elsewhere));
    // Creates a link at the index path leading to elsewhere.xml, replacing anything already at
    // that path.
    ASSERT_TRUE (elsewhere.createSymbolicLink (indexFile(), true));
    makeProcessor();

    EXPECT_FALSE (indexFile().isSymbolicLink()) << "the index is written as a file of its own, as it always was";
    // The library is unchanged since elsewhere.xml was written, so the rebuilt file holds the same
    // text.
    EXPECT_EQ (contentOf (indexFile()), contentOf (elsewhere));
}

// Deleting the common folder after construction means the factory folder must be made again when
// it is asked for. getCategoryFolder numbers kinds differently from getCategoryTree: 0 is the data
// folder, 1 factory, 2 artists and 3 user.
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

// The manager is rebuilt with an empty data folder. The factory and artists categories then have
// no folder and no presets, yet the user folder still loads, saves and deletes presets.
TEST_F (PresetIndex, WithoutADataFolderNothingIsMadeAndTheUserPresetsWorkAlone)
{
    writePreset (userFolder().getChildFile ("Mine.preset"), 21);
    const auto processor = makeProcessor();

    // A child of an empty folder is a path at the root of the disk, where the library's
    // parts would then be made.
    const juce::File rootEntries[] = { juce::File ("/files.xml"), juce::File ("/Presets") };
    // Records what existed before, so only entries this test made are reported and removed at the
    // end.
    std::vector<bool> existedBefore;

    for (const auto& entry : rootEntries)
        existedBefore.push_back (entryExists (entry));

    // Replaces the manager with one given an empty File as data folder, keeping the processor's
    // user folder, parameter state, title and product code.
    processor->presetManager = std::make_unique<quendal::PresetManager> (processor.get(), juce::File(), processor->getUserPresetFolder(),
                                                                         &processor->valueTreeState, processor->title, processor->productCode);
    auto& manager = *processor->presetManager;
    manager.selectDefaultPreset();

    for (int kind = 0; kind < 3; ++kind)
        EXPECT_EQ (manager.getCategoryFolder (kind).getFullPathName(), juce::String()) << "kind " << kind << " has a folder without a data folder";

    EXPECT_EQ (manager.getCategoryTree (0).getNumChildren(), 0) << "the factory category lists presets from somewhere";
    EXPECT_EQ (manager.getCategoryTree (1).getNumChildren(), 0) << "the artists category lists presets from somewhere";
    EXPECT_EQ (childNames (manager.getCategoryTree (2)), juce::StringArray ("Mine.preset"));
    EXPECT_TRUE (manager.selectPreset (manager.getCategoryTree (2).getChild (0)));
    // Mine.preset was written with input gain 21, so selecting it must set gain_Input to 21.
    EXPECT_EQ (inputGainOf (*processor), 21.0f) << "the user preset is not loaded";

    manager.setPresetName ("Another");
    EXPECT_TRUE (manager.saveCurrentPreset()) << "a save into the user folder is refused";
    EXPECT_TRUE (userFolder().getChildFile ("Another.preset").existsAsFile());

    // Deleting removes both the file and its node, leaving the user category as before the save.
    manager.deleteCurrentPreset();
    EXPECT_FALSE (userFolder().getChildFile ("Another.preset").exists()) << "the saved preset is not deleted";
    EXPECT_EQ (childNames (manager.getCategoryTree (2)), juce::StringArray ("Mine.preset"));

    for (size_t i = 0; i < std::size (rootEntries); ++i)
    {
        // Only entries absent before and present now count. entryExists uses lstat, so a link left
        // at the root counts even if its target is gone.
        if (! existedBefore[i] && entryExists (rootEntries[i]))
        {
            ADD_FAILURE() << rootEntries[i].getFullPathName() << " was made at the root of the disk";
            removeTree (rootEntries[i]);
        }
    }
}

// A node's path joins the category folder with the names of the nodes leading down to it.
// ".preset" is added only when a name lacks it in any letter case, so the folder node Sub maps to
// Sub.preset while LOUD.PRESET is unchanged.
TEST_F (PresetIndex, APresetPathFollowsTheNodesPlaceInTheIndex)
{
    writePreset (factoryFolder().getChildFile ("Sub/Deeper/X.preset"), 1);
    writePreset (artistsFolder().getChildFile ("LOUD.PRESET"), 1);

    const auto processor = makeProcessor();
    auto& manager = *processor->presetManager;
    const auto factoryNode = manager.getCategoryTree (0);
    const auto subNode = factoryNode.getChild (0);
    // Sub is the factory root's only child and Deeper is Sub's only child, so child 0 at each
    // level reaches X.preset.
    const auto deepPreset = subNode.getChild (0).getChild (0);
    const auto loudPreset = manager.getCategoryTree (1).getChild (0);

    EXPECT_EQ (manager.getPresetPath (deepPreset), factoryFolder().getChildFile ("Sub/Deeper/X.preset"));
    EXPECT_EQ (manager.getPresetPath (loudPreset), artistsFolder().getChildFile ("LOUD.PRESET"));
    EXPECT_EQ (manager.getPresetPath (subNode), factoryFolder().getChildFile ("Sub.preset"));

    // getCategoryOf gives the category for nodes inside a category tree and -1 for the category
    // root itself or an invalid tree.
    EXPECT_EQ (manager.getCategoryOf (deepPreset), 0);
    EXPECT_EQ (manager.getCategoryOf (subNode), 0);
    EXPECT_EQ (manager.getCategoryOf (loudPreset), 1);
    EXPECT_EQ (manager.getCategoryOf (factoryNode), -1);
    EXPECT_EQ (manager.getCategoryOf (juce::ValueTree()), -1);
}

namespace
{
/** Names that differ only in spaces, in letter case or in numbers, folders among them,
    and names that the index file must escape or wrap: more than the sort of one folder
    handles by insertion alone. Two names of one kind (two presets, or two folders) that
    differ only in letter case would first be ordered as the system lists them, which
    differs between file systems; such names are set as a folder beside a preset here.
*/
constexpr const char* userPresetNames[] = {
    "Pad 2.preset", "Pad 10.preset", "Pad 1.preset", "pad2.preset", "Pad10.preset", "P ad 10.preset",
    "Pad 9.preset", "Pad 100.preset", "Pad 2b.preset", "Soft Pad.preset", "SoftPad.preset", "soft pad .preset",
    "S oftPad.preset", "Lead 3.preset", "Lead3.preset", "lead 30.preset", "Lead 4.preset", "Bass.preset",
    "B ass.preset", "Rock & Roll.preset", "<Lead> \"Hi\" It's.preset", "Cr\xc3\xa8me Br\xc3\xbbl\xc3\xa9" "e.preset",
    "\xc3\x9cn\xc3\xaf 2.preset", "\xc3\x9cn\xc3\xaf 10.preset", "\xe6\x97\xa5\xe6\x9c\xac.preset",
    "A Very Long Name For A Preset That Goes Past Sixty Characters.preset",
    "Lead 3/x 2.preset", "Lead 3/x 10.preset", "Lead 3/X2.preset", "Pad 3/Inner.preset", "SOFT PAD.preset/Hidden.preset",
};

// BASS.PRESET is a folder whose name ends in the extension in capitals; it must stay a presets
// element and not be read as a preset file.
constexpr const char* userEmptyFolders[] = { "Empty", "BASS.PRESET" };

/** The order and the file text for the library above, as the index has always been
    written: the default preset first, then names compared without spaces or case and
    numbers by value; "{factory}" and "{user}" stand for the two folders' paths.
*/
constexpr const char* expectedOutline[] = {
    "Factory",
    "  presets Factory",
    "    preset Brisalto.preset",
    "    preset Alpha.preset",
    "    preset Zed 9.preset",
    "    preset Zed9.preset",
    "    preset Zed 10.preset",
    "Artists",
    "  presets Artists",
    "User",
    "  presets User",
    "    preset <Lead> \"Hi\" It's.preset",
    "    preset \xc3\x9cn\xc3\xaf 2.preset",
    "    preset \xc3\x9cn\xc3\xaf 10.preset",
    "    preset \xe6\x97\xa5\xe6\x9c\xac.preset",
    "    preset A Very Long Name For A Preset That Goes Past Sixty Characters.preset",
    "    presets BASS.PRESET",
    "    preset B ass.preset",
    "    preset Bass.preset",
    "    preset Cr\xc3\xa8me Br\xc3\xbbl\xc3\xa9" "e.preset",
    "    presets Empty",
    "    presets Lead 3",
    "      preset x 2.preset",
    "      preset X2.preset",
    "      preset x 10.preset",
    "    preset Lead3.preset",
    "    preset Lead 3.preset",
    "    preset Lead 4.preset",
    "    preset lead 30.preset",
    "    preset Pad 1.preset",
    "    preset Pad 2.preset",
    "    preset pad2.preset",
    "    preset Pad 2b.preset",
    "    presets Pad 3",
    "      preset Inner.preset",
    "    preset Pad 9.preset",
    "    preset P ad 10.preset",
    "    preset Pad 10.preset",
    "    preset Pad10.preset",
    "    preset Pad 100.preset",
    "    preset Rock & Roll.preset",
    "    presets SOFT PAD.preset",
    "      preset Hidden.preset",
    "    preset S oftPad.preset",
    "    preset soft pad .preset",
    "    preset Soft Pad.preset",
    "    preset SoftPad.preset",
};

// The same library as file text. Markup characters become entities, the apostrophe is left as is,
// characters outside ASCII appear as numeric character references, and the long name wraps its
// path onto a continuation line.
constexpr const char* expectedIndexLines[] = {
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
    "",
    "<Files>",
    "  <Factory>",
    "    <presets name=\"Factory\">",
    "      <preset name=\"Brisalto.preset\" path=\"{factory}/Brisalto.preset\"/>",
    "      <preset name=\"Alpha.preset\" path=\"{factory}/Alpha.preset\"/>",
    "      <preset name=\"Zed 9.preset\" path=\"{factory}/Zed 9.preset\"/>",
    "      <preset name=\"Zed9.preset\" path=\"{factory}/Zed9.preset\"/>",
    "      <preset name=\"Zed 10.preset\" path=\"{factory}/Zed 10.preset\"/>",
    "    </presets>",
    "  </Factory>",
    "  <Artists>",
    "    <presets name=\"Artists\"/>",
    "  </Artists>",
    "  <User>",
    "    <presets name=\"User\">",
    "      <preset name=\"&lt;Lead&gt; &quot;Hi&quot; It's.preset\" path=\"{user}/&lt;Lead&gt; &quot;Hi&quot; It's.preset\"/>",
    "      <preset name=\"&#220;n&#239; 2.preset\" path=\"{user}/&#220;n&#239; 2.preset\"/>",
    "      <preset name=\"&#220;n&#239; 10.preset\" path=\"{user}/&#220;n&#239; 10.preset\"/>",
    "      <preset name=\"&#26085;&#26412;.preset\" path=\"{user}/&#26085;&#26412;.preset\"/>",
    "      <preset name=\"A Very Long Name For A Preset That Goes Past Sixty Characters.preset\"",
    "              path=\"{user}/A Very Long Name For A Preset That Goes Past Sixty Characters.preset\"/>",
    "      <presets name=\"BASS.PRESET\"/>",
    "      <preset name=\"B ass.preset\" path=\"{user}/B ass.preset\"/>",
    "      <preset name=\"Bass.preset\" path=\"{user}/Bass.preset\"/>",
    "      <preset name=\"Cr&#232;me Br&#251;l&#233;e.preset\" path=\"{user}/Cr&#232;me Br&#251;l&#233;e.preset\"/>",
    "      <presets name=\"Empty\"/>",
    "      <presets name=\"Lead 3\">",
    "        <preset name=\"x 2.preset\" path=\"{user}/Lead 3/x 2.preset\"/>",
    "        <preset name=\"X2.preset\" path=\"{user}/Lead 3/X2.preset\"/>",
    "        <preset name=\"x 10.preset\" path=\"{user}/Lead 3/x 10.preset\"/>",
    "      </presets>",
    "      <preset name=\"Lead3.preset\" path=\"{user}/Lead3.preset\"/>",
    "      <preset name=\"Lead 3.preset\" path=\"{user}/Lead 3.preset\"/>",
    "      <preset name=\"Lead 4.preset\" path=\"{user}/Lead 4.preset\"/>",
    "      <preset name=\"lead 30.preset\" path=\"{user}/lead 30.preset\"/>",
    "      <preset name=\"Pad 1.preset\" path=\"{user}/Pad 1.preset\"/>",
    "      <preset name=\"Pad 2.preset\" path=\"{user}/Pad 2.preset\"/>",
    "      <preset name=\"pad2.preset\" path=\"{user}/pad2.preset\"/>",
    "      <preset name=\"Pad 2b.preset\" path=\"{user}/Pad 2b.preset\"/>",
    "      <presets name=\"Pad 3\">",
    "        <preset name=\"Inner.preset\" path=\"{user}/Pad 3/Inner.preset\"/>",
    "      </presets>",
    "      <preset name=\"Pad 9.preset\" path=\"{user}/Pad 9.preset\"/>",
    "      <preset name=\"P ad 10.preset\" path=\"{user}/P ad 10.preset\"/>",
    "      <preset name=\"Pad 10.preset\" path=\"{user}/Pad 10.preset\"/>",
    "      <preset name=\"Pad10.preset\" path=\"{user}/Pad10.preset\"/>",
    "      <preset name=\"Pad 100.preset\" path=\"{user}/Pad 100.preset\"/>",
    "      <preset name=\"Rock &amp; Roll.preset\" path=\"{user}/Rock &amp; Roll.preset\"/>",
    "      <presets name=\"SOFT PAD.preset\">",
    "        <preset name=\"Hidden.preset\" path=\"{user}/SOFT PAD.preset/Hidden.preset\"/>",
    "      </presets>",
    "      <preset name=\"S oftPad.preset\" path=\"{user}/S oftPad.preset\"/>",
    "      <preset name=\"soft pad .preset\" path=\"{user}/soft pad .preset\"/>",
    "      <preset name=\"Soft Pad.preset\" path=\"{user}/Soft Pad.preset\"/>",
    "      <preset name=\"SoftPad.preset\" path=\"{user}/SoftPad.preset\"/>",
    "    </presets>",
    "  </User>",
    "</Files>",
};

// The template takes the array's length from its type. Each entry is read as UTF-8 rather than
// through the plain char* conversion, so multi-byte names match the names read back from disk.
template <size_t numLines>
juce::StringArray utf8Lines (const char* const (&lines)[numLines])
{
    juce::StringArray result;

    for (const auto* line : lines)
        result.add (juce::CharPointer_UTF8 (line));

    return result;
}

/** The index as one line per node, its type and name indented by its depth: the order a
    user sees.
*/
void appendOutline (const juce::ValueTree& node, const juce::String& indent, juce::StringArray& outline)
{
    for (const auto& child : node)
    {
        // trimEnd drops the trailing separator when a node has no name attribute: a category
        // element gives "Factory", not "Factory ".
        outline.add ((indent + child.getType().toString() + " " + child["name"].toString()).trimEnd());
        // Each level down adds two spaces, so a node's depth shows in its indent.
        appendOutline (child, indent + "  ", outline);
    }
}
} // namespace

// Names that differ only in spaces, letter case or numbers must keep their pinned order. In the
// factory, "Zed 9" and "Zed9" both read as zed9 with spaces ignored, and both come before "Zed 10"
// because 9 < 10.
TEST_F (PresetIndex, TheIndexOrderAndFileTextAreKeptForNamesThatDifferOnlyInSpacesCaseAndNumbers)
{
    for (const auto* name : userPresetNames)
        writePreset (userFolder().getChildFile (juce::CharPointer_UTF8 (name)), 1);

    for (const auto* name : userEmptyFolders)
        userFolder().getChildFile (name).createDirectory();

    for (const auto* name : { "Brisalto.preset", "Zed 10.preset", "Zed 9.preset", "Zed9.preset", "Alpha.preset" })
        writePreset (factoryFolder().getChildFile (name), 1);

    const auto processor = makeProcessor();

    juce::StringArray outline;
    // Starting at the index root, the outline's top lines are the category elements, which carry
    // no name.
    appendOutline (processor->presetManager->index, {}, outline);
    EXPECT_EQ (outline.joinIntoString ("\n"), utf8Lines (expectedOutline).joinIntoString ("\n"))
        << "the presets are listed in the order they always were";

    auto indexLines = utf8Lines (expectedIndexLines);

    // The placeholders become the fixture's absolute folder paths, since the index stores full
    // paths.
    for (auto& line : indexLines)
        line = line.replace ("{factory}", factoryFolder().getFullPathName()).replace ("{user}", userFolder().getFullPathName());

    EXPECT_EQ (contentOf (indexFile()), withLineEnds (indexLines)) << "files.xml is written byte for byte as it always was";
}
