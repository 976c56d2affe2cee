#include "presets/FolderEntries.h"

#include "presets/SystemText.h"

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

    bool next (juce::String& name, bool& isDirectory, bool& isLink)
    {
        while (advance())
        {
            if (isOnlyDots (found.cFileName))
                continue;

            name = SystemText::fromUtf16 (found.cFileName).value_or (juce::String());
            isDirectory = name.isNotEmpty() && (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            isLink = name.isNotEmpty() && (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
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

    bool next (juce::String& name, bool& isDirectory, bool& isLink)
    {
        while (const auto* entry = folderStream != nullptr ? readdir (folderStream) : nullptr)
        {
            if (isOnlyDots (entry->d_name))
                continue;

            const auto text = SystemText::fromBytes (entry->d_name, std::strlen (entry->d_name));
            name = text.value_or (juce::String());
            isDirectory = isLink = false;

            if (text.has_value())
                classify (*entry, isDirectory, isLink);

            return true;
        }

        return false;
    }

private:
    /** The entry's type as the listing gives it, asking the file system only for a link
        (which is followed, and never read: its target need not be text) or where the
        listing does not know.
    */
    void classify (const dirent& entry, bool& isDirectory, bool& isLink)
    {
        if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN)
        {
            isDirectory = entry.d_type == DT_DIR;
            return;
        }

        entryPath.assign (folderPath).append ("/").append (entry.d_name);
        struct stat status;
        isLink = entry.d_type == DT_LNK || (lstat (entryPath.c_str(), &status) == 0 && S_ISLNK (status.st_mode));
        isDirectory = stat (entryPath.c_str(), &status) == 0 && S_ISDIR (status.st_mode);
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
    return listing->next (name, directory, link);
}
} // namespace quendal
