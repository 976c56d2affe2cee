/*
 * Tests how the preset library handles symbolic links. A linked folder whose real path is not
 * valid UTF-8 is listed and loaded under the link's own name. Deleting a preset that is a link
 * removes only the link. An index file that is a dangling link is replaced where it stands. Where
 * a juce::File cannot name a path, the tests build the library with raw POSIX calls. They then
 * build a processor so the library is scanned, and check the category tree, the loaded gain and
 * what is left on disk.
 */
#include "presets/ForeignBytes.h"
#include "presets/PresetLibraryTest.h"

#include <filesystem>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace
{
/** A folder of presets whose real path holds the bytes, followed by a long tail of
    ordinary folder names. It is made with the system's own calls: a juce::String cannot
    hold its path.
*/
std::string makeFolderWithForeignPath (const juce::File& base, const char* bytes)
{
    // The bytes sit inside one folder name between ordinary text, so every other component of the
    // path stays readable; create_directories also makes the missing parents.
    const auto path = base.getFullPathName().toStdString() + "/Pack 5" + bytes + ordinaryTail;
    std::filesystem::create_directories (path);
    return path;
}

// Writes the blob through a std::string path, so a file can be made under a folder that a
// juce::String could not name. O_TRUNC empties any file already there. ASSERT_GE returns from this
// helper only, so the caller carries on after a failed open.
void writeRawPreset (const std::string& path, const juce::MemoryBlock& blob)
{
    const auto descriptor = open (path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE (descriptor, 0) << "the test cannot write " << path;
    // A short write fails the check without stopping the helper, so the descriptor is still
    // closed.
    EXPECT_EQ (write (descriptor, blob.getData(), blob.getSize()), (ssize_t) blob.getSize());
    close (descriptor);
}
} // namespace

using PresetLinks = PresetLibraryTest;

TEST_F (PresetLinks, AFolderLinkWhoseTargetPathIsNotUtf8IsListedUnderItsOwnNameAndItsPresetsLoad)
{
    // Each byte sequence is its own case. Both trees are removed first so that the previous case's
    // link and target do not show up in this scan.
    for (const auto& foreign : foreignBytes)
    {
        SCOPED_TRACE (foreign.description);
        removeTree (root.getChildFile ("archive"));
        removeTree (userFolder());

        // The ordinary preset has gain 61 and the linked one 42, so the gain read back tells which
        // file was loaded.
        const auto mine = writePreset (userFolder().getChildFile ("Mine.preset"), 61);
        const auto target = makeFolderWithForeignPath (root.getChildFile ("archive"), foreign.bytes);
        writeRawPreset (target + "/Chorus.preset", presetBlob (42));
        const auto link = userFolder().getChildFile ("Old pack");
        // The link's own path is plain UTF-8; only its target holds the foreign bytes, so the
        // library can name everything through the link.
        ASSERT_EQ (symlink (target.c_str(), link.getFullPathName().toRawUTF8()), 0);

        const auto processor = makeProcessor();
        auto& manager = *processor->presetManager;
        const auto userFolderNode = manager.getCategoryTree (2);

        ASSERT_EQ (childNames (userFolderNode).joinIntoString (", "), "Mine.preset, Old pack")
            << "the library loads, with the linked folder under the link's own name";
        const auto linkedFolderNode = userFolderNode.getChild (1);
        ASSERT_EQ (childNames (linkedFolderNode).joinIntoString (", "), "Chorus.preset");
        EXPECT_EQ (linkedFolderNode.getChild (0)["path"].toString(), link.getChildFile ("Chorus.preset").getFullPathName())
            << "the preset is named by a path through the link, which a state can hold";

        // Selecting each preset in turn proves that both load. The linked one sets the gain to 42,
        // then the ordinary one sets 61 and its own path becomes the state's path.
        EXPECT_TRUE (manager.selectPreset (linkedFolderNode.getChild (0)));
        EXPECT_EQ (inputGainOf (*processor), 42.0f) << "the preset in the linked folder plays";
        EXPECT_TRUE (manager.selectPreset (userFolderNode.getChild (0)));
        EXPECT_EQ (inputGainOf (*processor), 61.0f);
        EXPECT_EQ (statePathOf (*processor), mine.getFullPathName());
    }

    // The root goes only after the loop; each case removed only the archive and user folders.
    removeTree (root);
}

TEST_F (PresetLinks, DeletingAPresetThatIsADanglingLinkRemovesTheLinkAndTouchesNothingElse)
{
    const auto missing = root.getChildFile ("elsewhere/Gone.preset");
    const auto link = userFolder().getChildFile ("Gone.preset");
    writePreset (userFolder().getChildFile ("Lead.preset"), 61);
    // The target's parent folder is never made, so the link dangles from the start. It is still
    // listed, and it sorts before "Lead.preset".
    ASSERT_EQ (symlink (missing.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

    const auto processor = makeProcessor();
    auto& manager = *processor->presetManager;
    ASSERT_EQ (childNames (manager.getCategoryTree (2)).joinIntoString (", "), "Gone.preset, Lead.preset");

    manager.selectPreset (manager.getCategoryTree (2).getChild (0));
    manager.deleteCurrentPreset();

    EXPECT_FALSE (entryExists (link)) << "the dangling link is deleted";
    // The target must still be absent after the delete, so the removal did not follow the link and
    // create anything there.
    EXPECT_FALSE (entryExists (missing)) << "nothing is made where it pointed";
    EXPECT_EQ (childNames (manager.getCategoryTree (2)).joinIntoString (", "), "Lead.preset")
        << "the deleted preset is not listed again after the rescan";
}

TEST_F (PresetLinks, DeletingAPresetThatLinksToAFileRemovesOnlyTheLink)
{
    const auto shared = writePreset (root.getChildFile ("elsewhere/Shared.preset"), 42);
    const auto link = userFolder().getChildFile ("Shared.preset");
    // Made by hand because no preset is written into the user folder before the link is placed
    // there.
    userFolder().createDirectory();
    ASSERT_EQ (symlink (shared.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

    const auto processor = makeProcessor();
    auto& manager = *processor->presetManager;
    ASSERT_TRUE (manager.selectPreset (manager.getCategoryTree (2).getChild (0)));
    manager.deleteCurrentPreset();

    EXPECT_FALSE (entryExists (link));
    EXPECT_TRUE (shared.existsAsFile()) << "the file the link led to stays";
}

TEST_F (PresetLinks, AnIndexFileThatIsADanglingLinkIsReplacedAndNothingIsMadeAtItsTarget)
{
    const auto target = root.getChildFile ("elsewhere/index.xml");
    writePreset (userFolder().getChildFile ("Lead.preset"), 61);
    dataFolder().createDirectory();
    target.getParentDirectory().createDirectory();
    // Both the data folder and the target's parent exist, so a write that followed the link would
    // succeed in creating the target; the test shows that none does.
    ASSERT_EQ (symlink (target.getFullPathName().toRawUTF8(), indexFile().getFullPathName().toRawUTF8()), 0);

    // Two constructions. The first meets the dangling link, and the second reads whatever the
    // first left behind.
    for (int construction = 0; construction < 2; ++construction)
        makeProcessor();

    EXPECT_FALSE (entryExists (target)) << "no file is made outside the data folder";
    EXPECT_FALSE (isLink (indexFile())) << "the index replaces the link";
    EXPECT_TRUE (contentOf (indexFile()).contains ("Lead.preset"));
}
