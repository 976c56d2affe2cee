#include "presets/PresetLibraryTest.h"

#include "presets/UpdateEndpoint.h"

#include <atomic>
#include <cstdlib>
#include <thread>

namespace
{
constexpr const char* loopbackAddress = "127.0.0.1";
constexpr const char* endpointOverride = "VORQ_UPDATE_URL";
constexpr int testTimeoutMilliseconds = 1000;
constexpr int serverLifetimeMilliseconds = 10000;

/** A one-request HTTP server on the loopback interface. It records the request it
    receives and either answers it or keeps the connection open without a word until the
    client hangs up; either way it stops by itself.
*/
class LoopbackServer
{
public:
    enum class Reply { answer, silence };

    LoopbackServer (juce::String statusLineToSend, juce::MemoryBlock bodyToSend, Reply replyKind = Reply::answer)
        : statusLine (std::move (statusLineToSend)), body (std::move (bodyToSend)), reply (replyKind)
    {
        listening = listener.createListener (0, loopbackAddress);
        thread = std::thread ([this] { serveOneRequest(); });
    }

    ~LoopbackServer()
    {
        if (thread.joinable())
            thread.join();
    }

    juce::String getEndpoint() const
    {
        return "http://" + juce::String (loopbackAddress) + ":" + juce::String (listener.getBoundPort()) + "/installers/update/";
    }

    const juce::MemoryBlock& getRequest()
    {
        if (thread.joinable())
            thread.join();

        return request;
    }

    bool waitForRequest()
    {
        return requestArrived.wait (serverLifetimeMilliseconds);
    }

    /** Waits until the server has stopped; true when the client closed the connection
        that the server kept open.
    */
    bool clientHungUp()
    {
        if (thread.joinable())
            thread.join();

        return hungUp;
    }

    bool listening = false;

private:
    void serveOneRequest()
    {
        if (! listening || listener.waitUntilReady (true, serverLifetimeMilliseconds) != 1)
            return;

        std::unique_ptr<juce::StreamingSocket> connection (listener.waitForNextConnection());

        if (connection == nullptr)
            return;

        readRequest (*connection);
        requestArrived.signal();

        if (reply == Reply::answer)
        {
            const auto head = "HTTP/1.1 " + statusLine + "\r\nContent-Length: " + juce::String ((int) body.getSize())
                              + "\r\nConnection: close\r\n\r\n";
            connection->write (head.toRawUTF8(), (int) head.getNumBytesAsUTF8());
            connection->write (body.getData(), (int) body.getSize());
        }
        else
        {
            waitForTheClientToGiveUp (*connection);
        }
    }

    void readRequest (juce::StreamingSocket& connection)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + serverLifetimeMilliseconds;

        while (! requestIsComplete() && juce::Time::getMillisecondCounter() < deadline)
            if (! readSome (connection))
                return;
    }

    void waitForTheClientToGiveUp (juce::StreamingSocket& connection)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + serverLifetimeMilliseconds;

        while (juce::Time::getMillisecondCounter() < deadline)
        {
            if (! readSome (connection))
            {
                hungUp = true;
                return;
            }
        }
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
    juce::String statusLine;
    juce::MemoryBlock body;
    Reply reply;
    juce::MemoryBlock request;
    juce::WaitableEvent requestArrived { true };
    bool hungUp = false;
    std::thread thread;
};

juce::MemoryBlock bytesOf (const char* text, size_t size)
{
    return juce::MemoryBlock (text, size);
}

struct ReplyCase
{
    const char* description;
    const char* status;
    const char* body;
    size_t bodySize;
    bool expected;
};

constexpr ReplyCase replyCases[] = {
    { "the word true",                    "200 OK",                    "true",          4, true },
    { "true, a zero byte and more",       "200 OK",                    "true\0yes",     8, true },
    { "true on an error page",            "500 Internal Server Error", "true",          4, true },
    { "true with a line break",           "200 OK",                    "true\r\n",      6, false },
    { "true with a trailing space",       "200 OK",                    "true ",         5, false },
    { "True with a capital",              "200 OK",                    "True",          4, false },
    { "TRUE in capitals",                 "200 OK",                    "TRUE",          4, false },
    { "false",                            "200 OK",                    "false",         5, false },
    { "a number",                         "200 OK",                    "1",             1, false },
    { "an empty body",                    "200 OK",                    "",              0, false },
};
} // namespace

class UpdateCheck : public PresetLibraryTest
{
protected:
    void SetUp() override
    {
        PresetLibraryTest::SetUp();
        quendal::UpdateEndpoint::timeoutMilliseconds = testTimeoutMilliseconds;
    }

    void TearDown() override
    {
        unsetenv (endpointOverride);
        quendal::UpdateEndpoint::timeoutMilliseconds = previousTimeout;
        PresetLibraryTest::TearDown();
    }

    static void pointAt (const juce::String& endpoint)
    {
        setenv (endpointOverride, endpoint.toRawUTF8(), 1);
    }

    /** Runs one update check and waits for its answer. */
    static bool checkAndWait (PluginAudioProcessor& processor)
    {
        auto& checker = processor.presetManager->updateChecker;
        juce::WaitableEvent answered;
        std::atomic<bool> newerVersionExists { false };

        const auto check = checker.startCheck ([&] (bool answer)
        {
            newerVersionExists = answer;
            answered.signal();
        });

        if (! answered.wait (serverLifetimeMilliseconds * 2))
        {
            checker.cancel (check);
            ADD_FAILURE() << "the update check never answered";
        }

        return newerVersionExists;
    }

    const int previousTimeout = quendal::UpdateEndpoint::timeoutMilliseconds.load();
};

TEST_F (UpdateCheck, TheRequestPostsTheProductCodeAndVersionAsJsonToTheUpdatePath)
{
    const auto processor = makeProcessor();
    LoopbackServer server ("200 OK", bytesOf ("true", 4));
    ASSERT_TRUE (server.listening);
    pointAt (server.getEndpoint());

    EXPECT_TRUE (checkAndWait (*processor));

    const auto request = server.getRequest().toString();
    const auto head = request.upToFirstOccurrenceOf ("\r\n\r\n", false, false);
    const auto sentBody = request.fromFirstOccurrenceOf ("\r\n\r\n", false, false);

    EXPECT_TRUE (head.startsWith ("POST /installers/update/ HTTP/")) << head;
    EXPECT_TRUE (head.contains ("\r\nContent-Type: application/json; charset=utf-8\r\n")) << head;
    EXPECT_EQ (sentBody, "{\r\n  \"code\": \"vorq\",\r\n  \"version\": \"1.2.0\"\r\n}");
}

TEST_F (UpdateCheck, OnlyTheExactReplyTrueAnnouncesAnUpdate)
{
    const auto processor = makeProcessor();

    for (const auto& replyCase : replyCases)
    {
        LoopbackServer server (replyCase.status, bytesOf (replyCase.body, replyCase.bodySize));
        ASSERT_TRUE (server.listening);
        pointAt (server.getEndpoint());

        EXPECT_EQ (checkAndWait (*processor), replyCase.expected) << replyCase.description;
    }
}

TEST_F (UpdateCheck, APortWithNothingListeningGivesNoUpdate)
{
    const auto processor = makeProcessor();
    int unusedPort = 0;

    {
        juce::StreamingSocket probe;
        ASSERT_TRUE (probe.createListener (0, loopbackAddress));
        unusedPort = probe.getBoundPort();
    }

    pointAt ("http://" + juce::String (loopbackAddress) + ":" + juce::String (unusedPort) + "/installers/update/");

    EXPECT_FALSE (checkAndWait (*processor));
}

TEST_F (UpdateCheck, AServerThatNeverAnswersGivesNoUpdateOnceTheTimeoutHasPassed)
{
    const auto processor = makeProcessor();
    LoopbackServer server ("200 OK", bytesOf ("true", 4), LoopbackServer::Reply::silence);
    ASSERT_TRUE (server.listening);
    pointAt (server.getEndpoint());

    const auto started = juce::Time::getMillisecondCounterHiRes();
    EXPECT_FALSE (checkAndWait (*processor));
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - started;

    EXPECT_GE (elapsed, testTimeoutMilliseconds * 0.9);
    EXPECT_LT (elapsed, serverLifetimeMilliseconds);
}

TEST_F (UpdateCheck, AProcessorDestroyedWhileTheMakerHoldsTheRequestCutsTheConnectionAndAnswersNothing)
{
    // The client would wait longer than the server: only the processor's own ending of
    // the request can close the connection before the server gives up.
    quendal::UpdateEndpoint::timeoutMilliseconds = serverLifetimeMilliseconds * 6;

    auto processor = makeProcessor();
    LoopbackServer server ("200 OK", bytesOf ("true", 4), LoopbackServer::Reply::silence);
    ASSERT_TRUE (server.listening);
    pointAt (server.getEndpoint());

    std::atomic<bool> answered { false };
    processor->presetManager->updateChecker.startCheck ([&answered] (bool) { answered = true; });
    ASSERT_TRUE (server.waitForRequest());

    processor.reset();

    EXPECT_TRUE (server.clientHungUp()) << "closing the plug-in does not wait for the maker";
    EXPECT_FALSE (answered) << "an abandoned check has no answer";
}
