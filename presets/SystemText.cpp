/*
 * Makes juce::String text from what the system hands over only after checking it: bytes within
 * their given length by OutsideXmlReader::canBeStored, and Windows UTF-16 for paired surrogates
 * before the same check on the decoded text. Failing input gives nothing, or an empty string from
 * environmentValue.
 */
#include "presets/SystemText.h"

#include "presets/OutsideXmlReader.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#if JUCE_WINDOWS
 #include <windows.h>
 #include <vector>
#endif

namespace
{
#if JUCE_WINDOWS
bool isHighSurrogate (wchar_t unit) { return unit >= 0xd800 && unit <= 0xdbff; }
bool isLowSurrogate (wchar_t unit)  { return unit >= 0xdc00 && unit <= 0xdfff; }

/** JUCE's decoder pairs a high surrogate with any following unit from 0xdc00 up, so an
    ill-formed name can decode to the same text as a well-formed one.
*/
bool isWellFormedUtf16 (const wchar_t* units)
{
    for (; *units != 0; ++units)
    {
        if (isLowSurrogate (*units))
            return false;

        // The pre-increment steps onto the unit after a high surrogate, so a pair is consumed
        // whole; a terminator there is not a low surrogate, so the loop never passes the end.
        if (isHighSurrogate (*units) && ! isLowSurrogate (*++units))
            return false;
    }

    return true;
}
#endif
} // namespace

std::optional<juce::String> SystemText::fromBytes (const char* bytes, size_t numBytes)
{
    if (numBytes == 0)
        return juce::String();

    // fromUTF8 takes an int length, so longer input is refused.
    if (bytes == nullptr || numBytes > (size_t) std::numeric_limits<int>::max() || ! OutsideXmlReader::canBeStored (bytes, numBytes))
        return {};

    return juce::String::fromUTF8 (bytes, (int) numBytes);
}

#if JUCE_WINDOWS
std::optional<juce::String> SystemText::fromUtf16 (const wchar_t* units)
{
    if (units == nullptr || ! isWellFormedUtf16 (units))
        return {};

    juce::String text (units);

    if (! OutsideXmlReader::canBeStored (text))
        return {};

    return text;
}

juce::String SystemText::environmentValue (const char* variableName)
{
    const auto name = juce::String (variableName);
    // A zero-size buffer asks for the needed length, terminator included.
    const auto length = GetEnvironmentVariableW (name.toWideCharPointer(), nullptr, 0);

    if (length == 0)
        return {};

    std::vector<wchar_t> value (length + 1, 0);

    // A result not below the buffer size means the value grew between the two calls.
    if (GetEnvironmentVariableW (name.toWideCharPointer(), value.data(), (DWORD) value.size()) >= value.size())
        return {};

    return fromUtf16 (value.data()).value_or (juce::String());
}
#else
juce::String SystemText::environmentValue (const char* variableName)
{
    const auto* value = std::getenv (variableName);
    return value != nullptr ? fromBytes (value, std::strlen (value)).value_or (juce::String()) : juce::String();
}
#endif
