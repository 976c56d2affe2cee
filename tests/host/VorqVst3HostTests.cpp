/*
 * Loads the built plug-in through JUCE's VST3 hosting and checks what a host sees: the bundle's
 * description, the parameter list against the expectedParameters table, the published program
 * lists, which bus layouts are accepted, state round trips, switch values after a restore, output
 * samples under processing and under concurrent parameter changes, and repeated creation. Each
 * test gets its instances from the Vst3HostTest fixture's createInstance, built from the
 * description that SetUp found in the bundle. The table follows the instance's parameter array in
 * order, so row i is paired with parameter i. JUCE's own bypass parameter sits after the last row,
 * and the per-row loops leave it out.
 */
#include "host/Vst3HostTest.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>

namespace
{
// One row per parameter. The range is given in the units the parameter's text shows, so a row such
// as Chorus_Tone reads -50 to 50 while the host still sees 0 to 1.
struct ExpectedParameter
{
    const char* name;
    bool isBool;
    // For switches the range is always 0 to 1. For the rest, normalised 0 and 1 must print exactly
    // minimum and maximum.
    int minimum;
    int maximum;
    int defaultValue;
};

// Display names, kinds, ranges and defaults in host order.
constexpr ExpectedParameter expectedParameters[] = {
    { "Gain_Input",      false,   0, 100,  50 },
    { "Gain_Output",     false,   0, 100,  50 },
    { "Chorus_Rate",     false,   0, 100,  50 },
    { "Chorus_Depth",    false,   0, 100,  50 },
    { "Chorus_Tone",     false, -50,  50,   0 },
    { "Chorus_Mix",      false,   0, 100,  50 },
    { "Chorus_Sync",     true,    0,   1,   0 },
    { "Chorus_Mute",     true,    0,   1,   0 },
    { "Chorus_SerPar",   true,    0,   1,   0 },
    { "Chorus_PrePost",  true,    0,   1,   0 },
    { "Delay_TimeFree1", false,   0, 100,  50 },
    { "Delay_Repeat1",   false,   0, 100,  50 },
    { "Delay_Mix1",      false,   0, 100,  50 },
    { "Delay_Pan1",      false, -50,  50,   0 },
    { "Delay_TimeSync1", false,   0,  10,   5 },
    { "Delay_Sync1",     true,    0,   1,   0 },
    { "Delay_Mute1",     true,    0,   1,   0 },
    { "Link_Time",       true,    0,   1,   0 },
    { "Link_Repeat",     true,    0,   1,   0 },
    { "Link_Pan",        true,    0,   1,   0 },
    { "Link_Mix",        true,    0,   1,   0 },
    { "Mode_Link",       true,    0,   1,   0 },
    { "Mode_Stereo",     true,    0,   1,   1 },
    { "Mode_Pingpong",   true,    0,   1,   0 },
    { "Mode_Tripan",     true,    0,   1,   0 },
    { "Delay_Filter",    false,   0, 100, 100 },
    { "Delay_TimeFree2", false,   0, 100,  50 },
    { "Delay_Repeat2",   false,   0, 100,  50 },
    { "Delay_Mix2",      false,   0, 100,  50 },
    { "Delay_Pan2",      false, -50,  50,   0 },
    { "Delay_TimeSync2", false,   0,  10,   5 },
    { "Delay_Sync2",     true,    0,   1,   0 },
    { "Delay_Mute2",     true,    0,   1,   0 },
    { "Power",           true,    0,   1,   1 },
};

// An exact zero passes as ordinary silence. A float such as 1e-40f, below the smallest normal
// float, fails, as do NaN and both infinities.
bool isBadSample (float sample)
{
    return ! std::isfinite (sample) || (sample != 0.0f && std::fpclassify (sample) == FP_SUBNORMAL);
}

// Reads only the description that SetUp took from the bundle, so no instance is created. Two
// channels are expected in each direction.
TEST_F (Vst3HostTest, TheBundleDescribesItselfWithTheProductsIdentity)
{
    EXPECT_EQ (description.name, "VORQ");
    EXPECT_EQ (description.manufacturerName, "Quendal");
    EXPECT_EQ (description.version, "1.2.0");
    EXPECT_EQ (description.category, "Fx");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
}

// A fresh instance must also sit at its defaults, so getValue is compared with the same normalised
// number as getDefaultValue.
TEST_F (Vst3HostTest, TheHostSeesThirtyFourParametersWithTheirNamesStepsAndDefaults)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    // JUCE's VST3 wrapper adds its own bypass parameter after the processor's own.
    const auto& parameters = instance->getParameters();
    // The table has 34 rows, so the host must report 35 parameters, the last being the bypass.
    ASSERT_EQ (parameters.size(), (int) std::size (expectedParameters) + 1);
    EXPECT_EQ (parameters.getLast()->getName (100), "Bypass");

    for (int index = 0; index < (int) std::size (expectedParameters); ++index)
    {
        const auto& expected = expectedParameters[index];
        auto* parameter = parameters[index];
        SCOPED_TRACE (expected.name);

        EXPECT_EQ (parameter->getName (100), expected.name);
        // Switches are checked only by their step count; their text at the two ends is not
        // compared.
        if (expected.isBool)
        {
            EXPECT_EQ (parameter->getNumSteps(), 2) << "a boolean is published as a two-step parameter";
        }
        else
        {
            EXPECT_EQ (parameter->getText (0.0f, 100), juce::String (expected.minimum)) << "the lower end is reachable";
            EXPECT_EQ (parameter->getText (1.0f, 100), juce::String (expected.maximum)) << "the upper end is reachable";
        }
        // Worked values: Chorus_Tone, -50 to 50 with default 0, gives (0 + 50) / 100 = 0.5.
        // Delay_Filter, 0 to 100 with default 100, gives 1. Delay_TimeSync1, 0 to 10 with default
        // 5, gives 0.5.
        const auto normalisedDefault = (float) (expected.defaultValue - expected.minimum)
                                       / (float) (expected.maximum - expected.minimum);
        EXPECT_NEAR (parameter->getDefaultValue(), normalisedDefault, 1.0e-6f);
        EXPECT_NEAR (parameter->getValue(), normalisedDefault, 1.0e-6f);
    }
}

TEST_F (Vst3HostTest, EveryProgramInThePublishedProgramListsHasAName)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    // JUCE's hosting reads no program list without a program parameter, so the test asks
    // the plug-in's component for its lists, as a host that shows program lists does.
    struct ComponentVisitor : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;

    instance->getExtensions (visitor);
    ASSERT_NE (visitor.component, nullptr);

    // queryInterface adds a reference on success, and the release after the loop gives it back.
    Steinberg::Vst::IUnitInfo* units = nullptr;
    ASSERT_EQ (visitor.component->queryInterface (Steinberg::Vst::IUnitInfo::iid, (void**) &units), Steinberg::kResultOk);
    ASSERT_GE (units->getProgramListCount(), 1);

    for (Steinberg::int32 list = 0; list < units->getProgramListCount(); ++list)
    {
        Steinberg::Vst::ProgramListInfo info {};
        ASSERT_EQ (units->getProgramListInfo (list, info), Steinberg::kResultOk);
        // Each list must hold exactly one program, and its name is read at program index 0.
        ASSERT_EQ (info.programCount, 1);

        Steinberg::Vst::String128 name {};
        ASSERT_EQ (units->getProgramName (info.id, 0, name), Steinberg::kResultOk);
        // String128 is a fixed, zero-terminated array of UTF-16 units, so it converts to a
        // juce::String through CharPointer_UTF16 without a length.
        EXPECT_EQ (juce::String (juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*) name)), juce::String ("Default"))
            << "a host that lists programs shows a blank entry";
    }

    units->release();
}

TEST_F (Vst3HostTest, TheHostCanSetExactlyTheLayoutsThatThePlugInProcesses)
{
    using Set = juce::AudioChannelSet;

    struct Case
    {
        Set input;
        Set output;
        bool accepted;
    };

    // Mono or stereo on either side is accepted in all four pairings. Any case with LCR, 5.0,
    // quadraphonic or 5.1 on one side must be refused.
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), true },
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::mono(), true },
        { Set::createLCR(), Set::stereo(), false },
        { Set::create5point0(), Set::stereo(), false },
        { Set::quadraphonic(), Set::mono(), false },
        { Set::stereo(), Set::create5point1(), false },
    };

    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    for (const auto& c : cases)
    {
        // Each layout holds one input and one output bus, so only the main buses are asked about.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (instance->checkBusesLayoutSupported (layout), c.accepted)
            << c.input.getDescription() << " -> " << c.output.getDescription()
            << (c.accepted ? ": the plug-in processes it" : ": the plug-in would pass it through unprocessed");
    }
}

TEST_F (Vst3HostTest, StateTravelsBetweenInstancesAndReadsBackByteIdentical)
{
    auto first = createInstance();
    auto second = createInstance();
    ASSERT_TRUE (first != nullptr && second != nullptr);

    juce::Random random (99);

    // The fixed seed makes every run pick the same values. Each value is a whole step of the
    // displayed range: for Delay_TimeSync1, 0 to 10, nextInt (11) giving 7 sets 7 / 10 = 0.7.
    for (int index = 0; index < (int) std::size (expectedParameters); ++index)
    {
        const auto range = expectedParameters[index].maximum - expectedParameters[index].minimum;
        first->getParameters()[index]->setValueNotifyingHost ((float) random.nextInt (range + 1) / (float) range);
    }

    juce::MemoryBlock saved;
    first->getStateInformation (saved);
    second->setStateInformation (saved.getData(), (int) saved.getSize());

    for (int index = 0; index < (int) std::size (expectedParameters); ++index)
        EXPECT_NEAR (second->getParameters()[index]->getValue(), first->getParameters()[index]->getValue(), 1.0e-6f)
            << expectedParameters[index].name;

    // The second instance saves, loads its own save and saves again. The first save must equal the
    // first instance's bytes and the second must equal the first, so neither a transfer nor a
    // reload may change a byte.
    juce::MemoryBlock again;
    second->getStateInformation (again);
    second->setStateInformation (again.getData(), (int) again.getSize());
    juce::MemoryBlock third;
    second->getStateInformation (third);
    EXPECT_EQ (again, saved);
    EXPECT_EQ (third, again);
}

TEST_F (Vst3HostTest, AfterAStateRestoreEverySwitchReadsBackExactlyItsRestoredValueWhateverTheHostSetBefore)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    const auto& parameters = instance->getParameters();

    // A host may leave a switch at any normalised value that means the same: 0.31 is
    // off, 0.69 on. JUCE's hosting reads back the edit controller's normalised values.
    struct Case
    {
        float hostValue;
        float restored;
    };

    // Each host value is paired with each restored value. 0.31 lies below the middle and 0.69
    // above it, so neither is exactly 0 or 1.
    constexpr Case cases[] = { { 0.31f, 0.0f }, { 0.31f, 1.0f }, { 0.69f, 0.0f }, { 0.69f, 1.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("the host's value " + std::to_string (c.hostValue) + " before, the state's switches "
                      + (c.restored != 0.0f ? "on" : "off"));

        // Switches are first set to the state's value and saved. Then they are moved to the host's
        // in-between value, so the restore has to replace a value that is off-exact.
        for (int index = 0; index < (int) std::size (expectedParameters); ++index)
            if (expectedParameters[index].isBool)
                parameters[index]->setValueNotifyingHost (c.restored);

        juce::MemoryBlock saved;
        instance->getStateInformation (saved);

        for (int index = 0; index < (int) std::size (expectedParameters); ++index)
            if (expectedParameters[index].isBool)
                parameters[index]->setValueNotifyingHost (c.hostValue);

        instance->setStateInformation (saved.getData(), (int) saved.getSize());

        // Exact equality is required: 0.0 or 1.0, not just a value on the right side of the
        // middle.
        for (int index = 0; index < (int) std::size (expectedParameters); ++index)
            if (expectedParameters[index].isBool)
                EXPECT_EQ (parameters[index]->getValue(), c.restored)
                    << "the host's lane shows " << parameters[index]->getValue() << " for " << expectedParameters[index].name
                    << ", whose restored state is " << (c.restored != 0.0f ? "on" : "off");
    }
}

TEST_F (Vst3HostTest, ProcessingAtCommonRatesAndBlockLengthsNeverYieldsNanInfinityOrSubnormals)
{
    juce::Random random (3);

    for (const auto sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        auto instance = createInstance (sampleRate, 512);
        ASSERT_NE (instance, nullptr);
        // By the table's order, index 22 is Mode_Stereo and 24 is Mode_Tripan, so processing runs
        // with stereo off and tripan on instead of the defaults.
        instance->getParameters()[22]->setValueNotifyingHost (0.0f);
        instance->getParameters()[24]->setValueNotifyingHost (1.0f);
        instance->prepareToPlay (sampleRate, 512);
        juce::MidiBuffer midi;

        // A VST3 host announces its longest block before processing and never exceeds
        // it, so the longer blocks come after the host has announced them.
        for (const auto blockLength : { 64, 128, 256, 512, 480, 1024, 2048 })
        {
            // 512 was announced at the first prepareToPlay, so 480 and the shorter blocks need no
            // new call. 1024 and 2048 are each announced before their first block.
            if (blockLength > 512)
                instance->prepareToPlay (sampleRate, blockLength);

            juce::AudioBuffer<float> buffer (2, blockLength);

            for (int repeat = 0; repeat < 8; ++repeat)
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < blockLength; ++i)
                        buffer.setSample (ch, i, repeat < 4 ? random.nextFloat() * 2.0f - 1.0f : 1.0e-30f);

                instance->processBlock (buffer, midi);

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < blockLength; ++i)
                        ASSERT_FALSE (isBadSample (buffer.getSample (ch, i)))
                            << sampleRate << " Hz, block " << blockLength << ", channel " << ch << ", sample " << i;
            }
        }

        instance->releaseResources();
    }
}

TEST_F (Vst3HostTest, ParametersChangedOnTheMessageThreadWhileAnotherThreadProcessesAreSafe)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 256);

    std::atomic<bool> running { true };
    std::atomic<int> badSamples { 0 };

    // The worker thread only counts bad samples into an atomic, and that count is checked after
    // the join instead of asserting from the worker.
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random noise (5);

        // running is read once per block, so the thread stops after finishing the block in
        // progress.
        while (running)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (ch, i, noise.nextFloat() - 0.5f);

            instance->processBlock (buffer, midi);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    if (isBadSample (buffer.getSample (ch, i)))
                        ++badSamples;
        }
    });

    juce::Random random (11);

    // Makes 3000 changes with no pause, to random parameters drawn from the whole array (the
    // bypass included) and to random values. The audio thread processes all the while, and join
    // waits for its last block before the count is read.
    for (int change = 0; change < 3000; ++change)
    {
        auto* parameter = instance->getParameters()[random.nextInt (instance->getParameters().size())];
        parameter->setValueNotifyingHost (random.nextFloat());
    }

    running = false;
    audio.join();
    EXPECT_EQ (badSamples.load(), 0);
}

TEST_F (Vst3HostTest, TwentyInstancesAreCreatedAndReleasedInARow)
{
    // Each instance is prepared, released and destroyed within its own iteration, so the twenty
    // lifetimes run one after another, not side by side.
    for (int i = 0; i < 20; ++i)
    {
        auto instance = createInstance();
        ASSERT_NE (instance, nullptr) << "instance " << i;
        instance->prepareToPlay (48000.0, 128);
        instance->releaseResources();
    }
}
} // namespace
