#pragma once

#include <juce_core/juce_core.h>

/** A regular file read through the one descriptor that opening it gave. Opening anything
    else can act on it (a FIFO's waiting writer is let go, a terminal becomes the host's,
    a tape rewinds), so the path is looked at first and opened only when it is a regular
    file. Another process may put anything in its place between the look and the open, so
    the open never waits nor takes a terminal, and what it gave is checked on the
    descriptor itself: a new regular file, as another instance's save puts there, is
    looked at and opened again; anything else is closed at once and reads as not opened.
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
