#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace quendal
{
/** The order of the preset library: nodes compare by their "name" with the spaces taken
    out, letter case ignored and runs of digits compared by value, so that folders and
    presets sort together the way a user reads them.
*/
class PresetNameComparator
{
public:
    static int compareElements (const juce::ValueTree& first, const juce::ValueTree& second);

    /** The text that the order compares for a name. A scan makes it once per name,
        rather than twice per comparison.
    */
    static juce::String sortKeyOf (const juce::String& name);

    /** The order of two names given by their sort keys, as compareElements gives it. */
    static int compareSortKeys (const juce::String& firstKey, const juce::String& secondKey);
};
} // namespace quendal
