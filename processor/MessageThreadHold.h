#pragma once

#include <juce_events/juce_events.h>

/** Keeps the plug-in's message thread from running anything while another thread builds
    what that thread's timers read. On Linux a plug-in runs a message thread of its own
    beside the host's thread that builds an instance, and the parameters' state starts its
    timer before its parameters are in place. On the message thread itself, or where there
    is none, it holds nothing; nor when the message thread does not answer within a
    moment, as when it waits for the very thread that builds the instance: the building
    then goes on unheld rather than waiting for ever.
*/
class MessageThreadHold
{
public:
    MessageThreadHold();
    ~MessageThreadHold();

    /** Lets the message thread go on. */
    void release();

private:
    juce::MessageManager::Lock lock;
    bool held = false;

    JUCE_DECLARE_NON_COPYABLE (MessageThreadHold)
};
