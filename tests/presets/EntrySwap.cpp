#include "presets/EntrySwap.h"

#include <mutex>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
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

    if (lstat (swap.path.c_str(), &status) == 0 && unlinkat (AT_FDCWD, swap.path.c_str(), S_ISDIR (status.st_mode) ? AT_REMOVEDIR : 0) != 0)
        return false;

    if (kind == EntrySwap::Kind::emptyFolder)
        return mkdir (swap.path.c_str(), 0755) == 0;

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

    if (isTheEntry (swap, path) && swap.swapped && swap.afterARemoval != EntrySwap::Kind::none && ! swap.swappedAfterARemoval)
        swap.swappedAfterARemoval = putInPlace (swap, swap.afterARemoval);
}

template <typename Function>
Function realFunction (const char* name)
{
    return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
}

using RenameFunction = int (*) (const char*, const char*);
using RemoveFunction = int (*) (const char*);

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
    swapBeforeTheChange (newPath, true);
    return realRename (oldPath, newPath);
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
