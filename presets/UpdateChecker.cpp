#include "presets/UpdateChecker.h"

#include "presets/ModulePin.h"
#include "presets/UpdateEndpoint.h"

#include <algorithm>

#if (JUCE_LINUX || JUCE_BSD) && JUCE_USE_CURL
 #include <curl/curl.h>
#endif

namespace quendal
{
namespace
{
constexpr const char* updateRequestHeader = "Content-Type: application/json; charset=utf-8";
constexpr const char* checkerThreadName = "Update check";
constexpr int noCheck = 0;

// curl would reach other schemes through libraries of their own, such as libssh2 and
// OpenSSL for sftp and scp, which keep state on the checker's thread that their exit
// handlers free.
bool isWebAddress (const juce::URL& address)
{
    const auto scheme = address.getScheme();
    return scheme.equalsIgnoreCase ("http") || scheme.equalsIgnoreCase ("https");
}
} // namespace

JUCE_IMPLEMENT_SINGLETON (UpdateChecker)

UpdateChecker::UpdateChecker()
{
   #if (JUCE_LINUX || JUCE_BSD) && JUCE_USE_CURL
    // curl initialises its libraries on the thread that first uses it, and OpenSSL, which
    // it reaches through libssh2, then keeps state on that thread which its exit handler
    // frees. A check may end during the host's exit: its thread must own none of that, so
    // curl starts here, on the host's thread. It is never cleaned up, since an abandoned
    // check may still be running.
    curl_global_init (CURL_GLOBAL_DEFAULT);
   #endif
}

UpdateChecker::~UpdateChecker()
{
    stopOrAbandonTheThread();
    clearSingletonInstance();
}

void UpdateChecker::stopOrAbandonTheThread()
{
    bool checkStillAsking = false;

    {
        const std::lock_guard<std::mutex> sl (queue->lock);
        queue->waitingRequests.clear();
        queue->answerInFlight = nullptr;
        queue->checkInFlight = noCheck;
        queue->ending = true;
        checkStillAsking = queue->askingTheNetwork;
    }

    queue->changed.notify_all();

    if (! thread.joinable())
        return;

    // This runs on the host's thread when it releases the last instance, so it must not
    // wait for the network. A check still asking is left to end on its own; it answers
    // nothing, and the module stays loaded so that its thread runs code that is there.
    // Where the module cannot be pinned, waiting is the one safe way left.
    if (checkStillAsking && ModulePin::keepThisModuleLoaded())
        thread.detach();
    else
        thread.join();
}

int UpdateChecker::startCheck (const juce::String& lowerCaseProductCode, std::function<void (bool)> onAnswer)
{
    auto* body = new juce::DynamicObject();
    body->setProperty ("code", lowerCaseProductCode);
    body->setProperty ("version", JucePlugin_VersionString);

    // The environment that may relocate the address is read on the caller's thread: read
    // on the checker's thread, it would race with whoever sets it.
    const auto address = UpdateEndpoint::getAddress().withPOSTData (juce::JSON::toString (juce::var (body)));

    int number = noCheck;

    {
        const std::lock_guard<std::mutex> sl (queue->lock);
        number = ++latestCheck;
        queue->waitingRequests.push_back ({ number, address, UpdateEndpoint::timeoutMilliseconds.load(), std::move (onAnswer) });

        if (! thread.joinable())
            thread = std::thread (run, queue);
    }

    queue->changed.notify_one();
    return number;
}

void UpdateChecker::cancel (int check)
{
    const std::lock_guard<std::mutex> sl (queue->lock);
    auto& waiting = queue->waitingRequests;

    waiting.erase (std::remove_if (waiting.begin(), waiting.end(),
                                   [check] (const Request& request) { return request.number == check; }),
                   waiting.end());

    if (queue->checkInFlight == check)
    {
        queue->checkInFlight = noCheck;
        queue->answerInFlight = nullptr;
    }
}

void UpdateChecker::run (std::shared_ptr<Queue> queue)
{
    juce::Thread::setCurrentThreadName (checkerThreadName);
    std::unique_lock<std::mutex> sl (queue->lock);

    for (;;)
    {
        queue->changed.wait (sl, [&queue] { return queue->ending || ! queue->waitingRequests.empty(); });

        if (queue->ending)
            return;

        auto request = std::move (queue->waitingRequests.front());
        queue->waitingRequests.pop_front();
        queue->checkInFlight = request.number;
        queue->answerInFlight = std::move (request.onAnswer);
        queue->askingTheNetwork = true;

        sl.unlock();
        const auto newerVersionExists = ask (request);
        sl.lock();

        // Answering under the lock means that once cancel has returned, the cancelled
        // check answers no more.
        if (queue->answerInFlight != nullptr)
            queue->answerInFlight (newerVersionExists);

        queue->askingTheNetwork = false;
        queue->checkInFlight = noCheck;
        queue->answerInFlight = nullptr;
    }
}

bool UpdateChecker::ask (const Request& request)
{
    if (! isWebAddress (request.address))
        return false;

    juce::WebInputStream stream (request.address, true);
    stream.withExtraHeaders (updateRequestHeader)
          .withConnectionTimeout (request.timeoutMilliseconds);

    const auto connected = stream.connect (nullptr) && ! stream.isError();
    const auto reply = connected ? stream.readString() : juce::String();
    return reply == "true";
}
} // namespace quendal
