#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** The built VORQ.vst3 bundle, whose path the build hands over as bytes: JUCE's hosting
    takes it only as text, made here within its length once the bytes are seen to be UTF-8.
*/
namespace BuiltBundle
{
/** The bundle's path, or nothing when it is not UTF-8. */
inline std::optional<juce::String> path()
{
    constexpr auto length = (int) sizeof (VORQ_VST3_BUNDLE) - 1;

    if (! juce::CharPointer_UTF8::isValidString (VORQ_VST3_BUNDLE, length))
        return {};

    return juce::String::fromUTF8 (VORQ_VST3_BUNDLE, length);
}
} // namespace BuiltBundle
