#include "presets/AppDataFolders.h"

#include "presets/SystemText.h"

#if JUCE_WINDOWS
 #include <windows.h>
 #include <shlobj.h>
 #include <cwchar>
#else
 #include <climits>
#endif

#if ! JUCE_WINDOWS && ! JUCE_MAC
 #include <cerrno>
 #include <cstdlib>
 #include <cstring>
 #include <pwd.h>
 #include <unistd.h>
 #include <vector>
#endif

namespace
{
#if JUCE_WINDOWS
constexpr const char* pathSeparators = "\\/";
constexpr size_t pathLimit = MAX_PATH;
#else
constexpr const char* pathSeparators = "/";
constexpr size_t pathLimit = PATH_MAX;
#endif

/** Only an absolute path names one folder: a relative one would name a folder below
    whatever folder the host happens to work in.
*/
bool isAbsolutePath (const juce::String& path)
{
   #if JUCE_WINDOWS
    const auto hasDrive = path.length() >= 3 && juce::CharacterFunctions::isLetter (path[0]) && path[1] == ':'
                       && (path[2] == '\\' || path[2] == '/');
    return hasDrive || path.startsWith ("\\\\");
   #else
    return path.startsWithChar ('/');
   #endif
}

/** The system takes no path as long as its limit, which counts the terminating zero, and
    JUCE walks a path of tens of thousands of folders for seconds when it makes one.
*/
bool isWithinPathLimit (const juce::String& path)
{
   #if JUCE_WINDOWS
    return std::wcslen (path.toWideCharPointer()) < pathLimit;
   #else
    return path.getNumBytesAsUTF8() < pathLimit;
   #endif
}

/** JUCE takes "." and ".." out of a path by its text alone: a ".." that climbs above the
    root is dropped and the rest names a folder below the host's working folder, and a
    ".." after a link names another folder than the system's. A path with such a folder
    names no one folder.
*/
bool hasDotFolder (const juce::String& path)
{
    juce::StringArray folders;
    folders.addTokens (path, pathSeparators, {});
    return folders.contains (".") || folders.contains ("..");
}

juce::File folderAt (const juce::String& path)
{
    if (! isAbsolutePath (path) || ! isWithinPathLimit (path) || hasDotFolder (path))
        return {};

    return juce::File (path);
}

juce::File overrideFromEnvironment (const char* variableName)
{
    return folderAt (SystemText::environmentValue (variableName));
}

#if JUCE_WINDOWS
juce::File shellFolder (int csidl)
{
    WCHAR path[MAX_PATH + 1] = {};

    if (SHGetSpecialFolderPathW (nullptr, path, csidl, FALSE))
        return folderAt (SystemText::fromUtf16 (path).value_or (juce::String()));

    return {};
}
#elif ! JUCE_MAC
constexpr size_t largestPasswordEntry = 1 << 20;

/** The home folder of the user's password entry, or an empty string. */
juce::String passwordEntryHome()
{
    const auto suggestedSize = sysconf (_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer (suggestedSize > 0 ? (size_t) suggestedSize : 16384);
    passwd entry {};
    passwd* found = nullptr;
    int error = 0;

    while ((error = getpwuid_r (getuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE
           && buffer.size() < largestPasswordEntry)
        buffer.resize (buffer.size() * 2);

    if (error != 0 || found == nullptr || found->pw_dir == nullptr)
        return {};

    return SystemText::fromBytes (found->pw_dir, std::strlen (found->pw_dir)).value_or (juce::String());
}

/** HOME, or the password entry's home where HOME is unset or empty, as shells take it. A
    HOME that is set is never passed over: the user asked for that folder.
*/
juce::File homeFolder()
{
    if (const auto* home = std::getenv ("HOME"); home != nullptr && *home != '\0')
        return folderAt (SystemText::fromBytes (home, std::strlen (home)).value_or (juce::String()));

    return folderAt (passwordEntryHome());
}

/** The home's folder of per-user settings. The desktop's list of user folders is not
    read: it never names this folder, and its entry may be anything a program put there.
*/
juce::File userApplicationDataOfHome()
{
    const auto home = homeFolder();
    return home != juce::File() ? home.getChildFile (".config") : juce::File();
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
   #elif JUCE_MAC
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
   #else
    return userApplicationDataOfHome();
   #endif
}
