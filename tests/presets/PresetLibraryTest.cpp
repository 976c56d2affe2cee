/*
 * Gives each test a fresh, randomly named folder under the system temp directory. Before the test
 * body runs, two environment overrides point the common and user application-data locations into
 * that folder, and TearDown clears them and deletes the folder. The helpers return the library
 * paths the processor is expected to use, write preset files holding one gain parameter in the
 * processor's binary state form, and inspect entries with lstat so a link is seen as itself.
 */
#include "presets/PresetLibraryTest.h"

#include <cstdlib>
#include <filesystem>

#include <sys/stat.h>

namespace
{
constexpr const char* commonOverride = "VORQ_COMMON_APPDATA";
constexpr const char* userOverride = "VORQ_USER_APPDATA";
} // namespace

void PresetLibraryTest::SetUp()
{
    // The random hex suffix and getNonexistentChildFile give a folder name not yet taken, so
    // leftovers from another run are not reused.
    root = juce::File::getSpecialLocation (juce::File::tempDirectory)
               .getNonexistentChildFile ("vorq-presets-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()),
                                         {}, false);
    ASSERT_TRUE (root.createDirectory());

    // The overwrite flag 1 replaces any value set in the environment or by an earlier test.
    setenv (commonOverride, root.getChildFile ("common").getFullPathName().toRawUTF8(), 1);
    setenv (userOverride, root.getChildFile ("user").getFullPathName().toRawUTF8(), 1);
}

void PresetLibraryTest::TearDown()
{
    unsetenv (commonOverride);
    unsetenv (userOverride);
    root.deleteRecursively();
}

juce::File PresetLibraryTest::dataFolder() const
{
    // The factory, artists and index paths sit under "common" and the user folder under "user",
    // following the two overrides.
    return root.getChildFile ("common/Quendal/VORQ");
}

juce::File PresetLibraryTest::factoryFolder() const
{
    return dataFolder().getChildFile ("Presets/Factory");
}

juce::File PresetLibraryTest::artistsFolder() const
{
    return dataFolder().getChildFile ("Presets/Artists");
}

juce::File PresetLibraryTest::userFolder() const
{
    return root.getChildFile ("user/Quendal/VORQ/Presets/User");
}

juce::File PresetLibraryTest::indexFile() const
{
    return dataFolder().getChildFile ("files.xml");
}

std::unique_ptr<PluginAudioProcessor> PresetLibraryTest::makeProcessor() const
{
    return std::make_unique<PluginAudioProcessor>();
}

// One PARAM child carries the gain as its value attribute; copyXmlToBinary wraps the element in
// the binary state form, the same form the processor's state uses.
juce::MemoryBlock PresetLibraryTest::presetBlob (int inputGain)
{
    juce::XmlElement state ("parametros");
    auto* parameter = state.createNewChildElement ("PARAM");
    parameter->setAttribute ("id", "gain_Input");
    parameter->setAttribute ("value", inputGain);

    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (state, blob);
    return blob;
}

juce::File PresetLibraryTest::writePreset (const juce::File& file, int inputGain)
{
    const auto blob = presetBlob (inputGain);
    // The parent is made first so that nested paths such as Sub/Deep.preset can be written.
    file.getParentDirectory().createDirectory();
    file.replaceWithData (blob.getData(), blob.getSize());
    return file;
}

float PresetLibraryTest::inputGainOf (PluginAudioProcessor& processor)
{
    return processor.valueTreeState.getRawParameterValue ("gain_Input")->load();
}

juce::String PresetLibraryTest::statePathOf (PluginAudioProcessor& processor)
{
    return processor.valueTreeState.state["path"].toString();
}

juce::StringArray PresetLibraryTest::childNames (const juce::ValueTree& folderNode)
{
    juce::StringArray names;

    for (const auto& child : folderNode)
        names.add (child["name"].toString());

    return names;
}

juce::String PresetLibraryTest::contentOf (const juce::File& file)
{
    return file.loadFileAsString();
}

bool PresetLibraryTest::entryExists (const juce::File& file)
{
    struct stat status;
    // lstat does not follow links, so a link counts as existing even when its target is gone.
    return lstat (file.getFullPathName().toRawUTF8(), &status) == 0;
}

bool PresetLibraryTest::isLink (const juce::File& file)
{
    struct stat status;
    return lstat (file.getFullPathName().toRawUTF8(), &status) == 0 && S_ISLNK (status.st_mode);
}

std::set<std::string> PresetLibraryTest::entriesIn (const juce::File& folder)
{
    std::set<std::string> names;

    for (const auto& entry : std::filesystem::directory_iterator (folder.getFullPathName().toStdString()))
        names.insert (entry.path().filename().native());

    return names;
}

void PresetLibraryTest::removeTree (const juce::File& folder)
{
    // remove_all does not follow links, so only the links themselves are removed and their targets
    // are left alone.
    std::filesystem::remove_all (folder.getFullPathName().toStdString());
}
