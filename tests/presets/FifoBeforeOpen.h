#pragma once

#include <juce_core/juce_core.h>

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
