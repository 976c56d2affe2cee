#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** Text made from what the system hands over as it holds it: entry names, paths and
    environment values. JUCE makes a juce::String from such bytes without checking them,
    and bytes that are not UTF-8 make it write past the string it allocates; here they
    are checked first, within their length, and only text that a state can hold is made.
*/
namespace SystemText
{
/** The bytes as text, or nothing when they are not strict UTF-8 or hold a character
    that a state cannot store.
*/
std::optional<juce::String> fromBytes (const char* bytes, size_t numBytes);

#if JUCE_WINDOWS
/** The same for a name that Windows hands over in UTF-16 without checking it: text only
    when every surrogate in it is paired.
*/
std::optional<juce::String> fromUtf16 (const wchar_t* units);
#endif

/** The variable's value, or an empty string when it is not set or its value is not such
    text.
*/
juce::String environmentValue (const char* variableName);
} // namespace SystemText
