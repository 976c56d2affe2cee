#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <thread>

/** The maker's update endpoint on the loopback interface, for one request. It records
    the request and either answers it at once, or holds the connection without a word
    until the test releases it with an answer, the client hangs up or the server's
    lifetime ends.
*/
class LoopbackUpdateServer
{
public:
    enum class Reply { answer, hold };

    static constexpr const char* address = "127.0.0.1";
    static constexpr int lifetimeMilliseconds = 10000;

    LoopbackUpdateServer (juce::String statusLineToSend, juce::MemoryBlock bodyToSend, Reply replyKind = Reply::answer)
        : statusLine (std::move (statusLineToSend)), body (std::move (bodyToSend)), reply (replyKind)
    {
        listening = listener.createListener (0, address);
        thread = std::thread ([this] { serveOneRequest(); });
    }

    ~LoopbackUpdateServer()
    {
        stopping = true;
        released.signal();
        join();
    }

    juce::String getEndpoint() const
    {
        return "http://" + juce::String (address) + ":" + juce::String (listener.getBoundPort()) + "/installers/update/";
    }

    bool waitForRequest()
    {
        return requestArrived.wait (lifetimeMilliseconds);
    }

    const juce::MemoryBlock& getRequest()
    {
        join();
        return request;
    }

    /** Sends "200 OK" with the given body to the held request; false when the server no
        longer held it.
    */
    bool answer (const juce::String& bodyText)
    {
        body = juce::MemoryBlock (bodyText.toRawUTF8(), bodyText.getNumBytesAsUTF8());
        released.signal();
        join();
        return answered;
    }

    /** True while the server holds the request without a word: it has not answered, has
        not seen the client hang up and has not reached its lifetime.
    */
    bool holdsTheRequest() const
    {
        return holding;
    }

    /** Waits until the server has let go of the connection; true when the client hung up
        while the server held it.
    */
    bool clientHungUp()
    {
        join();
        return hungUp;
    }

    bool listening = false;

private:
    static constexpr int pollMilliseconds = 10;

    void join()
    {
        if (thread.joinable())
            thread.join();
    }

    void serveOneRequest()
    {
        if (! listening || ! waitForConnection())
            return;

        std::unique_ptr<juce::StreamingSocket> connection (listener.waitForNextConnection());

        if (connection == nullptr)
            return;

        readRequest (*connection);
        holding = reply == Reply::hold;
        requestArrived.signal();

        const auto held = holding && holdUntilReleased (*connection);
        holding = false;

        if (reply == Reply::hold && ! held)
            return;

        const auto head = "HTTP/1.1 " + statusLine + "\r\nContent-Length: " + juce::String ((int) body.getSize())
                          + "\r\nConnection: close\r\n\r\n";
        connection->write (head.toRawUTF8(), (int) head.getNumBytesAsUTF8());
        connection->write (body.getData(), (int) body.getSize());
        answered = true;
    }

    bool waitForConnection()
    {
        const auto deadline = juce::Time::getMillisecondCounter() + lifetimeMilliseconds;

        while (! stopping && juce::Time::getMillisecondCounter() < deadline)
            if (listener.waitUntilReady (true, pollMilliseconds) == 1)
                return true;

        return false;
    }

    void readRequest (juce::StreamingSocket& connection)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + lifetimeMilliseconds;

        while (! requestIsComplete() && juce::Time::getMillisecondCounter() < deadline)
            if (! readSome (connection))
                return;
    }

    bool holdUntilReleased (juce::StreamingSocket& connection)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + lifetimeMilliseconds;

        while (juce::Time::getMillisecondCounter() < deadline)
        {
            if (released.wait (pollMilliseconds))
                return ! stopping && ! clientHasHungUp (connection);

            if (clientHasHungUp (connection))
                return false;
        }

        return false;
    }

    bool clientHasHungUp (juce::StreamingSocket& connection)
    {
        char byte;
        hungUp = connection.waitUntilReady (true, 0) != 0 && connection.read (&byte, 1, false) <= 0;
        return hungUp;
    }

    bool readSome (juce::StreamingSocket& connection)
    {
        const auto ready = connection.waitUntilReady (true, 100);

        if (ready < 0)
            return false;

        if (ready == 0)
            return true;

        char buffer[1024];
        const auto numRead = connection.read (buffer, (int) sizeof (buffer), false);

        if (numRead <= 0)
            return false;

        request.append (buffer, (size_t) numRead);
        return true;
    }

    bool requestIsComplete() const
    {
        const auto text = request.toString();
        const auto headerEnd = text.indexOf ("\r\n\r\n");

        if (headerEnd < 0)
            return false;

        const auto lengthLine = text.substring (0, headerEnd).fromFirstOccurrenceOf ("\ncontent-length:", false, true);
        const auto bodyLength = lengthLine.upToFirstOccurrenceOf ("\r", false, false).trim().getIntValue();
        return (int) request.getSize() >= headerEnd + 4 + bodyLength;
    }

    juce::StreamingSocket listener;
    const juce::String statusLine;
    juce::MemoryBlock body;
    const Reply reply;
    juce::MemoryBlock request;
    juce::WaitableEvent requestArrived { true };
    juce::WaitableEvent released;
    std::atomic<bool> stopping { false };
    std::atomic<bool> holding { false };
    bool answered = false;
    bool hungUp = false;
    std::thread thread;
};
