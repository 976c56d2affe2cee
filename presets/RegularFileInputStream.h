#pragma once

#include <juce_core/juce_core.h>

/** A regular file read through the one descriptor that opening it gave. Another process
    may put anything in a file's place between a look at its path and its open, so the
    path is opened once, without waiting (a FIFO opened to read would wait for a writer
    for ever), and what was opened is checked on the descriptor itself: anything but a
    regular file is closed at once and reads as not opened.
*/
class RegularFileInputStream : public juce::InputStream
{
public:
    enum class Links
    {
        follow,
        refuse
    };

    RegularFileInputStream (const juce::File& file, Links links);
    ~RegularFileInputStream() override;

    bool openedOk() const noexcept;

    /** The file's size now, read from the open file rather than from its path. */
    juce::int64 getTotalLength() override;
    bool isExhausted() override;
    int read (void* destination, int maximumBytes) override;
    juce::int64 getPosition() override;
    bool setPosition (juce::int64 newPosition) override;

private:
   #if JUCE_WINDOWS
    void* handle = nullptr;
   #else
    int descriptor = -1;
   #endif
    juce::int64 position = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RegularFileInputStream)
};
