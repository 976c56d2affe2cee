/*
 * Interposes the program's open() so tests can stage a race between a look at a path and its open
 * with no timing involved. Three pieces of process-wide state are each guarded by their own mutex,
 * armed by a test object's constructor and disarmed by its destructor. Every open consults them in
 * a fixed order. First it records opens of non-regular files below a folder. Then it creates
 * another writer's file under a hidden temporary name just before an exclusive create, and then it
 * puts a FIFO or a replacement file at a path on its chosen open. The real open, found through
 * dlsym with RTLD_NEXT, runs last unless a blocking read-only open of a FIFO is refused with
 * EINTR.
 */
#include "presets/FifoBeforeOpen.h"

#include <cstdarg>
#include <mutex>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Shared by FifoBeforeOpen and SavedBeforeOpen: arming either overwrites path, replacement and
// count, so only the latest arming is in force.
struct Swap
{
    std::mutex lock;
    bool armed = false;
    std::string path;
    std::string replacement;
    // Counts down on each open of the path; the open that brings it to zero makes the swap, so an
    // openNumber of 1 swaps at the first open.
    int opensLeft = 0;
    bool swapped = false;
    bool blockingOpenOfFifo = false;
};

// A function-local static exists from its first use, so an interposed open running before other
// static initialisers still finds it.
Swap& theSwap()
{
    static Swap swap;
    return swap;
}

/** Arms the swap of the file at its chosen open: a FIFO takes its place, or the
    replacement when one is given.
*/
void armSwap (const juce::File& file, const juce::File& replacement, int openNumber)
{
    auto& swap = theSwap();
    const std::lock_guard<std::mutex> sl (swap.lock);
    swap.path = file.getFullPathName().toStdString();
    swap.replacement = replacement.getFullPathName().toStdString();
    swap.opensLeft = openNumber;
    // Reset so that results from an earlier arming do not carry into this one.
    swap.swapped = false;
    swap.blockingOpenOfFifo = false;
    swap.armed = true;
}

void disarmSwap()
{
    auto& swap = theSwap();
    const std::lock_guard<std::mutex> sl (swap.lock);
    swap.armed = false;
}

bool swapWasMade()
{
    auto& swap = theSwap();
    const std::lock_guard<std::mutex> sl (swap.lock);
    return swap.swapped;
}

// State of NonRegularFileOpens; paths keeps every matching open in the order it happened, repeats
// included.
struct Watch
{
    std::mutex lock;
    bool armed = false;
    std::string folderPrefix;
    std::vector<std::string> paths;
};

Watch& theWatch()
{
    static Watch watch;
    return watch;
}

// State of TemporaryNamesTaken; namesLeft counts the exclusive creates still to be taken first.
struct Taking
{
    std::mutex lock;
    bool armed = false;
    std::string folderPrefix;
    int namesLeft = 0;
    std::vector<std::string> paths;
};

Taking& theTaking()
{
    static Taking taking;
    return taking;
}

bool isFifo (const char* path)
{
    struct stat status;
    return stat (path, &status) == 0 && S_ISFIFO (status.st_mode);
}

/** Runs before every open of the program: puts the FIFO in place at the chosen open and
    tells whether this open must be refused rather than left to wait.
*/
bool refuseBeforeOpening (const char* path, int flags)
{
    auto& swap = theSwap();
    const std::lock_guard<std::mutex> sl (swap.lock);

    // An exact string comparison: a relative or differently spelled path to the same file does not
    // count as an open of it.
    if (! swap.armed || path == nullptr || swap.path != path)
        return false;

    // Only the open that reaches zero swaps; later opens push the count below zero and never swap
    // again.
    if (--swap.opensLeft == 0)
    {
        if (swap.replacement.empty())
        {
            // The regular file is removed first because mkfifo fails when the entry already
            // exists.
            unlink (path);
            swap.swapped = mkfifo (path, 0644) == 0;
        }
        else
        {
            // A rename replaces the file in one step, so no look at the path ever finds it
            // missing.
            swap.swapped = renameat (AT_FDCWD, swap.replacement.c_str(), AT_FDCWD, path) == 0;
        }
    }

    // A read-only open without O_NONBLOCK would wait on a FIFO for a writer that never comes; that
    // is the case refused here.
    const auto waitsForAWriter = (flags & O_ACCMODE) == O_RDONLY && (flags & O_NONBLOCK) == 0;

    // Any FIFO at the armed path is refused, not only the one made here, on this open and on every
    // later one while armed.
    if (waitsForAWriter && isFifo (path))
    {
        swap.blockingOpenOfFifo = true;
        return true;
    }

    return false;
}

/** What the open would reach: with O_NOFOLLOW a link is not followed and fails to open. */
bool opensANonRegularFile (const char* path, int flags)
{
    struct stat status;

    // With O_NOFOLLOW, lstat reports a link itself, and the final check skips links because such
    // an open fails rather than reaching the target.
    if ((flags & O_NOFOLLOW) != 0 ? lstat (path, &status) != 0 : stat (path, &status) != 0)
        return false;

    return ! S_ISREG (status.st_mode) && ! S_ISDIR (status.st_mode) && ! S_ISLNK (status.st_mode);
}

void recordIfNotRegular (const char* path, int flags)
{
    auto& watch = theWatch();
    const std::lock_guard<std::mutex> sl (watch.lock);

    // The prefix ends in a slash, so only entries inside the folder match, not a sibling folder
    // whose name begins the same way.
    if (watch.armed && path != nullptr && std::string (path).rfind (watch.folderPrefix, 0) == 0 && opensANonRegularFile (path, flags))
        watch.paths.emplace_back (path);
}

using OpenFunction = int (*) (const char*, int, ...);

/** Runs before every open of the program: another writer takes a temporary file's name
    just before the program creates it.
*/
void takeTheNameFirst (OpenFunction realOpen, const char* path, int flags)
{
    auto& taking = theTaking();
    const std::lock_guard<std::mutex> sl (taking.lock);
    // Only O_CREAT together with O_EXCL counts, the create that fails when the name already
    // exists.
    const auto exclusive = (flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL);

    if (! taking.armed || taking.namesLeft <= 0 || path == nullptr || ! exclusive)
        return;

    const std::string entry (path);
    // With no slash, rfind gives npos and adding one wraps to zero, so the whole path is taken as
    // the name.
    const auto name = entry.substr (entry.rfind ('/') + 1);
    // The name must start with a dot, end in .tmp and have at least one more character: .a.tmp
    // qualifies, .tmp alone does not.
    const auto isHiddenTemporary = name.rfind (".", 0) == 0 && name.size() > 4 && name.compare (name.size() - 4, 4, ".tmp") == 0;

    if (entry.rfind (taking.folderPrefix, 0) != 0 || ! isHiddenTemporary)
        return;

    // The real open is called directly because going through open would lock this non-recursive
    // mutex again. If it fails, the name stays free and the count is unchanged.
    const auto descriptor = realOpen (path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);

    if (descriptor < 0)
        return;

    const std::string bytes (TemporaryNamesTaken::otherWritersBytes);
    const auto written = write (descriptor, bytes.data(), bytes.size()) == (ssize_t) bytes.size();
    close (descriptor);

    // Only a fully written file is counted and reported; after a short write the file stays behind
    // uncounted.
    if (written)
    {
        --taking.namesLeft;
        taking.paths.push_back (entry);
    }
}

mode_t modeOf (int flags, va_list arguments)
{
    // The mode argument is passed only with O_CREAT or O_TMPFILE; reading it otherwise would read
    // a variadic argument that was never given.
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? (mode_t) va_arg (arguments, int) : 0;
}
} // namespace

// On 64-bit Linux open64 is the same call as open; both names lead here.
extern "C" int open (const char* path, int flags, ...)
{
    // Looked up once; RTLD_NEXT yields the next definition of open after this one.
    static const auto realOpen = reinterpret_cast<OpenFunction> (dlsym (RTLD_NEXT, "open"));

    va_list arguments;
    va_start (arguments, flags);
    const auto mode = modeOf (flags, arguments);
    va_end (arguments);

    // Recording runs before the swap below, so the open that puts a FIFO in place is judged by the
    // entry that was there before it.
    recordIfNotRegular (path, flags);
    takeTheNameFirst (realOpen, path, flags);

    if (refuseBeforeOpening (path, flags))
    {
        errno = EINTR;
        return -1;
    }

    // The mode is always forwarded; when none was given it is zero, and the real open ignores it.
    return realOpen (path, flags, mode);
}

extern "C" int open64 (const char* path, int flags, ...) __attribute__ ((alias ("open")));

// An empty replacement makes the armed swap create a FIFO instead of renaming a file into place.
FifoBeforeOpen::FifoBeforeOpen (const juce::File& file, int openNumber)
{
    armSwap (file, {}, openNumber);
}

FifoBeforeOpen::~FifoBeforeOpen()
{
    disarmSwap();
}

bool FifoBeforeOpen::swapped() const
{
    return swapWasMade();
}

bool FifoBeforeOpen::aBlockingOpenFoundTheFifo() const
{
    auto& swap = theSwap();
    const std::lock_guard<std::mutex> sl (swap.lock);
    return swap.blockingOpenOfFifo;
}

NonRegularFileOpens::NonRegularFileOpens (const juce::File& folder)
{
    auto& watch = theWatch();
    const std::lock_guard<std::mutex> sl (watch.lock);
    watch.folderPrefix = folder.getFullPathName().toStdString() + "/";
    // Clearing on arming makes each watcher report only the opens made during its own life.
    watch.paths.clear();
    watch.armed = true;
}

NonRegularFileOpens::~NonRegularFileOpens()
{
    auto& watch = theWatch();
    const std::lock_guard<std::mutex> sl (watch.lock);
    watch.armed = false;
}

std::vector<std::string> NonRegularFileOpens::paths() const
{
    auto& watch = theWatch();
    const std::lock_guard<std::mutex> sl (watch.lock);
    return watch.paths;
}

SavedBeforeOpen::SavedBeforeOpen (const juce::File& file, const juce::File& replacement, int openNumber)
{
    armSwap (file, replacement, openNumber);
}

SavedBeforeOpen::~SavedBeforeOpen()
{
    disarmSwap();
}

bool SavedBeforeOpen::swapped() const
{
    return swapWasMade();
}

TemporaryNamesTaken::TemporaryNamesTaken (const juce::File& folder, int namesTaken)
{
    auto& taking = theTaking();
    const std::lock_guard<std::mutex> sl (taking.lock);
    taking.folderPrefix = folder.getFullPathName().toStdString() + "/";
    // A count of zero or less arms the taker without it ever acting.
    taking.namesLeft = namesTaken;
    taking.paths.clear();
    taking.armed = true;
}

TemporaryNamesTaken::~TemporaryNamesTaken()
{
    auto& taking = theTaking();
    const std::lock_guard<std::mutex> sl (taking.lock);
    taking.armed = false;
}

std::vector<std::string> TemporaryNamesTaken::takenPaths() const
{
    auto& taking = theTaking();
    const std::lock_guard<std::mutex> sl (taking.lock);
    return taking.paths;
}
