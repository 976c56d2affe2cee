#include "presets/RegularFileInputStream.h"

#if JUCE_WINDOWS
 #include <windows.h>
#else
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

#if JUCE_WINDOWS
namespace
{
/** Neither a folder nor a device, nor a link when links are refused. */
bool hasRegularFileAttributes (DWORD attributes, RegularFileInputStream::Links links)
{
    const DWORD refused = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE
                        | (links == RegularFileInputStream::Links::refuse ? FILE_ATTRIBUTE_REPARSE_POINT : 0);
    return (attributes & refused) == 0;
}

/** A file on a disk, not a folder, a pipe or a device; not a link either when links are
    refused.
*/
bool isRegularFile (HANDLE handle, RegularFileInputStream::Links links)
{
    BY_HANDLE_FILE_INFORMATION information {};

    return GetFileType (handle) == FILE_TYPE_DISK
        && GetFileInformationByHandle (handle, &information)
        && hasRegularFileAttributes (information.dwFileAttributes, links);
}
} // namespace

RegularFileInputStream::RegularFileInputStream (const juce::File& file, Links links)
{
    const auto path = file.getFullPathName();
    WIN32_FILE_ATTRIBUTE_DATA lookedAt {};

    // These are the entry's own attributes: what a followed link leads to shows only on
    // the handle.
    if (! GetFileAttributesExW (path.toWideCharPointer(), GetFileExInfoStandard, &lookedAt)
        || ! hasRegularFileAttributes (lookedAt.dwFileAttributes, links))
        return;

    // Windows gives a file's volume and index only through an open handle, so what the
    // handle leads to is checked again on the handle: another process may have put
    // anything in the entry's place since its attributes were read. Without
    // FILE_FLAG_BACKUP_SEMANTICS a folder is not opened at all; with
    // FILE_FLAG_OPEN_REPARSE_POINT a link is opened as itself, so that it can be refused.
    const DWORD flags = FILE_ATTRIBUTE_NORMAL | (links == Links::refuse ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    auto opened = CreateFileW (path.toWideCharPointer(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, flags, nullptr);

    if (opened == INVALID_HANDLE_VALUE)
        return;

    if (isRegularFile (opened, links))
        handle = opened;
    else
        CloseHandle (opened);
}

RegularFileInputStream::~RegularFileInputStream()
{
    if (handle != nullptr)
        CloseHandle (handle);
}

bool RegularFileInputStream::openedOk() const noexcept
{
    return handle != nullptr;
}

juce::int64 RegularFileInputStream::getTotalLength()
{
    LARGE_INTEGER size {};
    return handle != nullptr && GetFileSizeEx (handle, &size) ? (juce::int64) size.QuadPart : 0;
}

int RegularFileInputStream::read (void* destination, int maximumBytes)
{
    DWORD numRead = 0;

    if (handle == nullptr || maximumBytes <= 0 || ! ReadFile (handle, destination, (DWORD) maximumBytes, &numRead, nullptr))
        return 0;

    position += numRead;
    return (int) numRead;
}

bool RegularFileInputStream::setPosition (juce::int64 newPosition)
{
    LARGE_INTEGER distance {};
    distance.QuadPart = newPosition;

    if (handle == nullptr || newPosition < 0 || ! SetFilePointerEx (handle, distance, nullptr, FILE_BEGIN))
        return false;

    position = newPosition;
    return true;
}
#else
namespace
{
/** Each new look follows a save that completed meanwhile; a file saved again and again
    faster than it can be opened is refused after these.
*/
constexpr int looksAtAReplacedFile = 8;

bool lookAt (const char* path, RegularFileInputStream::Links links, struct stat& status)
{
    return (links == RegularFileInputStream::Links::refuse ? lstat (path, &status) : stat (path, &status)) == 0;
}

bool isTheFileLookedAt (const struct stat& opened, const struct stat& lookedAt)
{
    return S_ISREG (opened.st_mode) && opened.st_dev == lookedAt.st_dev && opened.st_ino == lookedAt.st_ino;
}
} // namespace

RegularFileInputStream::RegularFileInputStream (const juce::File& file, Links links)
{
    const auto pathName = file.getFullPathName();
    const auto* path = pathName.toRawUTF8();

    // Another process may put anything in the entry's place between the look and the
    // open: the open never waits for a FIFO's writer nor takes a terminal, and what it
    // gave is kept only when it is the very file looked at. Another instance's save puts
    // a new whole file there, so a different regular file is looked at again, a bounded
    // number of times; anything else is refused. O_NONBLOCK means nothing to reads of a
    // regular file.
    const auto flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (links == Links::refuse ? O_NOFOLLOW : 0);

    for (int look = 0; look < looksAtAReplacedFile; ++look)
    {
        struct stat lookedAt;

        if (! lookAt (path, links, lookedAt) || ! S_ISREG (lookedAt.st_mode))
            return;

        const auto opened = ::open (path, flags);

        if (opened < 0)
            return;

        struct stat status;
        const auto statusRead = fstat (opened, &status) == 0;

        if (statusRead && isTheFileLookedAt (status, lookedAt))
        {
            descriptor = opened;
            return;
        }

        ::close (opened);

        if (! statusRead || ! S_ISREG (status.st_mode))
            return;
    }
}

RegularFileInputStream::~RegularFileInputStream()
{
    if (descriptor >= 0)
        ::close (descriptor);
}

bool RegularFileInputStream::openedOk() const noexcept
{
    return descriptor >= 0;
}

juce::int64 RegularFileInputStream::getTotalLength()
{
    struct stat status;
    return descriptor >= 0 && fstat (descriptor, &status) == 0 ? (juce::int64) status.st_size : 0;
}

int RegularFileInputStream::read (void* destination, int maximumBytes)
{
    if (descriptor < 0 || maximumBytes <= 0)
        return 0;

    ssize_t numRead = 0;

    do
        numRead = ::read (descriptor, destination, (size_t) maximumBytes);
    while (numRead < 0 && errno == EINTR);

    if (numRead <= 0)
        return 0;

    position += numRead;
    return (int) numRead;
}

bool RegularFileInputStream::setPosition (juce::int64 newPosition)
{
    if (descriptor < 0 || newPosition < 0 || lseek (descriptor, (off_t) newPosition, SEEK_SET) < 0)
        return false;

    position = newPosition;
    return true;
}
#endif

bool RegularFileInputStream::isExhausted()
{
    return position >= getTotalLength();
}

juce::int64 RegularFileInputStream::getPosition()
{
    return position;
}
