#pragma once

#include <juce_events/juce_events.h>

#include <deque>
#include <functional>

namespace quendal
{
/** Asks the maker's update endpoint whether a newer version of the plug-in exists, on a
    thread of its own that all instances share. Nothing but that thread calls into the
    network layer: abandoning a check only forgets its answer, and a check in flight ends
    on its own, within the time-out. The one thing that waits for it is the end of the
    checker itself, which goes when JUCE shuts down, after the last instance.
*/
class UpdateChecker : private juce::Thread,
                      private juce::DeletedAtShutdown
{
public:
    ~UpdateChecker() override;

    JUCE_DECLARE_SINGLETON (UpdateChecker, false)

    /** Queues a check for the product and returns its number. onAnswer is called once, on
        the checker's thread, with true exactly when the maker replied "true"; every other
        reply and every failure give false. A check abandoned before its answer never
        calls it.
    */
    int startCheck (const juce::String& lowerCaseProductCode, std::function<void (bool newerVersionExists)> onAnswer);

    /** Abandons the given check and returns at once, without touching its connection. */
    void cancel (int check);

private:
    struct Request
    {
        int number;
        juce::URL address;
        int timeoutMilliseconds;
        std::function<void (bool)> onAnswer;
    };

    UpdateChecker();

    void run() override;
    static bool ask (const Request& request);

    juce::CriticalSection lock;
    int latestCheck = 0;
    int checkInFlight = 0;
    std::deque<Request> waitingRequests;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateChecker)
};
} // namespace quendal
