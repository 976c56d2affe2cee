/*
 * Checks the preset name comparator directly on small ValueTrees. Names compare without regard to
 * spaces or case, and runs of digits compare by value. A node with no name property compares as
 * the empty name. Only the sign of each result is checked.
 */
#include "presets/PresetNameComparator.h"

#include <gtest/gtest.h>

namespace
{
juce::ValueTree named (const juce::String& name)
{
    return juce::ValueTree ("preset").setProperty ("name", name, nullptr);
}

int signOf (int value)
{
    // Maps any comparison result to -1, 0 or 1, since only the sign is specified; for example 7
    // gives 1 - 0 = 1.
    return (value > 0) - (value < 0);
}

struct NameOrderCase
{
    const char* first;
    const char* second;
    int expectedSign;
};

// The cases show that a space is ignored while a tab is not: "A\tB" sorts before "AB", whereas
// "Soft Strings" equals "softstrings".
constexpr NameOrderCase nameOrderCases[] = {
    { "Pad 9.preset",      "Pad 10.preset",     -1 },
    { "Pad 10.preset",     "Pad 9.preset",       1 },
    { "Soft Strings",      "softstrings",        0 },
    { "SOFT STRINGS",      "soft strings",       0 },
    { "Alpha.preset",      "Bass",              -1 },
    { "Bass",              "Zed.preset",        -1 },
    { "A\tB",              "AB",                -1 },
    { "",                  "A",                 -1 },
};
} // namespace

TEST (PresetNameOrder, NamesCompareWithoutSpacesOrCaseAndNumbersByValue)
{
    for (const auto& testCase : nameOrderCases)
        EXPECT_EQ (signOf (quendal::PresetNameComparator::compareElements (named (testCase.first), named (testCase.second))),
                   testCase.expectedSign)
            << "\"" << testCase.first << "\" against \"" << testCase.second << "\"";
}

TEST (PresetNameOrder, ANodeWithoutANameSortsAsTheEmptyName)
{
    const juce::ValueTree unnamed ("presets");

    EXPECT_EQ (quendal::PresetNameComparator::compareElements (unnamed, named ("")), 0);
    EXPECT_LT (quendal::PresetNameComparator::compareElements (unnamed, named ("A")), 0);
}
