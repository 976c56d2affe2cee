#include "presets/FileReplacement.h"

#include <atomic>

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
/** Names are drawn again only a bounded number of times: each draw is new, so only a
    folder that someone fills with our names as fast as we draw them runs out.
*/
constexpr int namesToTry = 16;

juce::uint64 processNumber()
{
   #if JUCE_WINDOWS
    return (juce::uint64) GetCurrentProcessId();
   #else
    return (juce::uint64) getpid();
   #endif
}

/** A hidden file beside the target for its new content. Its name is short and its own:
    one made from the target's name would pass the file system's limit on the length of
    a name while the target's name still fits. Instances save on any thread and share no
    generator: the name is this process's, counted within it, with a number that the
    process drew once, since processes in containers of their own may share a process
    number.
*/
juce::File temporaryFileBeside (const juce::File& target)
{
    static std::atomic<juce::uint64> temporaryFilesNamed { 0 };
    static const auto processDraw = (juce::uint64) juce::Random().nextInt64();

    const auto name = ".save-" + juce::String::toHexString ((juce::int64) processNumber())
                    + "-" + juce::String::toHexString ((juce::int64) processDraw)
                    + "-" + juce::String::toHexString ((juce::int64) temporaryFilesNamed.fetch_add (1)) + ".tmp";

    return target.getParentDirectory().getChildFile (name);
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
namespace
{
/** A new file of its own beside the target, or INVALID_HANDLE_VALUE. CREATE_NEW makes the
    file or fails when anything has its name; a link there is not followed either.
*/
HANDLE createTemporaryBeside (const juce::File& target, juce::String& temporary)
{
    for (int attempt = 0; attempt < namesToTry; ++attempt)
    {
        temporary = temporaryFileBeside (target).getFullPathName();
        const auto handle = CreateFileW (temporary.toWideCharPointer(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);

        if (handle != INVALID_HANDLE_VALUE)
            return handle;

        if (const auto error = GetLastError(); error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            break;
    }

    return INVALID_HANDLE_VALUE;
}
} // namespace

bool FileReplacement::replaceWith (const juce::File& target, const juce::MemoryBlock& block)
{
    juce::String temporary;
    const auto handle = createTemporaryBeside (target, temporary);

    if (handle == INVALID_HANDLE_VALUE)
        return false;

    // The bytes reach the disk before the move makes them the target's, so that a crash
    // leaves the old content or the new, never an empty file.
    const auto written = writeWhole (handle, block) && FlushFileBuffers (handle) != 0;
    const auto closed = CloseHandle (handle) != 0;

    // A folder at the target makes the move fail; a link there is replaced, not followed.
    if (written && closed
        && MoveFileExW (temporary.toWideCharPointer(), target.getFullPathName().toWideCharPointer(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;

    DeleteFileW (temporary.toWideCharPointer());
    return false;
}

void FileReplacement::removeEntry (const juce::File& file)
{
    DeleteFileW (file.getFullPathName().toWideCharPointer());
}
#else
namespace
{
/** A new file of its own beside the target, or -1. O_EXCL makes the file or fails when
    anything, a link included, has its name; another name is drawn then.
*/
int createTemporaryBeside (const juce::File& target, juce::String& temporary)
{
    for (int attempt = 0; attempt < namesToTry; ++attempt)
    {
        temporary = temporaryFileBeside (target).getFullPathName();
        const auto descriptor = ::open (temporary.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);

        if (descriptor >= 0 || errno != EEXIST)
            return descriptor;
    }

    return -1;
}

/** Makes the folder's new entry last: its content is already whole where the name
    leads, so a folder that cannot be synced does not undo the change.
*/
void syncFolderOf (const juce::File& target)
{
    const auto folder = ::open (target.getParentDirectory().getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (folder >= 0)
    {
        ::fsync (folder);
        ::close (folder);
    }
}
} // namespace

bool FileReplacement::replaceWith (const juce::File& target, const juce::MemoryBlock& block)
{
    juce::String temporary;
    const auto descriptor = createTemporaryBeside (target, temporary);

    if (descriptor < 0)
        return false;

    // The bytes reach the disk before the rename makes them the target's, so that a crash
    // leaves the old content or the new, never an empty file.
    const auto written = writeWhole (descriptor, block) && ::fsync (descriptor) == 0;
    const auto closed = ::close (descriptor) == 0;

    // A folder at the target makes the rename fail; a link there is replaced, not followed.
    if (written && closed && ::rename (temporary.toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
    {
        syncFolderOf (target);
        return true;
    }

    ::unlink (temporary.toRawUTF8());
    return false;
}

void FileReplacement::removeEntry (const juce::File& file)
{
    ::unlink (file.getFullPathName().toRawUTF8());
}
#endif
