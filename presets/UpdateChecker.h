#pragma once

#include <juce_events/juce_events.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace quendal
{
/** Asks the maker's update endpoint whether a newer version of the plug-in exists, on a
    thread of its own that all instances share. Nothing but that thread calls into the
    network layer: abandoning a check only forgets its answer, and a check in flight ends
    on its own, within the time-out. The checker itself goes when JUCE shuts down, after
    the last instance; a check then still inside the network layer is left to end on its
    own, on a thread that keeps everything it uses and the module's code alive, and that
    owns nothing which the process's exit frees, so that the host may exit at any time.
*/
class UpdateChecker : private juce::DeletedAtShutdown
{
public:
    ~UpdateChecker() override;

    JUCE_DECLARE_SINGLETON (UpdateChecker, false)

    /** Queues a check for the product and returns its number. onAnswer is called once, on
        the checker's thread, with true exactly when the maker replied "true"; every other
        reply and every failure give false, and so does an address other than http or
        https, which is not asked. A check abandoned before its answer never calls it.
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

    /** What the checker and its thread share; the thread holds it for as long as it runs,
        so an abandoned check never reaches into a deleted checker.
    */
    struct Queue
    {
        std::mutex lock;
        std::condition_variable changed;
        std::deque<Request> waitingRequests;
        int checkInFlight = 0;
        std::function<void (bool)> answerInFlight;
        bool askingTheNetwork = false;
        bool ending = false;
    };

    UpdateChecker();

    void stopOrAbandonTheThread();
    static void run (std::shared_ptr<Queue> queue);
    static bool ask (const Request& request);

    int latestCheck = 0;
    std::shared_ptr<Queue> queue = std::make_shared<Queue>();
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateChecker)
};
} // namespace quendal
