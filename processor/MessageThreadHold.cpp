#include "processor/MessageThreadHold.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace
{
/** A message thread that is free answers in milliseconds, even on a busy machine. */
constexpr auto longestWaitForTheMessageThread = std::chrono::seconds (1);
} // namespace

MessageThreadHold::MessageThreadHold()
{
    if (auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
        messageManager == nullptr || messageManager->isThisTheMessageThread())
        return;

    std::mutex answerLock;
    std::condition_variable answerCame;
    bool answered = false;

    // The lock's own wait has no end: it is called off once the message thread has
    // not answered in time.
    std::thread giveUp ([&]
    {
        std::unique_lock<std::mutex> waiting (answerLock);

        if (! answerCame.wait_for (waiting, longestWaitForTheMessageThread, [&answered] { return answered; }))
            lock.abort();
    });

    held = lock.tryEnter();

    {
        const std::lock_guard<std::mutex> answering (answerLock);
        answered = true;
    }

    answerCame.notify_one();
    giveUp.join();
}

MessageThreadHold::~MessageThreadHold()
{
    release();
}

void MessageThreadHold::release()
{
    if (std::exchange (held, false))
        lock.exit();
}
