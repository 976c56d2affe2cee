/*
 * Checks that the processor gives a host exactly the parameters in the table, in table order, with
 * their kinds, ranges, defaults and host-facing attributes. It also checks that the layout has no
 * groups and that a fresh state tree holds one PARAM child per id. The table is the single source
 * for all three tests, so adding, removing or reordering a parameter means editing it.
 */
#include "ProcessorTestSupport.h"

namespace
{
// minimum, maximum and defaultValue are plain values in the parameter's own units, which are 0 to
// 1 for booleans.
struct ExpectedParameter
{
    const char* id;
    const char* name;
    bool isBool;
    int minimum;
    int maximum;
    int defaultValue;
};

// Row order must match the order in which the processor registers its parameters, because the
// first test compares them by index; there are 34 rows.
constexpr ExpectedParameter expectedParameters[] = {
    { "gain_Input",      "Gain_Input",      false,   0, 100,  50 },
    { "gain_Output",     "Gain_Output",     false,   0, 100,  50 },
    { "chorus_Rate",     "Chorus_Rate",     false,   0, 100,  50 },
    { "chorus_Depth",    "Chorus_Depth",    false,   0, 100,  50 },
    { "chorus_Tone",     "Chorus_Tone",     false, -50,  50,   0 },
    { "chorus_Mix",      "Chorus_Mix",      false,   0, 100,  50 },
    { "chorus_Sync",     "Chorus_Sync",     true,    0,   1,   0 },
    { "chorus_Mute",     "Chorus_Mute",     true,    0,   1,   0 },
    { "chorus_SerPar",   "Chorus_SerPar",   true,    0,   1,   0 },
    { "chorus_PrePost",  "Chorus_PrePost",  true,    0,   1,   0 },
    { "delay_TimeFree1", "Delay_TimeFree1", false,   0, 100,  50 },
    { "delay_Repeat1",   "Delay_Repeat1",   false,   0, 100,  50 },
    { "delay_Mix1",      "Delay_Mix1",      false,   0, 100,  50 },
    { "delay_Pan1",      "Delay_Pan1",      false, -50,  50,   0 },
    { "delay_TimeSync1", "Delay_TimeSync1", false,   0,  10,   5 },
    { "delay_Sync1",     "Delay_Sync1",     true,    0,   1,   0 },
    { "delay_Mute1",     "Delay_Mute1",     true,    0,   1,   0 },
    { "link_Time",       "Link_Time",       true,    0,   1,   0 },
    { "link_Repeat",     "Link_Repeat",     true,    0,   1,   0 },
    { "link_Pan",        "Link_Pan",        true,    0,   1,   0 },
    { "link_Mix",        "Link_Mix",        true,    0,   1,   0 },
    { "mode_Link",       "Mode_Link",       true,    0,   1,   0 },
    { "mode_Stereo",     "Mode_Stereo",     true,    0,   1,   1 },
    { "mode_Pingpong",   "Mode_Pingpong",   true,    0,   1,   0 },
    { "mode_Tripan",     "Mode_Tripan",     true,    0,   1,   0 },
    { "delay_Filter",    "Delay_Filter",    false,   0, 100, 100 },
    { "delay_TimeFree2", "Delay_TimeFree2", false,   0, 100,  50 },
    { "delay_Repeat2",   "Delay_Repeat2",   false,   0, 100,  50 },
    { "delay_Mix2",      "Delay_Mix2",      false,   0, 100,  50 },
    { "delay_Pan2",      "Delay_Pan2",      false, -50,  50,   0 },
    { "delay_TimeSync2", "Delay_TimeSync2", false,   0,  10,   5 },
    { "delay_Sync2",     "Delay_Sync2",     true,    0,   1,   0 },
    { "delay_Mute2",     "Delay_Mute2",     true,    0,   1,   0 },
    { "power",           "Power",           true,    0,   1,   1 },
};

using ParameterLayoutTest = ProcessorTest;

TEST_F (ParameterLayoutTest, TheHostSeesThirtyFourParametersInTableOrderWithTheirKindsRangesAndDefaults)
{
    const auto& parameters = processor->getParameters();
    // Stops before indexing the table if the counts differ, since indexing it by parameter
    // position would otherwise run past its end.
    ASSERT_EQ (parameters.size(), (int) std::size (expectedParameters));

    for (int index = 0; index < parameters.size(); ++index)
    {
        const auto& expected = expectedParameters[index];
        SCOPED_TRACE (expected.id);

        // The cast goes to the shared base with an id first, so the common attributes are checked
        // for booleans and integers alike.
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[index]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getParameterIndex(), index);
        EXPECT_EQ (withId->paramID, expected.id);
        EXPECT_EQ (withId->getVersionHint(), 1);
        // A maximum length of 100 is long enough that the full name is returned, not a shortened
        // one.
        EXPECT_EQ (withId->getName (100), expected.name);
        EXPECT_TRUE (withId->getLabel().isEmpty());
        EXPECT_TRUE (withId->isAutomatable());
        EXPECT_FALSE (withId->isMetaParameter());
        EXPECT_EQ (withId->getCategory(), juce::AudioProcessorParameter::genericParameter);

        // rawParameter reads the plain value, so defaults compare in range units, for example 0
        // for chorus_Tone on -50..50.
        EXPECT_EQ (rawParameter (*processor, expected.id), (float) expected.defaultValue);

        if (expected.isBool)
        {
            auto* boolean = dynamic_cast<juce::AudioParameterBool*> (withId);
            ASSERT_NE (boolean, nullptr) << "should be a boolean parameter";
            EXPECT_EQ (boolean->get(), expected.defaultValue != 0);
        }
        else
        {
            auto* integer = dynamic_cast<juce::AudioParameterInt*> (withId);
            ASSERT_NE (integer, nullptr) << "should be an integer parameter";
            EXPECT_EQ (integer->getRange().getStart(), expected.minimum);
            EXPECT_EQ (integer->getRange().getEnd(), expected.maximum);
            EXPECT_EQ (integer->get(), expected.defaultValue);

            // Each end is set through its normalised form, for example chorus_Tone's -50 as 0.0
            // and 50 as 1.0, and must read back as the exact integer.
            for (const auto end : { expected.minimum, expected.maximum })
            {
                integer->setValueNotifyingHost (integer->convertTo0to1 ((float) end));
                EXPECT_EQ (integer->get(), end) << "both ends of the range are accepted";
            }
        }

        // getDefaultValue is normalised; for delay_TimeSync1 on 0..10 it is 0.5, which must map
        // back to the raw default 5. This also leaves each parameter at its default after its row.
        withId->setValueNotifyingHost (withId->getDefaultValue());
        EXPECT_EQ (rawParameter (*processor, expected.id), (float) expected.defaultValue)
            << "the default reads back as the raw default value";
    }
}

TEST_F (ParameterLayoutTest, TheLayoutIsFlatWithNoGroups)
{
    // Non-recursive lookup; an empty list means every parameter sits directly at the top of the
    // tree.
    EXPECT_TRUE (processor->getParameterTree().getSubgroups (false).isEmpty());
}

TEST_F (ParameterLayoutTest, AFreshStateTreeIsParametrosWithOneParamChildPerIdAndNoPath)
{
    const auto state = processor->valueTreeState.copyState();
    EXPECT_EQ (state.getType().toString(), "parametros");
    // A fresh state carries no path until one is set.
    EXPECT_FALSE (state.hasProperty ("path"));
    ASSERT_EQ (state.getNumChildren(), (int) std::size (expectedParameters));

    for (const auto& expected : expectedParameters)
    {
        const auto child = state.getChildWithProperty ("id", juce::String (expected.id));
        ASSERT_TRUE (child.isValid()) << expected.id;
        EXPECT_EQ (child.getType().toString(), "PARAM");
        // Each child stores the plain value, so it compares directly with the table's default.
        EXPECT_EQ ((float) child["value"], (float) expected.defaultValue) << expected.id;
    }
}
} // namespace
