#include "presets/FolderEntries.h"

#include "presets/OutsideXmlReader.h"

#if JUCE_WINDOWS
 #include <windows.h>
#else
 #include <dirent.h>
 #include <sys/stat.h>
#endif

#include <cstring>
#include <string>

namespace quendal
{
namespace
{
/** ".", ".." and every other name made only of dots, which JUCE's iterator skips too. */
template <typename Character>
bool isOnlyDots (const Character* rawName)
{
    while (*rawName == '.')
        ++rawName;

    return *rawName == 0;
}
} // namespace

#if JUCE_WINDOWS
namespace
{
bool isHighSurrogate (wchar_t unit) { return unit >= 0xd800 && unit <= 0xdbff; }
bool isLowSurrogate (wchar_t unit)  { return unit >= 0xdc00 && unit <= 0xdfff; }

/** Windows hands over names in UTF-16 without checking them. JUCE's decoder pairs a high
    surrogate with any following unit from 0xdc00 up, so an ill-formed name can decode to
    the same text as a well-formed one: only names whose every surrogate is paired are
    taken as text.
*/
bool isWellFormedUtf16 (const wchar_t* rawName)
{
    for (; *rawName != 0; ++rawName)
    {
        if (isLowSurrogate (*rawName))
            return false;

        if (isHighSurrogate (*rawName) && ! isLowSurrogate (*++rawName))
            return false;
    }

    return true;
}
} // namespace

struct FolderEntries::NativeListing
{
    explicit NativeListing (const juce::File& folder)
        : pattern (folder.getFullPathName().isNotEmpty() ? juce::File::addTrailingSeparator (folder.getFullPathName()) + "*"
                                                         : juce::String())
    {
    }

    ~NativeListing()
    {
        if (handle != INVALID_HANDLE_VALUE)
            FindClose (handle);
    }

    bool next (juce::String& name, bool& isDirectory)
    {
        while (advance())
        {
            if (isOnlyDots (found.cFileName))
                continue;

            name = isWellFormedUtf16 (found.cFileName) ? juce::String (found.cFileName) : juce::String();

            if (! OutsideXmlReader::canBeStored (name))
                name = {};

            isDirectory = name.isNotEmpty() && (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            return true;
        }

        return false;
    }

private:
    bool advance()
    {
        if (handle != INVALID_HANDLE_VALUE)
            return FindNextFileW (handle, &found) != 0;

        if (started || pattern.isEmpty())
            return false;

        started = true;
        handle = FindFirstFileW (pattern.toWideCharPointer(), &found);
        return handle != INVALID_HANDLE_VALUE;
    }

    const juce::String pattern;
    HANDLE handle = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW found {};
    bool started = false;
};
#else
/** The raw names are bytes that JUCE would take as UTF-8 without checking them; they are
    checked as strict UTF-8 before any juce::String is made from them.
*/
struct FolderEntries::NativeListing
{
    explicit NativeListing (const juce::File& folder)
        : folderPath (folder.getFullPathName().toStdString()),
          folderStream (folderPath.empty() ? nullptr : opendir (folderPath.c_str()))
    {
    }

    ~NativeListing()
    {
        if (folderStream != nullptr)
            closedir (folderStream);
    }

    bool next (juce::String& name, bool& isDirectory)
    {
        while (const auto* entry = folderStream != nullptr ? readdir (folderStream) : nullptr)
        {
            if (isOnlyDots (entry->d_name))
                continue;

            const auto length = std::strlen (entry->d_name);
            const auto storable = OutsideXmlReader::canBeStored (entry->d_name, length);

            name = storable ? juce::String::fromUTF8 (entry->d_name, (int) length) : juce::String();
            isDirectory = storable && leadsToFolder (*entry);
            return true;
        }

        return false;
    }

private:
    /** The entry's type as the listing gives it, asking the file system only for a link
        (which is followed) or where the listing does not know.
    */
    bool leadsToFolder (const dirent& entry)
    {
        if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN)
            return entry.d_type == DT_DIR;

        entryPath.assign (folderPath).append ("/").append (entry.d_name);
        struct stat status;
        return stat (entryPath.c_str(), &status) == 0 && S_ISDIR (status.st_mode);
    }

    const std::string folderPath;
    std::string entryPath;
    DIR* folderStream = nullptr;
};
#endif

FolderEntries::FolderEntries (const juce::File& folder)
    : listing (std::make_unique<NativeListing> (folder))
{
}

FolderEntries::~FolderEntries() = default;

bool FolderEntries::next()
{
    return listing->next (name, directory);
}
} // namespace quendal
