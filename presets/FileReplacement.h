#pragma once

#include <juce_core/juce_core.h>

/** How the library changes a file in place: new content goes to a temporary file of its
    own beside the target, which one rename puts in the target's place, and a file is
    deleted as the entry it is. Another process may put anything at the target meanwhile
    (a folder, a link); it is replaced by the rename or kept, never deleted, opened or
    written through.
*/
namespace FileReplacement
{
/** The target takes the block's bytes as a whole or keeps what it had: true once the
    bytes are written, forced to the disk and renamed onto it, so that a crash or a power
    cut right after leaves the new content, never an empty file. Nothing is left beside
    it when the write, the sync or the rename fails, as the rename does when a folder is
    at the target; a link there is replaced by the rename itself.
*/
bool replaceWith (const juce::File& target, const juce::MemoryBlock& block);

/** Removes the entry itself, a file or a link, never what a link leads to nor a folder
    that has taken its place.
*/
void removeEntry (const juce::File& file);
} // namespace FileReplacement
