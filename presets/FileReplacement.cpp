#include "presets/FileReplacement.h"

#if JUCE_WINDOWS
 #include <algorithm>
 #include <windows.h>
#else
 #include <cerrno>
 #include <fcntl.h>
 #include <unistd.h>
#endif

namespace
{
/** A hidden file beside the target for its new content. Its name is short and its own:
    one made from the target's name would pass the file system's limit on the length of
    a name while the target's name still fits.
*/
juce::File temporaryFileBeside (const juce::File& target)
{
    return target.getParentDirectory().getChildFile (".save-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) + ".tmp");
}

#if JUCE_WINDOWS
bool writeWhole (HANDLE handle, const juce::MemoryBlock& block)
{
    auto* next = static_cast<const char*> (block.getData());

    for (auto left = block.getSize(); left > 0;)
    {
        DWORD written = 0;
        const auto chunk = (DWORD) std::min (left, (size_t) 1 << 30);

        if (! WriteFile (handle, next, chunk, &written, nullptr) || written == 0)
            return false;

        next += written;
        left -= written;
    }

    return true;
}
#else
bool writeWhole (int descriptor, const juce::MemoryBlock& block)
{
    auto* next = static_cast<const char*> (block.getData());

    for (auto left = block.getSize(); left > 0;)
    {
        const auto written = ::write (descriptor, next, left);

        if (written < 0 && errno == EINTR)
            continue;

        if (written <= 0)
            return false;

        next += written;
        left -= (size_t) written;
    }

    return true;
}
#endif
} // namespace

#if JUCE_WINDOWS
bool FileReplacement::replaceWith (const juce::File& target, const juce::MemoryBlock& block)
{
    const auto temporary = temporaryFileBeside (target).getFullPathName();

    // CREATE_NEW makes the file or fails when anything has its name; a link there is not
    // followed either.
    const auto handle = CreateFileW (temporary.toWideCharPointer(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);

    if (handle == INVALID_HANDLE_VALUE)
        return false;

    const auto written = writeWhole (handle, block);
    const auto closed = CloseHandle (handle) != 0;

    // A folder at the target makes the move fail; a link there is replaced, not followed.
    if (written && closed && MoveFileExW (temporary.toWideCharPointer(), target.getFullPathName().toWideCharPointer(), MOVEFILE_REPLACE_EXISTING))
        return true;

    DeleteFileW (temporary.toWideCharPointer());
    return false;
}

void FileReplacement::removeEntry (const juce::File& file)
{
    DeleteFileW (file.getFullPathName().toWideCharPointer());
}
#else
bool FileReplacement::replaceWith (const juce::File& target, const juce::MemoryBlock& block)
{
    const auto temporary = temporaryFileBeside (target).getFullPathName();

    // O_EXCL makes the file or fails when anything, a link included, has its name.
    const auto descriptor = ::open (temporary.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);

    if (descriptor < 0)
        return false;

    const auto written = writeWhole (descriptor, block);
    const auto closed = ::close (descriptor) == 0;

    // A folder at the target makes the rename fail; a link there is replaced, not followed.
    if (written && closed && ::rename (temporary.toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
        return true;

    ::unlink (temporary.toRawUTF8());
    return false;
}

void FileReplacement::removeEntry (const juce::File& file)
{
    ::unlink (file.getFullPathName().toRawUTF8());
}
#endif
