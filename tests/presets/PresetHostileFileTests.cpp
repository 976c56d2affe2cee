/*
 * Feeds the preset library hostile input and checks that it neither hangs nor loads anything it
 * should refuse. The input includes malformed or oversized XML in a preset, in the default preset
 * and in the index file; file and folder names that are not UTF-8 or that a state cannot hold;
 * FIFOs and links to /dev/zero; and folder links that multiply paths or reach huge trees. Every
 * step that could block runs through finishOrAbort, which ends the program if the step runs past
 * five minutes. Input gain shows which state is live: a well-formed hostile body sets it to 3, and
 * the defaults leave it at 50.
 */
#include "presets/PresetLibraryTest.h"

#include "processor/HostileXmlTexts.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <map>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr float defaultInputGain = 50.0f;
// The size bound passed to hostileXmlTexts: 1 << 20 bytes, one mebibyte.
constexpr size_t stateSizeLimit = (size_t) 1 << 20;
constexpr float hostileInputGain = 3.0f;
// The body placed inside each hostile text. When the text is well formed, loading it sets the
// input gain to 3, which matches hostileInputGain.
const std::string hostileBody ("<PARAM id=\"gain_Input\" value=\"3\"/>");
// Only a real hang takes this long: every step guarded here finishes in seconds even on
// a loaded machine under the sanitizers, and the test's own time-out is longer still.
constexpr auto patience = std::chrono::minutes (5);

/** Runs the step on a thread of its own. A step still running after five minutes ends
    the test program at once, so that a hang fails its test with a message that names it.
*/
template <typename Step>
void finishOrAbort (const juce::String& what, Step&& step)
{
    std::promise<void> finished;
    auto future = finished.get_future();
    // The worker captures step and finished by reference, so both must outlive it. The join below,
    // or the abort before it, makes sure they do.
    std::thread worker ([&] { step(); finished.set_value(); });

    if (future.wait_for (patience) != std::future_status::ready)
    {
        std::cerr << what << " did not finish within five minutes: the plug-in hangs" << std::endl;
        // The process is aborted rather than the function returning. The worker is still running
        // and still refers to this frame, and destroying a joinable std::thread would call
        // std::terminate anyway.
        std::abort();
    }

    worker.join();
}

// A way to make something at a path that is not a regular file, with a label for messages. make
// returns false when the system refuses.
struct SpecialFile
{
    const char* description;
    bool (*make) (const juce::File&);
};

bool makeFifo (const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    // Opening a FIFO for reading blocks until a writer opens it, so a reader that opens the preset
    // plainly would wait forever.
    return mkfifo (file.getFullPathName().toRawUTF8(), 0644) == 0;
}

bool makeLinkToDevZero (const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    // Reading /dev/zero never reaches end of file, so a reader that reads to the end never stops.
    // The true argument replaces anything already at the link's path.
    return juce::File ("/dev/zero").createSymbolicLink (file, true);
}

constexpr SpecialFile specialFiles[] = {
    { "a FIFO", makeFifo },
    { "a link to /dev/zero", makeLinkToDevZero },
};

// Creates any missing parent folders, then replaces the whole file with the given bytes.
void writeBytes (const juce::File& file, const juce::MemoryBlock& content)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithData (content.getData(), content.getSize());
}

// Resolves links and dot segments, so one file reached through different links compares equal. The
// error_code overload returns an empty path on failure instead of throwing.
juce::String realPathOf (const juce::String& path)
{
    std::error_code error;
    return std::filesystem::canonical (path.toStdString(), error).string();
}

// Counts preset nodes at any depth: a preset node counts one, and any other node is walked into.
int countPresetNodes (const juce::ValueTree& node)
{
    int count = 0;

    for (const auto& child : node)
        count += child.hasType ("preset") ? 1 : countPresetNodes (child);

    return count;
}

/** A name that is not UTF-8 but that a lax decoder reads as a separator followed by the
    name of a real preset beside it.
*/
struct AliasingName
{
    const char* description;
    const char* rawName;
};

// Each raw name is "x", then the byte sequence its description names, then "a.preset". The name is
// split into two literals so that the hex escape ends before the letter a, which would otherwise
// be read as one more hex digit.
constexpr AliasingName aliasingNames[] = {
    { "an overlong '/' in two bytes",   "x\xc0\xaf" "a.preset" },
    { "an overlong '/' in three bytes", "x\xe0\x80\xaf" "a.preset" },
    { "an overlong '/' in four bytes",  "x\xf0\x80\x80\xaf" "a.preset" },
};

/** The file is made with the system's own calls: a juce::String cannot hold its name. */
void writeRawFile (const juce::File& folder, const char* rawName, const juce::MemoryBlock& content)
{
    folder.createDirectory();
    const auto path = folder.getFullPathName().toStdString() + "/" + rawName;
    // O_TRUNC makes a rerun replace whatever content the file already had.
    const auto descriptor = open (path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // ASSERT_GE in a void helper returns from the helper only; the test goes on unless it checks
    // for a fatal failure itself.
    ASSERT_GE (descriptor, 0) << "the test cannot make its raw file";
    EXPECT_EQ (write (descriptor, content.getData(), content.getSize()), (ssize_t) content.getSize());
    close (descriptor);
}

/** The content of the file with the raw name, or nothing when it is gone. */
std::optional<std::string> rawFileContent (const juce::File& folder, const char* rawName)
{
    // std::ifstream opens the raw path with the bytes given and no string conversion, and a failed
    // open is taken to mean the file is gone.
    std::ifstream stream (folder.getFullPathName().toStdString() + "/" + rawName, std::ios::binary);

    if (! stream)
        return {};

    return std::string (std::istreambuf_iterator<char> (stream), {});
}

/** How often each preset file, by its real path, is listed below the node. */
void countPresets (const juce::ValueTree& node, std::map<juce::String, int>& counts)
{
    // Counts are keyed by real path, so a preset reached through several links adds to a single
    // count.
    for (const auto& child : node)
    {
        if (child.hasType ("preset"))
            ++counts[realPathOf (child["path"].toString())];
        else
            countPresets (child, counts);
    }
}
} // namespace

using PresetHostileFiles = PresetLibraryTest;

TEST_F (PresetHostileFiles, AHostilePresetFileIsReadWithinBoundsOrLoadsNothing)
{
    const auto processor = makeProcessor();
    auto& manager = *processor->presetManager;
    const auto file = userFolder().getChildFile ("Hostile.preset");

    // Each hostile text is built from the root name, the body and the size bound, and it carries a
    // flag saying whether it is well formed.
    for (const auto& hostile : hostileXmlTexts ("parametros", hostileBody, stateSizeLimit))
    {
        SCOPED_TRACE (hostile.description);
        auto* inputGain = processor->valueTreeState.getParameter ("gain_Input");
        // The gain goes back to 50 before each case, so a refused load reads as the default rather
        // than as a leftover from an earlier case. convertTo0to1 turns the plain value into the
        // normalized one that setValueNotifyingHost takes.
        inputGain->setValueNotifyingHost (inputGain->convertTo0to1 (defaultInputGain));
        writeBytes (file, stateBlobOf (hostile.text));
        // stateRestored is cleared, so only this load can set it.
        manager.stateRestored = false;

        finishOrAbort ("loading " + hostile.description, [&] { manager.loadPresetFile (file.getFullPathName()); });

        // A well-formed text must load fully, giving gain 3 and stateRestored true. Any other text
        // must leave both unchanged.
        EXPECT_EQ (inputGainOf (*processor), hostile.isWellFormed ? hostileInputGain : defaultInputGain);
        EXPECT_EQ (manager.stateRestored.load(), hostile.isWellFormed);
    }
}

TEST_F (PresetHostileFiles, AHostileDefaultPresetLeavesTheDefaultsAndTheLibraryWorking)
{
    const auto defaultPreset = factoryFolder().getChildFile ("Brisalto.preset");
    writePreset (userFolder().getChildFile ("Lead.preset"), 61);

    for (const auto& hostile : hostileXmlTexts ("parametros", hostileBody, stateSizeLimit))
    {
        SCOPED_TRACE (hostile.description);
        // The hostile text becomes the factory default, which construction tries to load.
        writeBytes (defaultPreset, stateBlobOf (hostile.text));
        std::unique_ptr<PluginAudioProcessor> processor;

        // processor is declared outside the lambda, so the object built on the worker thread
        // survives the join.
        finishOrAbort ("constructing with " + hostile.description + " as the default preset", [&] { processor = makeProcessor(); });
        auto& manager = *processor->presetManager;

        EXPECT_EQ (inputGainOf (*processor), hostile.isWellFormed ? hostileInputGain : defaultInputGain);
        // The default becomes current only when it loaded; otherwise nothing is current.
        EXPECT_EQ (manager.currentPreset, hostile.isWellFormed ? manager.findDefaultPreset() : juce::ValueTree())
            << "the default preset is current only when it was loaded";
        // Whatever the default held, the user library is still scanned and lists Lead.
        EXPECT_EQ (childNames (manager.getCategoryTree (2)), juce::StringArray ({ "Lead.preset" }));
    }
}

TEST_F (PresetHostileFiles, AHostileIndexFileIsRebuiltFromTheFoldersAndWrittenAgain)
{
    writePreset (factoryFolder().getChildFile ("Brisalto.preset"), 73);
    writePreset (userFolder().getChildFile ("Lead.preset"), 61);

    for (const auto& hostile : hostileXmlTexts ("Files", {}, stateSizeLimit))
    {
        SCOPED_TRACE (hostile.description);
        // The text goes in as it is, with no state wrapping, because the index is read as XML with
        // the root name Files.
        writeBytes (indexFile(), { hostile.text.data(), hostile.text.size() });
        std::unique_ptr<PluginAudioProcessor> processor;

        finishOrAbort ("constructing with " + hostile.description + " as the index file", [&] { processor = makeProcessor(); });
        auto& manager = *processor->presetManager;

        // Whatever the text held, the index is rebuilt from the folders with root Files, lists
        // Lead, still lets the factory default load at 73, and is written back to disk.
        EXPECT_EQ (manager.index.getType().toString(), "Files");
        EXPECT_EQ (childNames (manager.getCategoryTree (2)), juce::StringArray ({ "Lead.preset" }));
        EXPECT_EQ (inputGainOf (*processor), 73.0f) << "the default preset is loaded";
        EXPECT_TRUE (contentOf (indexFile()).contains ("Lead.preset")) << "the index file is written again";
    }
}

TEST_F (PresetHostileFiles, PresetNamesThatAStateCannotHoldAreNotOfferedAndEveryLoadedStateReadsBack)
{
    // Names a state cannot hold, each kind given in its own text. All five files hold gain 42, and
    // none of them may be offered.
    const char* const unstorableNames[] = {
        "Latin1 \xe9.preset",
        "Beyond Unicode \xf4\x90\x80\x80.preset",
        "Far beyond \xf7\xbf\xbf\xbf.preset",
        "Surrogate \xed\xa0\x80.preset",
        "Control \x01.preset",
    };
    // A name in valid UTF-8 that the scan must list exactly as it is spelled.
    const auto valid = writePreset (userFolder().getChildFile (juce::CharPointer_UTF8 ("Cr\xc3\xa8me br\xc3\xbbl\xc3\xa9" "e.preset")), 61);
    const auto blob = presetBlob (42);

    for (const auto* name : unstorableNames)
    {
        // std::ofstream takes the raw bytes as the file name, which juce::File cannot hold.
        std::ofstream file (userFolder().getFullPathName().toStdString() + "/" + name, std::ios::binary);
        file.write (static_cast<const char*> (blob.getData()), (std::streamsize) blob.getSize());
    }

    const auto processor = makeProcessor();
    auto& manager = *processor->presetManager;

    EXPECT_EQ (childNames (manager.getCategoryTree (2)), juce::StringArray ({ valid.getFileName() }))
        << "only the name a state can hold is offered, exactly as it is spelled";

    // Loading the valid preset sets gain 61 and its path, the baseline for each unstorable load
    // below.
    manager.loadPresetFile (valid.getFullPathName());
    EXPECT_EQ (statePathOf (*processor), valid.getFullPathName());

    for (const auto* name : unstorableNames)
    {
        SCOPED_TRACE (name);
        // Each unstorable path reaches loadPresetFile through the lenient CharPointer_UTF8
        // conversion. Whatever that load does, it must not bring in gain 42.
        manager.loadPresetFile (userFolder().getFullPathName() + "/" + juce::String (juce::CharPointer_UTF8 (name)));

        juce::MemoryBlock saved;
        processor->getStateInformation (saved);
        manager.stateRestored = false;
        // A round trip through getStateInformation and setStateInformation, with stateRestored
        // reset first, proves that the state saved after the load still parses.
        processor->setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_TRUE (manager.stateRestored.load()) << "the state saved after the load reads back";
        EXPECT_EQ (inputGainOf (*processor), 61.0f);
    }
}

TEST_F (PresetHostileFiles, AFileNameThatIsNotUtf8IsNotListedAndNoEntryLoadsOrDeletesAnotherPreset)
{
    const auto oddContent = presetBlob (42);

    for (const auto& aliasing : aliasingNames)
    {
        SCOPED_TRACE (aliasing.description);
        // The user folder is wiped for each case, so the raw file from an earlier case cannot
        // remain.
        userFolder().deleteRecursively();
        const auto real = writePreset (userFolder().getChildFile ("a.preset"), 61);
        writeRawFile (userFolder(), aliasing.rawName, oddContent);

        const auto processor = makeProcessor();
        auto& manager = *processor->presetManager;
        const auto userFolderNode = manager.getCategoryTree (2);

        ASSERT_EQ (childNames (userFolderNode).joinIntoString (", "), "a.preset") << "the user sees a.preset once";

        // Selecting the one listed entry must load the real a.preset, gain 61, and not the odd
        // file's 42.
        EXPECT_TRUE (manager.selectPreset (userFolderNode.getChild (0)));
        EXPECT_EQ (inputGainOf (*processor), 61.0f) << "the listed a.preset plays the real a.preset";
        EXPECT_EQ (statePathOf (*processor), real.getFullPathName());

        // The delete must remove a.preset and leave the odd file byte for byte. After it, only the
        // placeholder is listed and the index no longer names a.preset.
        manager.deleteCurrentPreset();

        EXPECT_FALSE (real.exists()) << "deleting a.preset deletes it";
        EXPECT_EQ (rawFileContent (userFolder(), aliasing.rawName),
                   std::make_optional (std::string (static_cast<const char*> (oddContent.getData()), oddContent.getSize())))
            << "the file with the odd name stays on disk as it was";
        EXPECT_EQ (childNames (manager.getCategoryTree (2)).joinIntoString (", "), "Unnamed.preset")
            << "the odd file is not listed after the deletion either";
        EXPECT_FALSE (contentOf (indexFile()).contains ("a.preset"));
    }
}

TEST_F (PresetHostileFiles, AFolderNameThatIsNotUtf8IsNotListedAndNoOtherFolderIsListedTwice)
{
    writePreset (userFolder().getChildFile ("Pads/Soft.preset"), 61);
    // A folder whose raw name holds an overlong "/" before Pads. It is made with mkdir because
    // juce::String cannot hold the name.
    const auto oddFolder = userFolder().getFullPathName().toStdString() + "/x\xc0\xaf" "Pads";
    ASSERT_EQ (mkdir (oddFolder.c_str(), 0755), 0);
    // The odd folder's preset is written through its raw path.
    writeRawFile (juce::File (userFolder().getFullPathName()), "x\xc0\xaf" "Pads/Odd.preset", presetBlob (42));

    const auto processor = makeProcessor();
    const auto userFolderNode = processor->presetManager->getCategoryTree (2);

    // The odd folder is neither listed nor taken for a second Pads, and the real Pads still lists
    // only its own preset.
    EXPECT_EQ (childNames (userFolderNode).joinIntoString (", "), "Pads") << "the user sees the folder Pads once";
    EXPECT_EQ (childNames (userFolderNode.getChild (0)).joinIntoString (", "), "Soft.preset");
}

TEST_F (PresetHostileFiles, APresetThatIsNotARegularFileIsNeitherWaitedForNorReadWithoutEnd)
{
    for (const auto& special : specialFiles)
    {
        const auto file = userFolder().getChildFile ("Odd.preset");
        // Removes any FIFO or link left by the earlier case before the new one is made.
        file.deleteFile();
        const auto lead = writePreset (userFolder().getChildFile ("Lead.preset"), 61);
        const auto processor = makeProcessor();
        auto& manager = *processor->presetManager;
        // Lead is loaded first, as the state that a refused load must keep.
        manager.loadPresetFile (lead.getFullPathName());
        // The special file is made after construction, so the scan at construction never meets it
        // and only the explicit load below does.
        ASSERT_TRUE (special.make (file)) << special.description;
        manager.stateRestored = false;

        finishOrAbort (juce::String ("loading ") + special.description, [&] { manager.loadPresetFile (file.getFullPathName()); });

        EXPECT_EQ (inputGainOf (*processor), 61.0f) << special.description;
        EXPECT_FALSE (manager.stateRestored.load()) << special.description;
        // The state must still name Lead's file, not the special file.
        EXPECT_EQ (statePathOf (*processor), lead.getFullPathName()) << special.description << " is not named as loaded";
    }
}

TEST_F (PresetHostileFiles, ADefaultPresetThatIsNotARegularFileDoesNotHoldUpConstruction)
{
    const auto defaultPreset = factoryFolder().getChildFile ("Brisalto.preset");
    // A regular factory preset beside the broken default shows that the factory tree is still
    // scanned.
    writePreset (factoryFolder().getChildFile ("Zed.preset"), 73);

    for (const auto& special : specialFiles)
    {
        SCOPED_TRACE (special.description);
        defaultPreset.deleteFile();
        // The default preset's path is replaced by a FIFO or by a link to /dev/zero before each
        // construction.
        ASSERT_TRUE (special.make (defaultPreset));
        std::unique_ptr<PluginAudioProcessor> processor;

        finishOrAbort (juce::String ("constructing with ") + special.description + " as the default preset",
                       [&] { processor = makeProcessor(); });

        // The default did not load: the gain stays 50 and nothing is current, yet both factory
        // entries are still listed.
        EXPECT_EQ (inputGainOf (*processor), defaultInputGain);
        EXPECT_FALSE (processor->presetManager->currentPreset.isValid()) << "it is not shown as loaded";
        EXPECT_EQ (childNames (processor->presetManager->getCategoryTree (0)), juce::StringArray ({ "Brisalto.preset", "Zed.preset" }));
    }
}

TEST_F (PresetHostileFiles, AnIndexFileThatIsNotARegularFileIsReplacedByARebuiltOne)
{
    writePreset (userFolder().getChildFile ("Lead.preset"), 61);

    for (const auto& special : specialFiles)
    {
        SCOPED_TRACE (special.description);
        indexFile().deleteFile();
        // The special file takes the place of the index that construction reads.
        ASSERT_TRUE (special.make (indexFile()));
        std::unique_ptr<PluginAudioProcessor> processor;

        finishOrAbort (juce::String ("constructing with ") + special.description + " as the index file",
                       [&] { processor = makeProcessor(); });

        EXPECT_EQ (childNames (processor->presetManager->getCategoryTree (2)), juce::StringArray ({ "Lead.preset" }));
        // The rebuilt index replaces the special file at its path: no link remains, the file is a
        // small written index rather than endless zeros, and it lists Lead.
        EXPECT_FALSE (indexFile().isSymbolicLink());
        EXPECT_LT (indexFile().getSize(), 10000);
        EXPECT_TRUE (contentOf (indexFile()).contains ("Lead.preset")) << "the index file is written again";
    }
}

TEST_F (PresetHostileFiles, FolderLinksReachingOneFolderManyWaysListEveryPresetOnce)
{
    // Level n links to level n+1 twice, as a and b, so level k is reachable by 2^k paths and level
    // 16 by 65,536 of them. A scan that followed every path would list the deepest preset that
    // many times.
    constexpr int numLevels = 16;
    const auto elsewhere = root.getChildFile ("elsewhere");
    juce::StringArray expectedPresets;

    for (int level = 0; level <= numLevels; ++level)
    {
        const auto folder = elsewhere.getChildFile ("level" + juce::String (level));
        // The expected list holds each level's single preset by its full path, one preset per
        // level, 17 in all.
        expectedPresets.add (writePreset (folder.getChildFile ("p" + juce::String (level) + ".preset"), level).getFullPathName());

        if (level < numLevels)
        {
            // Each call makes the link folder/a or folder/b, pointing at the next level.
            for (auto name : { "a", "b" })
                ASSERT_TRUE (elsewhere.getChildFile ("level" + juce::String (level + 1)).createSymbolicLink (folder.getChildFile (name), true));
        }
    }

    userFolder().createDirectory();
    // The user folder reaches the whole chain through one link named Deep.
    ASSERT_TRUE (elsewhere.getChildFile ("level0").createSymbolicLink (userFolder().getChildFile ("Deep"), true));
    std::unique_ptr<PluginAudioProcessor> processor;

    finishOrAbort ("scanning 16 levels of doubled folder links", [&] { processor = makeProcessor(); });

    std::map<juce::String, int> counts;
    countPresets (processor->presetManager->getCategoryTree (2), counts);

    // Counting by real path requires each of the 17 presets to appear exactly once and no other
    // file to appear.
    for (const auto& preset : expectedPresets)
        EXPECT_EQ (counts[realPathOf (preset)], 1) << preset;

    EXPECT_EQ (counts.size(), expectedPresets.size());
}

TEST_F (PresetHostileFiles, FoldersDeeperThanThirtyTwoLevelsAreListedEmptyAndTheIndexOfTheRestStillReads)
{
    auto folder = userFolder();

    // Forty nested folders, d1 to d40, each holding one preset.
    for (int level = 1; level <= 40; ++level)
    {
        folder = folder.getChildFile ("d" + juce::String (level));
        writePreset (folder.getChildFile ("p" + juce::String (level) + ".preset"), 1);
    }

    dataFolder().createDirectory();
    // A minimal index with the root Library is written before the first scan.
    indexFile().replaceWithText ("<Library/>");
    // The first processor scans the deep tree and writes its index. The second construction reads
    // that index back.
    makeProcessor();

    const auto processor = makeProcessor();
    int listedLevels = 0;

    // Walks down the presets children while each level still lists a preset. Folders past the
    // depth bound are listed empty, so the walk stops at the first of them.
    for (auto node = processor->presetManager->getCategoryTree (2).getChildWithName ("presets");
         node.getChildWithName ("preset").isValid();
         node = node.getChildWithName ("presets"))
        ++listedLevels;

    EXPECT_EQ (listedLevels, 32);
    EXPECT_EQ (processor->presetManager->index.getType().toString(), "Library") << "the index written for the deep tree is read again";
}

TEST_F (PresetHostileFiles, ALinkToAFolderAsLargeAsADiskIsListedOnlyUpToTheScanBound)
{
    // A stand-in for the root of a disk that the test makes itself, so the work does
    // not depend on the machine: more entries than one scan lists, in folders of 1,000.
    constexpr int numFolders = 101;
    constexpr int entriesPerFolder = 1000;
    // 101 folders of 1,000 links make 101,000 entries, 1,000 more than the scan bound of 100,000.
    constexpr int scanBound = 100000;
    const auto mine = writePreset (userFolder().getChildFile ("Mine.preset"), 1);
    const auto disk = root.getChildFile ("Disk");

    for (int folder = 0; folder < numFolders; ++folder)
    {
        const auto path = disk.getChildFile ("f" + juce::String (folder)).getFullPathName().toStdString();
        std::filesystem::create_directories (path);

        for (int entry = 0; entry < entriesPerFolder; ++entry)
            std::filesystem::create_symlink (mine.getFullPathName().toStdString(), path + "/p" + std::to_string (entry) + ".preset");
    }

    // The whole tree becomes reachable from the user folder through a single link named Disk.
    ASSERT_TRUE (disk.createSymbolicLink (userFolder().getChildFile ("Disk"), true));
    std::unique_ptr<PluginAudioProcessor> processor;

    finishOrAbort ("scanning a link to a folder as large as a disk", [&] { processor = makeProcessor(); });

    const auto userTree = processor->presetManager->getCategoryTree (2);
    const auto listed = countPresetNodes (userTree);
    EXPECT_LE (listed, scanBound) << "the scan stops at its bound";
    // The lower bound, 100,000 − 101 − 10 = 99,889, leaves room for one entry per folder and ten
    // more, so the scan must fill nearly all of its bound.
    EXPECT_GT (listed, scanBound - numFolders - 10) << "the scan lists up to its bound";
    // Mine.preset must be listed from the user folder itself, even though the bound stops the scan
    // of the large tree.
    EXPECT_TRUE (processor->presetManager->findPresetByPath (userTree, mine.getFullPathName()).isValid())
        << "the library's own presets are listed before the large folder";
}
