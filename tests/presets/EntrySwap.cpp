/*
 * Test-only replacements for rename, unlink, remove, rmdir, fsync and fdatasync. Each one first
 * consults a process-wide record under its own mutex and then forwards to the next definition
 * found by dlsym(RTLD_NEXT). An EntrySwap object arms one record: just before the program renames
 * onto or removes a given path, that path is replaced by an empty folder or a symlink, optionally
 * again after a successful removal, and renames onto it are counted. A DiskSyncs object arms the
 * other record. It numbers every sync and every rename into a folder in one sequence, can make
 * syncs of files or folders below that folder fail with EIO, and reports for each rename whether
 * the file was synced before it and its folder after it. Each constructor resets its record and
 * each destructor only disarms it, so a second live object of the same kind takes over the first's
 * record.
 */
#include "presets/EntrySwap.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// State of the one armed swap; swapped and swappedAfterARemoval are set once a swap succeeds, so
// each swap happens at most once per arming.
struct Swap
{
    std::mutex lock;
    bool armed = false;
    std::string path;
    std::string linkTarget;
    EntrySwap::Kind beforeTheChange = EntrySwap::Kind::none;
    EntrySwap::Kind afterARemoval = EntrySwap::Kind::none;
    bool swapped = false;
    bool swappedAfterARemoval = false;
    int renames = 0;
};

// A function-local static is built on first use, so the record exists whenever an interposed call
// first arrives.
Swap& theSwap()
{
    static Swap swap;
    return swap;
}

/** Puts the entry of that kind in the path's place, with calls that the program's own
    rename(), unlink(), remove() and rmdir() do not see.
*/
bool putInPlace (const Swap& swap, EntrySwap::Kind kind)
{
    struct stat status;

    // lstat removes a symlink itself rather than its target, and a missing entry is simply
    // created. unlinkat is not interposed, so it does not re-enter swapBeforeTheChange while the
    // non-recursive mutex is held.
    if (lstat (swap.path.c_str(), &status) == 0 && unlinkat (AT_FDCWD, swap.path.c_str(), S_ISDIR (status.st_mode) ? AT_REMOVEDIR : 0) != 0)
        return false;

    if (kind == EntrySwap::Kind::emptyFolder)
        return mkdir (swap.path.c_str(), 0755) == 0;

    // Every kind other than emptyFolder becomes a symlink to linkTarget.
    return symlink (swap.linkTarget.c_str(), swap.path.c_str()) == 0;
}

bool isTheEntry (const Swap& swap, const char* path)
{
    return swap.armed && path != nullptr && swap.path == path;
}

/** Runs before every rename and removal of the program. */
void swapBeforeTheChange (const char* path, bool isRename)
{
    auto& swap = theSwap();
    const std::lock_guard<std::mutex> sl (swap.lock);

    if (! isTheEntry (swap, path))
        return;

    // Renames onto the entry are counted even when no swap is set or it has already happened.
    if (isRename)
        ++swap.renames;

    if (swap.beforeTheChange != EntrySwap::Kind::none && ! swap.swapped)
        swap.swapped = putInPlace (swap, swap.beforeTheChange);
}

/** Runs after every removal of the program that succeeded. */
void swapAfterARemoval (const char* path)
{
    auto& swap = theSwap();
    const std::lock_guard<std::mutex> sl (swap.lock);

    // The after-removal swap needs the earlier swap to have succeeded and happens only once.
    if (isTheEntry (swap, path) && swap.swapped && swap.afterARemoval != EntrySwap::Kind::none && ! swap.swappedAfterARemoval)
        swap.swappedAfterARemoval = putInPlace (swap, swap.afterARemoval);
}

/** A file or a folder as the system tells them apart. */
using Identity = std::pair<dev_t, ino_t>;

// folderPrefix is the folder as given and is matched against the program's rename paths;
// realFolderPrefix is resolved and matched against paths read back from descriptors.
struct SyncRecord
{
    std::mutex lock;
    bool armed = false;
    std::string folderPrefix;
    std::string realFolderPrefix;
    DiskSyncs::Failing failing = DiskSyncs::Failing::none;
    int failed = 0;

    // Every sync and every rename of the program while armed, numbered in order.
    int nextStep = 0;
    // Each sync pairs its step with the file's device and inode, so a file is still recognised
    // after it has been renamed.
    std::vector<std::pair<int, Identity>> syncs;

    struct Rename
    {
        std::string onto;
        int step;
        bool fileSyncedBefore;
        Identity folder;
    };

    std::vector<Rename> renames;
};

SyncRecord& theSyncRecord()
{
    static SyncRecord record;
    return record;
}

std::string realPathOfDescriptor (int descriptor)
{
    char path[PATH_MAX + 1] = {};
    // Linux's /proc/self/fd link gives the descriptor's resolved path; readlink adds no
    // terminator, so its length is used, and failure yields an empty string.
    const auto length = readlink (("/proc/self/fd/" + std::to_string (descriptor)).c_str(), path, PATH_MAX);
    return length > 0 ? std::string (path, (size_t) length) : std::string();
}

bool liesBelow (const std::string& path, const std::string& folderPrefix)
{
    // The prefix ends in "/", so "/a/bc" does not lie below "/a/b/", while "/a/b" itself matches
    // through the second test.
    return path.rfind (folderPrefix, 0) == 0 || path + "/" == folderPrefix;
}

/** Runs before every sync of the program: records it, or tells that it must fail. */
bool syncFails (int descriptor)
{
    auto& record = theSyncRecord();
    const std::lock_guard<std::mutex> sl (record.lock);
    struct stat status;

    if (! record.armed || fstat (descriptor, &status) != 0)
        return false;

    const auto failingKind = S_ISDIR (status.st_mode) ? DiskSyncs::Failing::folders : DiskSyncs::Failing::files;

    // A failed sync is neither recorded nor numbered, so it never counts as a sync before or after
    // a rename.
    if (record.failing == failingKind && liesBelow (realPathOfDescriptor (descriptor), record.realFolderPrefix))
    {
        ++record.failed;
        return true;
    }

    // Syncs anywhere are recorded, not only those below the folder, because a folder sync is later
    // matched by identity.
    record.syncs.emplace_back (record.nextStep++, Identity { status.st_dev, status.st_ino });
    return false;
}

/** Runs before every rename of the program. */
void recordRename (const char* oldPath, const char* newPath)
{
    auto& record = theSyncRecord();
    const std::lock_guard<std::mutex> sl (record.lock);

    if (! record.armed || oldPath == nullptr || newPath == nullptr || ! liesBelow (newPath, record.folderPrefix))
        return;

    struct stat source {};
    struct stat folder {};
    const std::string onto (newPath);
    // The source is examined before the real rename runs, while oldPath still names the file.
    lstat (oldPath, &source);
    // The destination's folder is everything before the last slash, e.g. "/t/User/Mine.preset"
    // gives "/t/User".
    stat (onto.substr (0, onto.rfind ('/')).c_str(), &folder);

    const Identity file { source.st_dev, source.st_ino };
    bool synced = false;

    for (const auto& sync : record.syncs)
        synced = synced || sync.second == file;

    record.renames.push_back ({ onto, record.nextStep++, synced, Identity { folder.st_dev, folder.st_ino } });
}

template <typename Function>
Function realFunction (const char* name)
{
    // RTLD_NEXT finds the next definition after this one, normally the C library's; each wrapper
    // caches it in a function-local static.
    return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
}

using RenameFunction = int (*) (const char*, const char*);
using RemoveFunction = int (*) (const char*);
using SyncFunction = int (*) (int);

int syncUnlessItFails (SyncFunction realSync, int descriptor)
{
    // A failing sync returns -1 with errno EIO and never calls the real function, so nothing is
    // flushed.
    if (syncFails (descriptor))
    {
        errno = EIO;
        return -1;
    }

    return realSync (descriptor);
}

int removeWithSwaps (RemoveFunction realRemove, const char* path)
{
    swapBeforeTheChange (path, false);
    const auto result = realRemove (path);

    if (result == 0)
        swapAfterARemoval (path);

    return result;
}
} // namespace

extern "C" int rename (const char* oldPath, const char* newPath) noexcept
{
    static const auto realRename = realFunction<RenameFunction> ("rename");
    // The swap applies to the destination path only; the rename is recorded first, while the
    // source can still be examined.
    recordRename (oldPath, newPath);
    swapBeforeTheChange (newPath, true);
    return realRename (oldPath, newPath);
}

extern "C" int fsync (int descriptor)
{
    static const auto realFsync = realFunction<SyncFunction> ("fsync");
    return syncUnlessItFails (realFsync, descriptor);
}

extern "C" int fdatasync (int descriptor)
{
    static const auto realFdatasync = realFunction<SyncFunction> ("fdatasync");
    return syncUnlessItFails (realFdatasync, descriptor);
}

extern "C" int unlink (const char* path) noexcept
{
    static const auto realUnlink = realFunction<RemoveFunction> ("unlink");
    return removeWithSwaps (realUnlink, path);
}

extern "C" int remove (const char* path) noexcept
{
    static const auto realRemove = realFunction<RemoveFunction> ("remove");
    return removeWithSwaps (realRemove, path);
}

extern "C" int rmdir (const char* path) noexcept
{
    static const auto realRmdir = realFunction<RemoveFunction> ("rmdir");
    return removeWithSwaps (realRmdir, path);
}

// Every field is reset before arming, so counts and swaps from an earlier arming do not carry
// over.
EntrySwap::EntrySwap (const juce::File& entry, Kind beforeTheChange, const juce::File& linkTarget, Kind afterARemoval)
{
    auto& swap = theSwap();
    const std::lock_guard<std::mutex> sl (swap.lock);
    swap.path = entry.getFullPathName().toStdString();
    swap.linkTarget = linkTarget.getFullPathName().toStdString();
    swap.beforeTheChange = beforeTheChange;
    swap.afterARemoval = afterARemoval;
    swap.swapped = false;
    swap.swappedAfterARemoval = false;
    swap.renames = 0;
    swap.armed = true;
}

EntrySwap::~EntrySwap()
{
    auto& swap = theSwap();
    const std::lock_guard<std::mutex> sl (swap.lock);
    swap.armed = false;
}

bool EntrySwap::swapped() const
{
    auto& swap = theSwap();
    const std::lock_guard<std::mutex> sl (swap.lock);
    return swap.swapped;
}

int EntrySwap::renamesOnto() const
{
    auto& swap = theSwap();
    const std::lock_guard<std::mutex> sl (swap.lock);
    return swap.renames;
}

DiskSyncs::DiskSyncs (const juce::File& folder, Failing failing)
{
    auto& record = theSyncRecord();
    const std::lock_guard<std::mutex> sl (record.lock);
    const auto path = folder.getFullPathName().toStdString();
    char* real = realpath (path.c_str(), nullptr);
    record.folderPrefix = path + "/";
    record.realFolderPrefix = (real != nullptr ? std::string (real) : path) + "/";
    std::free (real);
    record.failing = failing;
    record.failed = 0;
    record.nextStep = 0;
    record.syncs.clear();
    record.renames.clear();
    record.armed = true;
}

DiskSyncs::~DiskSyncs()
{
    auto& record = theSyncRecord();
    const std::lock_guard<std::mutex> sl (record.lock);
    record.armed = false;
}

std::vector<DiskSyncs::Rename> DiskSyncs::renames() const
{
    auto& record = theSyncRecord();
    const std::lock_guard<std::mutex> sl (record.lock);
    std::vector<Rename> renames;

    for (const auto& rename : record.renames)
    {
        bool folderSynced = false;

        // Only a sync with a later step counts: a rename at step 3 with a folder sync at step 5
        // gives true, a folder sync at step 2 gives false.
        for (const auto& sync : record.syncs)
            folderSynced = folderSynced || (sync.first > rename.step && sync.second == rename.folder);

        renames.push_back ({ rename.onto, rename.fileSyncedBefore, folderSynced });
    }

    return renames;
}

int DiskSyncs::failedSyncs() const
{
    auto& record = theSyncRecord();
    const std::lock_guard<std::mutex> sl (record.lock);
    return record.failed;
}
