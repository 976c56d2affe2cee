#include "presets/PresetNameComparator.h"

namespace quendal
{
namespace
{
const juce::Identifier nameProperty { "name" };

juce::String sortKeyOf (const juce::ValueTree& node)
{
    return node.getProperty (nameProperty).toString().removeCharacters (" ");
}
} // namespace

int PresetNameComparator::compareElements (const juce::ValueTree& first, const juce::ValueTree& second)
{
    return sortKeyOf (first).compareNatural (sortKeyOf (second), false);
}
} // namespace quendal
