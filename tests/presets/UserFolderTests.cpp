/*
 * Checks where the user preset folder is found from HOME and from the VORQ override variables, and
 * how a preset library behaves when there is no user folder. Each HOME case runs its look-up in a
 * child process made by a gtest death test, so a crash or hang only fails that case. In the child,
 * the override is unset, HOME is set, the found folder is printed and the exit code reports the
 * result. The override tests instead change the test process's own environment and always unset
 * the variable afterwards. The WithoutUserFolder fixture runs a whole processor with HOME pointing
 * nowhere usable and checks that no folders appear.
 */
#include "presets/AppDataFolders.h"
#include "presets/ForeignBytes.h"
#include "presets/PresetLibraryTest.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Name of the variable that moves the user folder; each child unsets it so that HOME alone decides
// the result.
constexpr const char* userOverride = "VORQ_USER_APPDATA";

/** Only a hang reaches it: a look-up that waits for ever ends the child instead. */
constexpr unsigned int childLifetimeSeconds = 120;

// Home folder of the real user id from the password database, or an empty text when there is no
// entry or no home in it.
std::string passwordEntryHome()
{
    const auto* entry = getpwuid (getuid());
    return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
}

/** A home folder of the test's own, made fresh for a case that needs one on the disk. */
class TemporaryHome
{
public:
    // A random hex suffix and getNonexistentChildFile keep runs from sharing a folder; .config is
    // made so the desktop test can write its list below it.
    TemporaryHome()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("vorq-home-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()), {}, false))
    {
        folder.getChildFile (".config").createDirectory();
    }

    // Removes the whole tree, including any FIFO or list file a case put inside it.
    ~TemporaryHome()
    {
        folder.deleteRecursively();
    }

    std::string path() const
    {
        return folder.getFullPathName().toStdString();
    }

    juce::File folder;
};

/** The user folder that a child process finds with HOME set to the value (unset when
    there is none) and no override, printed to its error output; the child exits with 0
    when it is the expected one. A child keeps every fault of the look-up, an overrun or
    a hang among them, out of the test program itself.
*/
void expectUserFolderOfHome (const std::optional<std::string>& home, const std::string& expected, const std::string& description)
{
    // Runs only in the child that EXPECT_EXIT forks, so setting HOME here leaves the test
    // program's environment unchanged.
    const auto lookUp = [&]
    {
        alarm (childLifetimeSeconds);
        unsetenv (userOverride);

        if (home.has_value())
            setenv ("HOME", home->c_str(), 1);
        else
            unsetenv ("HOME");

        const auto found = userAppDataFolder().getFullPathName().toStdString();
        std::cerr << "the user folder found is \"" << found << "\"" << std::endl;
        // _Exit ends the child at once, without running exit handlers or static destructors
        // inherited from the test program.
        std::_Exit (found == expected ? 0 : 1);
    };

    // The empty pattern matches any error output, so only the exit code decides; the printed
    // folder helps show what the child found when the case fails.
    EXPECT_EXIT (lookUp(), testing::ExitedWithCode (0), "")
        << description << ": the user folder is not \"" << expected << "\"" << (expected.empty() ? " (none)" : "");
}

/** An absolute path of exactly that many bytes, in folders of ordinary length. */
std::string absolutePathOfLength (size_t length)
{
    // Every 100th byte, starting at index 0, becomes '/', so the path is absolute with folder
    // names of at most 99 bytes; for length 250, separators sit at 0, 100 and 200.
    std::string path (length, 'a');

    for (size_t i = 0; i < length; i += 100)
        path[i] = '/';

    return path;
}

// A case text for failure messages and the value to put into HOME or an override.
struct FolderValue
{
    std::string description;
    std::string value;
};

/** Absolute values that name no one folder: JUCE would take their "." and ".." out by
    the text, and the system takes no path as long as its limit.
*/
std::vector<FolderValue> absoluteValuesThatNameNoFolder()
{
    // 20000 repetitions of "/a" make a 40000-byte path of one-letter folders.
    std::string twentyThousandFolders;

    for (int i = 0; i < 20000; ++i)
        twentyThousandFolders += "/a";

    return {
        { "the root's parent",                           "/.." },
        { "a folder beside the root",                    "/../x" },
        { "a climb after a dot",                         "/./../y" },
        { "a climb after a doubled separator and a dot", "//./.." },
        { "a climb that stays below the root",           "/home/ana/../bob" },
        { "a dot between folders",                       "/home/./ana" },
        { "a path as long as the system's limit",        absolutePathOfLength (PATH_MAX) },
        { "twenty thousand folders",                     twentyThousandFolders },
    };
}
} // namespace

// The PATH_MAX - 1 case here and the PATH_MAX case among absoluteValuesThatNameNoFolder pin the
// length limit from both sides.
TEST (UserFolder, AnOrdinaryHomeGivesItsConfigurationFolderAndAnUnsetOrEmptyHomeThePasswordEntrys)
{
    struct Case
    {
        const char* description;
        std::optional<std::string> home;
        std::string expected;
    };

    // Read in the parent, which has the same user id as the child, so the unset and empty cases
    // can name their fallback.
    const auto entryHome = passwordEntryHome();
    ASSERT_FALSE (entryHome.empty()) << "the test's user has no home in the password entry";

    // The expected folder for the longest home is eight bytes longer than the home itself, so the
    // limit must be applied to HOME's value and not to the folder built from it.
    const Case cases[] = {
        { "a plain home",                       std::string ("/home/ana"),             "/home/ana/.config" },
        { "a home named in UTF-8",              std::string ("/home/jos\xc3\xa9"),     "/home/jos\xc3\xa9/.config" },
        { "a home with a trailing separator",   std::string ("/home/ana/"),            "/home/ana/.config" },
        { "a home with a doubled separator",    std::string ("/home//ana"),            "/home/ana/.config" },
        { "a home of names with dots",          std::string ("/home/ana./..bob"),      "/home/ana./..bob/.config" },
        { "a home just within the path limit",  absolutePathOfLength (PATH_MAX - 1),   absolutePathOfLength (PATH_MAX - 1) + "/.config" },
        { "an unset home",                      std::nullopt,                          entryHome + "/.config" },
        { "an empty home",                      std::string(),                         entryHome + "/.config" },
    };

    for (const auto& c : cases)
        expectUserFolderOfHome (c.home, c.expected, c.description);
}

// An empty expected text means the child must find a File whose full path is empty.
TEST (UserFolder, AHomeThatIsNotTextOrNotAnAbsolutePathGivesNoUserFolder)
{
    struct Case
    {
        std::string description;
        std::string home;
    };

    std::vector<Case> cases = {
        { "a short home in Latin-1",            "/home/\xe0lvaro" },
        { "a short home in Windows-1252",       "/home/\x80uro" },
        { "a relative home",                    "home/jos\xc3\xa9" },
        { "a home of one space",                " " },
        { "a home holding a control character", "/home/ana\x01" },
    };

    // Each foreignBytes entry becomes one more case, with its bytes placed after a fixed prefix
    // and before ordinaryTail so they sit inside the path rather than at its end.
    for (const auto& foreign : foreignBytes)
        cases.push_back ({ std::string ("a long home with ") + foreign.description, std::string ("/tmp/Pack 5") + foreign.bytes + ordinaryTail });

    for (const auto& c : cases)
        expectUserFolderOfHome (c.home, {}, c.description);
}

// Shares its list with the override test below, so HOME and the overrides reject the same values.
TEST (UserFolder, AHomeWithADotOrDotDotFolderOrAsLongAsThePathLimitGivesNoUserFolder)
{
    for (const auto& c : absoluteValuesThatNameNoFolder())
        expectUserFolderOfHome (c.value, {}, "a home of " + c.description);
}

// If the look-up opened the FIFO, the open would block with no writer until the alarm ended the
// child; if it read the list, it would find /tmp instead of the home's .config.
TEST (UserFolder, TheDesktopsListOfUserFoldersIsNeverRead)
{
    struct Case
    {
        const char* description;
        std::function<bool (const juce::File& list)> put;
    };

    const Case cases[] = {
        { "a FIFO", [] (const juce::File& list) { return mkfifo (list.getFullPathName().toRawUTF8(), 0644) == 0; } },
        { "a list that names another folder",
          [] (const juce::File& list) { return list.replaceWithText ("XDG_CONFIG_HOME=\"/tmp\"\n"); } },
    };

    for (const auto& c : cases)
    {
        TemporaryHome home;
        // ASSERT leaves the test when the file cannot be made, and the TemporaryHome destructor
        // still removes the folder.
        ASSERT_TRUE (c.put (home.folder.getChildFile (".config/user-dirs.dirs"))) << c.description;

        expectUserFolderOfHome (home.path(), home.path() + "/.config", std::string ("the list of user folders as ") + c.description);
    }
}

// Runs in the test process itself, so each variable is unset before the baseline look-up and again
// after its values are tried.
TEST (UserFolder, AnOverrideThatIsNotAnAbsolutePathCountsAsNotSet)
{
    constexpr const char* overrides[] = { "VORQ_COMMON_APPDATA", "VORQ_USER_APPDATA" };
    constexpr const char* relativeValues[] = { "rel/ative", " ", "./here" };

    for (const auto* variable : overrides)
    {
        // Chooses the look-up by the variable's name, so one loop covers both the user and the
        // common folder.
        const auto lookUp = [variable] { return juce::String (variable) == userOverride ? userAppDataFolder() : commonAppDataFolder(); };
        unsetenv (variable);
        const auto unrelocated = lookUp();

        for (const auto* value : relativeValues)
        {
            setenv (variable, value, 1);
            EXPECT_EQ (lookUp(), unrelocated) << variable << "=\"" << value << "\" relocates the library below the host's working folder";
        }

        unsetenv (variable);
    }
}

TEST (UserFolder, AnOverrideWithADotOrDotDotFolderOrAsLongAsThePathLimitCountsAsNotSet)
{
    constexpr const char* overrides[] = { "VORQ_COMMON_APPDATA", "VORQ_USER_APPDATA" };
    // The same values as the HOME test; failures are reported by full path name.
    const auto values = absoluteValuesThatNameNoFolder();

    for (const auto* variable : overrides)
    {
        const auto lookUp = [variable] { return juce::String (variable) == userOverride ? userAppDataFolder() : commonAppDataFolder(); };
        unsetenv (variable);
        const auto unrelocated = lookUp();

        for (const auto& c : values)
        {
            setenv (variable, c.value.c_str(), 1);
            EXPECT_EQ (lookUp().getFullPathName(), unrelocated.getFullPathName()) << variable << " set to " << c.description << " relocates the library";
        }

        unsetenv (variable);
    }
}

/** A home that names no user folder, as the fixture below sets it. */
struct HomeWithoutFolder
{
    const char* name;
    const char* home;
};

// Lets gtest print the parameter as the HOME value in failure output.
void PrintTo (const HomeWithoutFolder& home, std::ostream* stream)
{
    *stream << "HOME=\"" << home.home << "\"";
}

constexpr HomeWithoutFolder homesWithoutFolder[] = {
    { "Relative",                   "relative/home" },
    { "BesideTheRoot",              "/../x" },
    { "ClimbingAfterADot",          "/./../y" },
    { "ClimbingToTheWorkingFolder", "//./.." },
};

/** A user without a user folder: HOME names none and the user override is not set,
    while the common folder is the fixture's. The host works in an empty folder of its
    own, so that anything made relative to it shows.
*/
class WithoutUserFolder : public PresetLibraryTest,
                          public testing::WithParamInterface<HomeWithoutFolder>
{
protected:
    // The base fixture is set up first; then the host's working folder is changed to an empty
    // folder below root, and the previous one is kept for TearDown.
    void SetUp() override
    {
        PresetLibraryTest::SetUp();
        previousWorkingFolder = juce::File::getCurrentWorkingDirectory();
        workingFolder = root.getChildFile ("host");
        ASSERT_TRUE (workingFolder.createDirectory());
        ASSERT_TRUE (workingFolder.setAsCurrentWorkingDirectory());

        // HOME is remembered only when it is set.
        if (const auto* home = std::getenv ("HOME"))
            previousHome = home;

        unsetenv ("VORQ_USER_APPDATA");
        setenv ("HOME", GetParam().home, 1);
    }

    // Undoes SetUp in reverse order: HOME first, then the working folder, then the base fixture.
    void TearDown() override
    {
        if (previousHome.has_value())
            setenv ("HOME", previousHome->c_str(), 1);

        previousWorkingFolder.setAsCurrentWorkingDirectory();
        PresetLibraryTest::TearDown();
    }

    juce::File workingFolder;
    juce::File previousWorkingFolder;
    std::optional<std::string> previousHome;
};

// Test names come from the name field, so each must be a valid gtest name.
INSTANTIATE_TEST_SUITE_P (Homes, WithoutUserFolder, testing::ValuesIn (homesWithoutFolder),
                          [] (const testing::TestParamInfo<HomeWithoutFolder>& tested) { return std::string (tested.param.name); });

TEST_P (WithoutUserFolder, TheCommonPresetsWorkAndASaveIsRefusedWithoutMakingAnything)
{
    // The input gain of 73 marks this preset, so the gain check below shows it was loaded as the
    // default.
    const auto defaultPreset = writePreset (factoryFolder().getChildFile ("Brisalto.preset"), 73);
    writePreset (artistsFolder().getChildFile ("Guest.preset"), 12);
    // Recorded first, so the final check judges only an entry the plug-in could have made.
    const auto rootEntryExistedBefore = juce::File ("/Quendal").exists();

    const auto processor = makeProcessor();
    auto& manager = *processor->presetManager;

    EXPECT_EQ (inputGainOf (*processor), 73.0f) << "the default factory preset is not loaded";
    EXPECT_EQ (manager.currentPreset[juce::Identifier ("path")].toString(), defaultPreset.getFullPathName());
    EXPECT_EQ (childNames (manager.getCategoryTree (1)), juce::StringArray ("Guest.preset"));
    EXPECT_EQ (manager.getCategoryTree (2).getNumChildren(), 0) << "the user category lists presets from somewhere";

    manager.setPresetName ("Mine");
    // An empty File as the save target means there is nowhere to save.
    EXPECT_EQ (manager.getSaveTarget(), juce::File()) << "a save has somewhere to go";
    EXPECT_FALSE (manager.saveCurrentPreset()) << "a save without a user folder is reported as done";

    // Searched recursively, so a folder made at any depth below the host's working folder fails
    // the test.
    EXPECT_TRUE (workingFolder.findChildFiles (juce::File::findFilesAndDirectories, true).isEmpty())
        << "folders were made below the host's working folder";

    if (! rootEntryExistedBefore)
    {
        EXPECT_FALSE (juce::File ("/Quendal").exists()) << "folders were made at the root of the disk";
    }
}
