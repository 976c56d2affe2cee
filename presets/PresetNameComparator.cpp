#include "presets/PresetNameComparator.h"

namespace quendal
{
namespace
{
const juce::Identifier nameProperty { "name" };
} // namespace

int PresetNameComparator::compareElements (const juce::ValueTree& first, const juce::ValueTree& second)
{
    return compareSortKeys (sortKeyOf (first.getProperty (nameProperty).toString()),
                            sortKeyOf (second.getProperty (nameProperty).toString()));
}

juce::String PresetNameComparator::sortKeyOf (const juce::String& name)
{
    // A name without a space is its own key, shared rather than copied.
    return name.containsChar (' ') ? name.removeCharacters (" ") : name;
}

int PresetNameComparator::compareSortKeys (const juce::String& firstKey, const juce::String& secondKey)
{
    return firstKey.compareNatural (secondKey, false);
}
} // namespace quendal
