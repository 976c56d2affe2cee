#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

/** While it lives, the chosen open of one path finds a FIFO where every look at the path
    before it found the regular file, as when another process (a sync tool, a script)
    swaps the file between a check and the open. The test program's own open() puts the
    FIFO there, so the swap falls exactly between the two and no timing is involved. An
    open of that FIFO that would wait for a writer is recorded and refused instead of
    waiting for ever.
*/
class FifoBeforeOpen
{
public:
    FifoBeforeOpen (const juce::File& file, int openNumber);
    ~FifoBeforeOpen();

    /** True once the FIFO was put in the file's place. */
    bool swapped() const;

    /** True when an open of the FIFO would have waited for a writer. */
    bool aBlockingOpenFoundTheFifo() const;
};

/** While it lives, the chosen open of one path finds a new whole regular file where every
    look at the path before it found another, as when another instance saves the preset
    between the reader's check and its open: the program's own open() renames the
    replacement into the path's place first.
*/
class SavedBeforeOpen
{
public:
    SavedBeforeOpen (const juce::File& file, const juce::File& replacement, int openNumber);
    ~SavedBeforeOpen();

    /** True once the replacement was renamed into the file's place. */
    bool swapped() const;
};

/** While it lives, the first exclusive creates of hidden temporary files below the
    folder find their name taken, as when another writer drew the same name: the
    program's own open() makes a file of that writer's under the name first.
*/
class TemporaryNamesTaken
{
public:
    TemporaryNamesTaken (const juce::File& folder, int namesTaken);
    ~TemporaryNamesTaken();

    /** The files that the other writer made. */
    std::vector<std::string> takenPaths() const;

    static constexpr const char* otherWritersBytes = "another writer's bytes";
};

/** While it lives, records every open() of the program whose path lies below the folder
    and leads, links followed unless the open refuses them, to anything but a regular
    file or a folder: a FIFO, a device, a socket. It shares the program's one open() with
    the classes above.
*/
class NonRegularFileOpens
{
public:
    explicit NonRegularFileOpens (const juce::File& folder);
    ~NonRegularFileOpens();

    /** The paths of the files that are not regular opened so far, as they were passed to open(). */
    std::vector<std::string> paths() const;
};
