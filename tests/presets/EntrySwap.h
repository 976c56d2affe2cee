#pragma once

#include <juce_core/juce_core.h>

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
