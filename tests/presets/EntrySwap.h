#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

/** While it lives, the first rename onto one entry, or the first removal of it, finds
    something else in the entry's place, as when another process (a sync tool, a script)
    swaps the entry just before the library replaces or deletes it; and when the program
    then removes what it found, something else may take the entry's place right after.
    The test program's own rename(), unlink(), remove() and rmdir() make each swap next
    to the real call, so no timing is involved. Every rename onto the entry is counted.
*/
class EntrySwap
{
public:
    enum class Kind
    {
        none,        // nothing is put in the entry's place
        emptyFolder,
        link         // a link to the given path, which may not exist
    };

    EntrySwap (const juce::File& entry, Kind beforeTheChange, const juce::File& linkTarget = {},
               Kind afterARemoval = Kind::none);
    ~EntrySwap();

    /** True once the entry was swapped before a rename or removal. */
    bool swapped() const;

    /** The renames onto the entry so far. */
    int renamesOnto() const;
};

/** While it lives, records the program's renames onto entries below the folder and its
    syncs, in the order they ran, so that a test sees whether a file's bytes reached the
    disk before the rename that made it a preset, and whether the folder was synced after.
    It can make the syncs of files or of folders below the folder fail, as a failing disk
    does. The test program's own fsync() and fdatasync() record the syncs; it shares the
    program's one rename() with EntrySwap.
*/
class DiskSyncs
{
public:
    enum class Failing
    {
        none,
        files,
        folders
    };

    explicit DiskSyncs (const juce::File& folder, Failing failing = Failing::none);
    ~DiskSyncs();

    struct Rename
    {
        std::string onto;
        bool fileSyncedBefore = false;
        bool folderSyncedAfter = false;
    };

    /** The renames onto entries below the folder so far. */
    std::vector<Rename> renames() const;

    /** The syncs that were made to fail so far. */
    int failedSyncs() const;
};
