#include "presets/FifoBeforeOpen.h"
#include "presets/PresetLibraryTest.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
constexpr float defaultInputGain = 50.0f;
constexpr float leadInputGain = 61.0f;
// Only a broken test machine keeps a thread from reaching its open this long.
constexpr auto patience = std::chrono::minutes (5);

/** A thread waiting in open() to write into a FIFO, as a program that feeds it does. The
    FIFO has a second name outside the library, through which the writer is let go at
    the end, whatever has taken the first name's place meanwhile.
*/
class WaitingWriter
{
public:
    WaitingWriter (const juce::File& fifo, const juce::File& secondName)
        : path (fifo.getFullPathName().toStdString()),
          releasePath (secondName.getFullPathName().toStdString())
    {
        fifo.getParentDirectory().createDirectory();
        made = mkfifo (path.c_str(), 0644) == 0 && link (path.c_str(), releasePath.c_str()) == 0;

        if (made)
        {
            writer = std::thread ([this]
            {
                task = gettid();
                writeEnd = open (path.c_str(), O_WRONLY);
                returned = true;
            });
        }
    }

    ~WaitingWriter()
    {
        if (! made)
            return;

        const auto readEnd = open (releasePath.c_str(), O_RDONLY | O_NONBLOCK);
        writer.join();
        close (readEnd);
        close (writeEnd);
        unlink (releasePath.c_str());
    }

    /** True once the writer sleeps inside its open of the FIFO; false when it never gets
        there.
    */
    bool waitUntilWaiting() const
    {
        for (const auto giveUp = std::chrono::steady_clock::now() + patience; std::chrono::steady_clock::now() < giveUp;)
        {
            if (isWaitingInOpen())
                return true;

            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        return false;
    }

    /** True while the writer sleeps in the system call that opens the FIFO. The kernel
        shows the call and its arguments for a thread that sleeps in one, and "running"
        from the moment anything wakes it: a reader's open of the FIFO does at once.
    */
    bool isWaitingInOpen() const
    {
        if (! made || task == 0 || returned)
            return false;

        std::ifstream calls ("/proc/self/task/" + std::to_string (task) + "/syscall");
        std::string number, directory, pathArgument;

        if (! (calls >> number >> directory >> pathArgument) || number == "running")
            return false;

        return number == std::to_string (SYS_openat)
            && std::stoull (pathArgument, nullptr, 16) == reinterpret_cast<std::uintptr_t> (path.c_str());
    }

    bool wasMade() const
    {
        return made;
    }

private:
    const std::string path, releasePath;
    bool made = false;
    std::atomic<pid_t> task { 0 };
    std::atomic<bool> returned { false };
    int writeEnd = -1;
    std::thread writer;
};

std::string listOf (const std::vector<std::string>& paths)
{
    std::string list;

    for (const auto& path : paths)
        list += "\n  " + path;

    return list;
}
} // namespace

/** A library holding the user preset Lead and a factory preset that is not the default,
    and the ways the plug-in comes to one more entry of it, each with what a refusal of
    the entry leaves.
*/
class PresetFifoAndDeviceEntries : public PresetLibraryTest
{
protected:
    struct WayToTheEntry
    {
        const char* description;
        juce::File (PresetFifoAndDeviceEntries::*entry) () const;
        void (PresetFifoAndDeviceEntries::*meet) (const juce::File&) const;
    };

    static const WayToTheEntry waysToTheEntry[];

    void makeLibrary() const
    {
        root.getChildFile ("common").deleteRecursively();
        root.getChildFile ("user").deleteRecursively();
        writePreset (leadFile(), (int) leadInputGain);
        writePreset (factoryFolder().getChildFile ("Zed.preset"), 74);
    }

    juce::File leadFile() const
    {
        return userFolder().getChildFile ("Lead.preset");
    }

    juce::File userEntry() const
    {
        return userFolder().getChildFile ("Odd.preset");
    }

    juce::File defaultPresetEntry() const
    {
        return factoryFolder().getChildFile ("Brisalto.preset");
    }

    juce::File indexEntry() const
    {
        return indexFile();
    }

    void selectTheListedEntry (const juce::File& entry) const
    {
        const auto processor = makeProcessor();
        auto& manager = *processor->presetManager;
        const auto userTree = manager.getCategoryTree (2);
        const auto lead = manager.findPresetByPath (userTree, leadFile().getFullPathName());
        const auto node = manager.findPresetByPath (userTree, entry.getFullPathName());
        ASSERT_TRUE (node.isValid()) << "the entry is listed";
        ASSERT_TRUE (manager.selectPreset (lead));
        manager.stateRestored = false;

        EXPECT_FALSE (manager.selectPreset (node)) << "the entry is refused";

        expectLeadKept (*processor);
        EXPECT_EQ (manager.currentPreset, lead) << "Lead stays the preset shown as loaded";
    }

    void loadTheEntrysPath (const juce::File& entry) const
    {
        const auto processor = makeProcessor();
        auto& manager = *processor->presetManager;
        ASSERT_TRUE (manager.loadPresetFile (leadFile().getFullPathName()));
        manager.stateRestored = false;

        EXPECT_FALSE (manager.loadPresetFile (entry.getFullPathName())) << "the entry is refused";

        expectLeadKept (*processor);
    }

    void buildWithTheEntryAsDefaultPreset (const juce::File&) const
    {
        const auto processor = makeProcessor();

        EXPECT_EQ (inputGainOf (*processor), defaultInputGain) << "the plug-in starts with its defaults";
        EXPECT_FALSE (processor->presetManager->currentPreset.isValid()) << "the default preset is not shown as loaded";
        EXPECT_EQ (childNames (processor->presetManager->getCategoryTree (2)).joinIntoString (", "), "Lead.preset");
    }

    void buildWithTheEntryAsIndexFile (const juce::File&) const
    {
        const auto processor = makeProcessor();

        EXPECT_EQ (childNames (processor->presetManager->getCategoryTree (2)).joinIntoString (", "), "Lead.preset");
        EXPECT_TRUE (indexFile().existsAsFile() && ! indexFile().isSymbolicLink()) << "a rebuilt index takes the entry's place";
        EXPECT_TRUE (contentOf (indexFile()).contains ("Lead.preset"));
    }

    void expectLeadKept (PluginAudioProcessor& processor) const
    {
        EXPECT_FALSE (processor.presetManager->stateRestored.load()) << "no state is restored";
        EXPECT_EQ (inputGainOf (processor), leadInputGain) << "the sound of Lead is kept";
        EXPECT_EQ (statePathOf (processor), leadFile().getFullPathName()) << "the entry is not named as loaded";
    }
};

const PresetFifoAndDeviceEntries::WayToTheEntry PresetFifoAndDeviceEntries::waysToTheEntry[] = {
    { "selecting it in the list",                           &PresetFifoAndDeviceEntries::userEntry,          &PresetFifoAndDeviceEntries::selectTheListedEntry },
    { "loading its path",                                   &PresetFifoAndDeviceEntries::userEntry,          &PresetFifoAndDeviceEntries::loadTheEntrysPath },
    { "building the plug-in with it as the default preset", &PresetFifoAndDeviceEntries::defaultPresetEntry, &PresetFifoAndDeviceEntries::buildWithTheEntryAsDefaultPreset },
    { "building the plug-in with it as the index file",     &PresetFifoAndDeviceEntries::indexEntry,         &PresetFifoAndDeviceEntries::buildWithTheEntryAsIndexFile },
};

TEST_F (PresetFifoAndDeviceEntries, AProgramWaitingToWriteIntoAFifoInTheLibraryIsStillWaitingAfterThePluginCameToIt)
{
    for (const auto& way : waysToTheEntry)
    {
        SCOPED_TRACE (way.description);
        makeLibrary();
        const auto entry = (this->*way.entry)();
        const WaitingWriter writer (entry, root.getChildFile ("Pipe.fifo"));
        ASSERT_TRUE (writer.wasMade()) << "the test cannot make its FIFO";
        ASSERT_TRUE (writer.waitUntilWaiting()) << "the test's writer never came to wait in its open of the FIFO";
        const NonRegularFileOpens opens (root);

        (this->*way.meet) (entry);

        EXPECT_TRUE (writer.isWaitingInOpen())
            << way.description << " opened the FIFO and let the program waiting to write into it go on: its first write ends it with SIGPIPE";
        EXPECT_TRUE (opens.paths().empty()) << way.description << " opened" << listOf (opens.paths());
    }
}

TEST_F (PresetFifoAndDeviceEntries, ADeviceInTheLibraryIsRefusedWithoutBeingOpened)
{
    constexpr const char* devices[] = { "/dev/null", "/dev/zero" };

    for (const auto* device : devices)
    {
        for (const auto& way : waysToTheEntry)
        {
            SCOPED_TRACE (juce::String (device) + ", " + way.description);
            makeLibrary();
            const auto entry = (this->*way.entry)();
            entry.getParentDirectory().createDirectory();
            ASSERT_EQ (symlink (device, entry.getFullPathName().toRawUTF8()), 0) << "the test cannot make its link";
            const NonRegularFileOpens opens (root);

            (this->*way.meet) (entry);

            EXPECT_TRUE (opens.paths().empty())
                << way.description << " opened the device " << device << ": a terminal, a sound card or a tape drive is taken, held or rewound"
                << listOf (opens.paths());
        }
    }
}
