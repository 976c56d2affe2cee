#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

namespace quendal
{
/** Asks the maker's update endpoint whether a newer version of the plug-in exists, on a
    thread of its own, so that nothing on the message thread waits for the network. One
    check runs at a time; starting another abandons the one in flight, and the owner's end
    abandons it without waiting for the network.
*/
class UpdateChecker : private juce::Thread
{
public:
    explicit UpdateChecker (juce::String lowerCaseProductCode);
    ~UpdateChecker() override;

    /** Starts a check and returns its number. onAnswer is called once, on the checker's
        thread, with true exactly when the maker replied "true"; every other reply and every
        failure give false. A check abandoned before its answer never calls it.
    */
    int startCheck (std::function<void (bool newerVersionExists)> onAnswer);

    /** Abandons the given check when it is the latest one, cutting its connection, and
        returns at once.
    */
    void cancel (int check);

private:
    struct Request
    {
        int number;
        juce::URL address;
        int timeoutMilliseconds;
        std::function<void (bool)> onAnswer;
    };

    void run() override;
    bool ask (const Request& request);
    void abandonLatestCheck();

    const juce::String productCode;
    juce::CriticalSection lock;
    int latestCheck = 0;
    std::optional<Request> waitingRequest;
    juce::WebInputStream* streamInFlight = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateChecker)
};
} // namespace quendal
