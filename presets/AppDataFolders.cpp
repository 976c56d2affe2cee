#include "presets/AppDataFolders.h"

#include "presets/SystemText.h"

#if JUCE_WINDOWS
 #include <windows.h>
 #include <shlobj.h>
#endif

namespace
{
juce::File overrideFromEnvironment (const char* variableName)
{
    const auto value = SystemText::environmentValue (variableName);
    return value.isNotEmpty() ? juce::File (value) : juce::File();
}

#if JUCE_WINDOWS
juce::File shellFolder (int csidl)
{
    WCHAR path[520] = {};

    if (SHGetSpecialFolderPathW (nullptr, path, csidl, FALSE))
        return juce::File (juce::String (path));

    return {};
}
#endif
} // namespace

juce::File commonAppDataFolder()
{
    if (auto relocated = overrideFromEnvironment ("VORQ_COMMON_APPDATA"); relocated != juce::File())
        return relocated;

   #if JUCE_WINDOWS
    return shellFolder (CSIDL_COMMON_APPDATA);
   #else
    return juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory);
   #endif
}

juce::File userAppDataFolder()
{
    if (auto relocated = overrideFromEnvironment ("VORQ_USER_APPDATA"); relocated != juce::File())
        return relocated;

   #if JUCE_WINDOWS
    return shellFolder (CSIDL_APPDATA);
   #else
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
   #endif
}
