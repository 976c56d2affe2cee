#include "presets/UpdateChecker.h"

#include "presets/UpdateEndpoint.h"

namespace quendal
{
namespace
{
constexpr const char* updateRequestHeader = "Content-Type: application/json; charset=utf-8";
constexpr const char* checkerThreadName = "Update check";
constexpr int waitForeverMilliseconds = -1;
} // namespace

UpdateChecker::UpdateChecker (juce::String lowerCaseProductCode)
    : juce::Thread (checkerThreadName),
      productCode (std::move (lowerCaseProductCode))
{
}

UpdateChecker::~UpdateChecker()
{
    {
        const juce::ScopedLock sl (lock);
        signalThreadShouldExit();
        abandonLatestCheck();
    }

    // The connection is cut, so the thread ends as soon as the network layer notices.
    stopThread (waitForeverMilliseconds);
}

int UpdateChecker::startCheck (std::function<void (bool)> onAnswer)
{
    auto* body = new juce::DynamicObject();
    body->setProperty ("code", productCode);
    body->setProperty ("version", JucePlugin_VersionString);

    // The environment that may relocate the address is read on the caller's thread: read
    // on the checker's thread, it would race with whoever sets it.
    const auto address = UpdateEndpoint::getAddress().withPOSTData (juce::JSON::toString (juce::var (body)));

    const juce::ScopedLock sl (lock);
    abandonLatestCheck();
    waitingRequest = Request { latestCheck, address, UpdateEndpoint::timeoutMilliseconds.load(), std::move (onAnswer) };

    startThread();
    notify();
    return latestCheck;
}

void UpdateChecker::cancel (int check)
{
    const juce::ScopedLock sl (lock);

    if (check == latestCheck)
        abandonLatestCheck();
}

void UpdateChecker::abandonLatestCheck()
{
    ++latestCheck;
    waitingRequest.reset();

    if (streamInFlight != nullptr)
        streamInFlight->cancel();
}

void UpdateChecker::run()
{
    while (! threadShouldExit())
    {
        std::optional<Request> request;

        {
            const juce::ScopedLock sl (lock);
            std::swap (request, waitingRequest);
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

        if (request->number == latestCheck)
            request->onAnswer (newerVersionExists);
    }
}

bool UpdateChecker::ask (const Request& request)
{
    juce::WebInputStream stream (request.address, true);
    stream.withExtraHeaders (updateRequestHeader)
          .withConnectionTimeout (request.timeoutMilliseconds);

    {
        const juce::ScopedLock sl (lock);

        if (request.number != latestCheck || threadShouldExit())
            return false;

        streamInFlight = &stream;
    }

    const auto connected = stream.connect (nullptr) && ! stream.isError();
    const auto reply = connected ? stream.readString() : juce::String();

    const juce::ScopedLock sl (lock);
    streamInFlight = nullptr;
    return reply == "true";
}
} // namespace quendal
