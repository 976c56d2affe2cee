/*
 * Checks what the processor reports to a host: its name, program stubs, MIDI and tail answers,
 * buses, accepted layouts, folder locations and the preset manager's set-up. The last group of
 * tests covers construction paths: application data bases that cannot be written, the factory
 * function and the editor. Most tests use the ProcessorTest fixture and its temporary application
 * data. The construction tests build their own instances and set their environment or folders
 * themselves.
 */
#include "ProcessorTestSupport.h"

#include "presets/PresetManager.h"

namespace
{
using PluginAudioProcessorTest = ProcessorTest;

TEST_F (PluginAudioProcessorTest, ItAnswersTheHostsQuestionsAboutIdentityProgramsMidiAndTail)
{
    EXPECT_EQ (processor->getName(), "VORQ");
    EXPECT_EQ (processor->getNumPrograms(), 1);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_EQ (processor->getProgramName (0), "Default") << "a host that lists programs shows a blank entry";
    // Program 3 does not exist; with a single program, both selecting and renaming are ignored.
    processor->setCurrentProgram (3);
    processor->changeProgramName (0, "Renamed");
    EXPECT_EQ (processor->getCurrentProgram(), 0) << "selecting a program changes nothing";
    EXPECT_EQ (processor->getProgramName (0), "Default") << "renaming a program changes nothing";
    EXPECT_EQ (processor->getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor->acceptsMidi());
    EXPECT_FALSE (processor->producesMidi());
    EXPECT_FALSE (processor->isMidiEffect());
    EXPECT_TRUE (processor->hasEditor());
    EXPECT_FALSE (processor->supportsDoublePrecisionProcessing());
}

TEST_F (PluginAudioProcessorTest, ItHasOneStereoInputAndOneStereoOutputBusEnabledByDefault)
{
    ASSERT_EQ (processor->getBusCount (true), 1);
    ASSERT_EQ (processor->getBusCount (false), 1);
    EXPECT_EQ (processor->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor->getBus (true, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (processor->getBus (false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (processor->getBus (true, 0)->isEnabledByDefault());
    EXPECT_TRUE (processor->getBus (false, 0)->isEnabledByDefault());
}

TEST_F (PluginAudioProcessorTest, BusLayoutsAreAcceptedExactlyWhenTheEngineProcessesThemWithAMonoOrStereoOutput)
{
    using Set = juce::AudioChannelSet;

    struct Case
    {
        Set input;
        Set output;
        bool accepted;
    };

    // Inputs of up to two channels, including a disabled input, are accepted with a mono or stereo
    // output. Three or more channels on either side, or a disabled output, are refused.
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), true },
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::mono(), true },
        { Set::disabled(), Set::stereo(), true },
        { Set::discreteChannels (2), Set::stereo(), true },
        { Set::createLCR(), Set::stereo(), false },
        { Set::create5point1(), Set::stereo(), false },
        { Set::quadraphonic(), Set::mono(), false },
        { Set::stereo(), Set::create5point1(), false },
        { Set::stereo(), Set::quadraphonic(), false },
        { Set::stereo(), Set::createLCR(), false },
        { Set::stereo(), Set::disabled(), false },
    };

    for (const auto& c : cases)
    {
        // One input and one output bus, matching the single bus of each kind checked above.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (processor->isBusesLayoutSupported (layout), c.accepted)
            << c.input.getDescription() << " -> " << c.output.getDescription();
    }
}

TEST_F (PluginAudioProcessorTest, TheFoldersAreBuiltFromTheApplicationDataBasesWithoutBeingCreatedByTheLookup)
{
    // Folders under the fixture's temporary application data root.
    const auto common = appData.root.getChildFile ("common");
    const auto user = appData.root.getChildFile ("user");

    EXPECT_EQ (processor->getDataFolder(), common.getChildFile ("Quendal").getChildFile ("VORQ"));
    EXPECT_EQ (processor->getUserPresetFolder(),
               user.getChildFile ("Quendal").getChildFile ("VORQ").getChildFile ("Presets").getChildFile ("User"));
    EXPECT_EQ (processor->getValueTreeState(), &processor->valueTreeState);
}

TEST_F (PluginAudioProcessorTest, ConstructionFillsBothCompareSlotsAndTheMenuBarSettings)
{
    auto& presets = *processor->presetManager;
    EXPECT_EQ (presets.infoTextPosition, juce::Point<int> (370, 63));
    EXPECT_EQ (presets.powerParameterId, "power");
    EXPECT_EQ (presets.abSlot, 0);
    EXPECT_EQ (presets.owner, static_cast<juce::AudioProcessor*> (processor.get()));
    EXPECT_EQ (presets.valueTreeState, &processor->valueTreeState);
    EXPECT_EQ (presets.title, "Brisalto");
    EXPECT_EQ (presets.productCode, "vorq");

    juce::MemoryBlock fresh;
    processor->getStateInformation (fresh);
    // Both compare slots hold the state as of construction, byte for byte the same as a fresh
    // save.
    EXPECT_EQ (presets.slotA, fresh);
    EXPECT_EQ (presets.slotB, fresh);
}

TEST (PluginAudioProcessorConstruction, AnApplicationDataBaseThatCannotBeWrittenDoesNotStopConstruction)
{
    // The environment variables redirect both bases; /proc cannot be written on Linux, so any
    // folder creation under them fails. The value 1 lets these replace earlier values.
    setenv ("VORQ_COMMON_APPDATA", "/proc/vorq-cannot-be-written", 1);
    setenv ("VORQ_USER_APPDATA", "/proc/vorq-cannot-be-written-either", 1);

    {
        // Scoped so the processor is destroyed before the variables are removed.
        PluginAudioProcessor processor;
        EXPECT_EQ (processor.getParameters().size(), 34);
        // The data folder is still reported under the redirected base even though it could not be
        // created there.
        EXPECT_EQ (processor.getDataFolder().getFullPathName(), "/proc/vorq-cannot-be-written/Quendal/VORQ");
    }

    // Removed so that later tests use the normal bases again.
    unsetenv ("VORQ_COMMON_APPDATA");
    unsetenv ("VORQ_USER_APPDATA");
}

TEST (PluginAudioProcessorConstruction, TheFactoryFunctionMakesAProcessorAndTwentyInstancesComeAndGo)
{
    TemporaryAppData appData;

    for (int i = 0; i < 20; ++i)
    {
        // The factory returns an owning pointer; wrapping it in unique_ptr destroys each instance
        // at the end of its pass, giving 20 create, prepare and destroy cycles.
        std::unique_ptr<juce::AudioProcessor> instance (createPluginFilter());
        ASSERT_NE (dynamic_cast<PluginAudioProcessor*> (instance.get()), nullptr);
        instance->prepareToPlay (48000.0, 256);
    }
}

TEST_F (PluginAudioProcessorTest, TheEditorCanBeCreatedAndDeleted)
{
    // The editor is released at the end of the test body, before the fixture destroys the
    // processor it refers to.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (&editor->processor, processor.get());
}
} // namespace
