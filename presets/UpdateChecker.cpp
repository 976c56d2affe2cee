#include "presets/UpdateChecker.h"

#include "presets/UpdateEndpoint.h"

#include <algorithm>
#include <optional>

namespace quendal
{
namespace
{
constexpr const char* updateRequestHeader = "Content-Type: application/json; charset=utf-8";
constexpr const char* checkerThreadName = "Update check";
constexpr int waitForeverMilliseconds = -1;
constexpr int noCheck = 0;
} // namespace

JUCE_IMPLEMENT_SINGLETON (UpdateChecker)

UpdateChecker::UpdateChecker()
    : juce::Thread (checkerThreadName)
{
}

UpdateChecker::~UpdateChecker()
{
    {
        const juce::ScopedLock sl (lock);
        waitingRequests.clear();
        checkInFlight = noCheck;
    }

    // The module's code must not outlive the module: a check still inside the network
    // layer is waited for here, and only here, until its time-out ends it.
    stopThread (waitForeverMilliseconds);
    clearSingletonInstance();
}

int UpdateChecker::startCheck (const juce::String& lowerCaseProductCode, std::function<void (bool)> onAnswer)
{
    auto* body = new juce::DynamicObject();
    body->setProperty ("code", lowerCaseProductCode);
    body->setProperty ("version", JucePlugin_VersionString);

    // The environment that may relocate the address is read on the caller's thread: read
    // on the checker's thread, it would race with whoever sets it.
    const auto address = UpdateEndpoint::getAddress().withPOSTData (juce::JSON::toString (juce::var (body)));

    const juce::ScopedLock sl (lock);
    const auto number = ++latestCheck;
    waitingRequests.push_back ({ number, address, UpdateEndpoint::timeoutMilliseconds.load(), std::move (onAnswer) });

    startThread();
    notify();
    return number;
}

void UpdateChecker::cancel (int check)
{
    const juce::ScopedLock sl (lock);

    waitingRequests.erase (std::remove_if (waitingRequests.begin(), waitingRequests.end(),
                                           [check] (const Request& request) { return request.number == check; }),
                           waitingRequests.end());

    if (checkInFlight == check)
        checkInFlight = noCheck;
}

void UpdateChecker::run()
{
    while (! threadShouldExit())
    {
        std::optional<Request> request;

        {
            const juce::ScopedLock sl (lock);

            if (! waitingRequests.empty())
            {
                request = std::move (waitingRequests.front());
                waitingRequests.pop_front();
                checkInFlight = request->number;
            }
        }

        if (! request.has_value())
        {
            wait (waitForeverMilliseconds);
            continue;
        }

        const auto newerVersionExists = ask (*request);

        // Answering under the lock means that once cancel has returned, the cancelled
        // check answers no more.
        const juce::ScopedLock sl (lock);

        if (checkInFlight == request->number)
            request->onAnswer (newerVersionExists);

        checkInFlight = noCheck;
    }
}

bool UpdateChecker::ask (const Request& request)
{
    juce::WebInputStream stream (request.address, true);
    stream.withExtraHeaders (updateRequestHeader)
          .withConnectionTimeout (request.timeoutMilliseconds);

    const auto connected = stream.connect (nullptr) && ! stream.isError();
    const auto reply = connected ? stream.readString() : juce::String();
    return reply == "true";
}
} // namespace quendal
