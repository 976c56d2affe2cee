#pragma once

#include <juce_events/juce_events.h>

/** Makes the thread that shuts the plug-in's JUCE down its message thread. On Linux the
    plug-in runs a message thread of its own, which JUCE's VST3 wrapper ends just before
    the shutdown that the release of the last instance runs on the host's thread; JUCE's
    shared objects made before this one, the image cache among them, are deleted after it
    and then stop their timers on the message thread, as they require.
*/
class MessageThreadHandover : private juce::DeletedAtShutdown
{
public:
    ~MessageThreadHandover() override;

    JUCE_DECLARE_SINGLETON (MessageThreadHandover, false)

private:
    MessageThreadHandover() = default;

    JUCE_DECLARE_NON_COPYABLE (MessageThreadHandover)
};
