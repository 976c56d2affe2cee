/*
 * Tests the update checker against servers on the loopback address. It covers the request the
 * checker posts, which replies count as a newer version and which URL schemes it contacts. It also
 * covers how a check ends when nothing listens, when the server never replies, or when the check
 * is abandoned and its processor deleted mid-request. Every test points the checker at its server
 * through an environment variable. The fixture shortens the timeout to one second, then restores
 * the previous value and clears the variable. checkAndWait starts one check and blocks until its
 * callback answers.
 */
#include "presets/PresetLibraryTest.h"

#include "presets/LoopbackUpdateServer.h"
#include "presets/StalledLoopbackListener.h"
#include "presets/UpdateEndpoint.h"

#include <atomic>
#include <cstdlib>

namespace
{
// The environment variable through which each test redirects the checker to its own server.
constexpr const char* endpointOverride = "VORQ_UPDATE_URL";
constexpr int testTimeoutMilliseconds = 1000;

// Takes an explicit size so that a body with a zero byte inside, or an empty body, keeps its exact
// length.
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

// The expected values show that the body is read up to its first zero byte and must then equal
// true exactly, whatever the status. "true\0yes" counts, while "true " and "true\r\n" do not.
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

struct SchemeCase
{
    const char* scheme;
    bool asked;
};

// Schemes match without regard to case, so HTTP is asked; the file transfer schemes are never
// contacted.
constexpr SchemeCase schemeCases[] = {
    { "https", true },
    { "HTTP",  true },
    { "sftp",  false },
    { "scp",   false },
    { "ftp",   false },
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
        // previousTimeout was read when the fixture was constructed, before SetUp changed the
        // timeout, so the value in place before the test comes back.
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
        // The callback writes the answer and this function reads it after the wait, so the answer
        // is kept in an atomic and handed over through the event.
        std::atomic<bool> newerVersionExists { false };

        const auto check = checker.startCheck (processor.presetManager->productCode, [&] (bool answer)
        {
            newerVersionExists = answer;
            answered.signal();
        });

        // Waits twice the server's lifetime, so a server that holds the request until the end of
        // its lifetime still leaves time for the check to answer. A check that never answers is
        // cancelled because its callback refers to locals of this function.
        if (! answered.wait (LoopbackUpdateServer::lifetimeMilliseconds * 2))
        {
            checker.cancel (check);
            ADD_FAILURE() << "the update check never answered";
        }

        return newerVersionExists;
    }

    /** Asks once more, of a maker that answers at once: checks run one after the other,
        so the answer also tells that every check before it has ended.
    */
    void expectTheCheckerToAnswerAgain()
    {
        // Reset because some tests raise the timeout far above the server's lifetime.
        quendal::UpdateEndpoint::timeoutMilliseconds = testTimeoutMilliseconds;
        const auto processor = makeProcessor();
        LoopbackUpdateServer server ("200 OK", bytesOf ("true", 4));
        ASSERT_TRUE (server.listening);
        pointAt (server.getEndpoint());

        EXPECT_TRUE (checkAndWait (*processor)) << "the checker ends an abandoned check on its own";
    }

    const int previousTimeout = quendal::UpdateEndpoint::timeoutMilliseconds.load();
};

TEST_F (UpdateCheck, TheRequestPostsTheProductCodeAndVersionAsJsonToTheUpdatePath)
{
    const auto processor = makeProcessor();
    LoopbackUpdateServer server ("200 OK", bytesOf ("true", 4));
    ASSERT_TRUE (server.listening);
    pointAt (server.getEndpoint());

    EXPECT_TRUE (checkAndWait (*processor));

    const auto request = server.getRequest().toString();
    // The request head ends at the first blank line, and the body after it must be exactly the
    // pretty-printed JSON.
    const auto head = request.upToFirstOccurrenceOf ("\r\n\r\n", false, false);
    const auto sentBody = request.fromFirstOccurrenceOf ("\r\n\r\n", false, false);

    EXPECT_TRUE (head.startsWith ("POST /installers/update/ HTTP/")) << head;
    EXPECT_TRUE (head.contains ("\r\nContent-Type: application/json; charset=utf-8\r\n")) << head;
    EXPECT_EQ (sentBody, "{\r\n  \"code\": \"vorq\",\r\n  \"version\": \"1.2.0\"\r\n}");
}

TEST_F (UpdateCheck, OnlyTheExactReplyTrueAnnouncesAnUpdate)
{
    const auto processor = makeProcessor();

    // One processor serves every case, so each case also shows that the checker takes a new check
    // once the previous one has answered.
    for (const auto& replyCase : replyCases)
    {
        LoopbackUpdateServer server (replyCase.status, bytesOf (replyCase.body, replyCase.bodySize));
        ASSERT_TRUE (server.listening);
        pointAt (server.getEndpoint());

        EXPECT_EQ (checkAndWait (*processor), replyCase.expected) << replyCase.description;
    }
}

TEST_F (UpdateCheck, OnlyAWebAddressIsAskedAndAnyOtherGivesNoUpdate)
{
    const auto processor = makeProcessor();

    for (const auto& schemeCase : schemeCases)
    {
        juce::StreamingSocket listener;
        // A plain listener that never replies. The check must give false either way; only whether
        // a connection was queued tells if the scheme was contacted.
        ASSERT_TRUE (listener.createListener (0, LoopbackUpdateServer::address));
        pointAt (juce::String (schemeCase.scheme) + "://" + LoopbackUpdateServer::address + ":"
                 + juce::String (listener.getBoundPort()) + "/installers/update/");

        EXPECT_FALSE (checkAndWait (*processor)) << schemeCase.scheme;

        // Once the check has answered, a connection that it made waits in the listener's queue.
        const auto asked = listener.waitUntilReady (true, 0) == 1;
        EXPECT_EQ (asked, schemeCase.asked) << "an update address of scheme " << schemeCase.scheme
                                            << (asked ? " was contacted" : " was never contacted");
    }
}

TEST_F (UpdateCheck, APortWithNothingListeningGivesNoUpdate)
{
    const auto processor = makeProcessor();
    int unusedPort = 0;

    {
        // The listener closes at the end of this block, freeing a port that was just bound, so
        // nothing listens when the check connects.
        juce::StreamingSocket probe;
        ASSERT_TRUE (probe.createListener (0, LoopbackUpdateServer::address));
        unusedPort = probe.getBoundPort();
    }

    pointAt ("http://" + juce::String (LoopbackUpdateServer::address) + ":" + juce::String (unusedPort) + "/installers/update/");

    EXPECT_FALSE (checkAndWait (*processor));
}

TEST_F (UpdateCheck, AServerThatNeverAnswersGivesNoUpdateOnceTheTimeoutHasPassed)
{
    const auto processor = makeProcessor();
    LoopbackUpdateServer server ("200 OK", bytesOf ("true", 4), LoopbackUpdateServer::Reply::hold);
    ASSERT_TRUE (server.listening);
    pointAt (server.getEndpoint());

    const auto started = juce::Time::getMillisecondCounterHiRes();
    EXPECT_FALSE (checkAndWait (*processor));
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - started;

    // A loaded machine only makes the wait longer. Whether the client's time-out ended
    // the request, rather than the server's lifetime, is told by who let go first.
    EXPECT_GE (elapsed, testTimeoutMilliseconds * 0.9);
    EXPECT_TRUE (server.clientHungUp()) << "the check gave up on its own time-out";
}

TEST_F (UpdateCheck, ACheckAbandonedAndItsProcessorDestroyedWhileTheMakerHoldsTheRequestLeaveItToTheCheckerAndAnswerNothing)
{
    // The client would wait longer than the server: only a processor that cut the
    // connection could end the request before the server answers.
    quendal::UpdateEndpoint::timeoutMilliseconds = LoopbackUpdateServer::lifetimeMilliseconds * 6;

    auto processor = makeProcessor();
    LoopbackUpdateServer server ("200 OK", bytesOf ("true", 4), LoopbackUpdateServer::Reply::hold);
    ASSERT_TRUE (server.listening);
    pointAt (server.getEndpoint());

    auto& checker = processor->presetManager->updateChecker;
    std::atomic<bool> answered { false };
    // The callback captures only the flag, which outlives processor.reset, so a late call would
    // still be seen below.
    const auto check = checker.startCheck (processor->presetManager->productCode, [&answered] (bool) { answered = true; });
    // Waiting until the request reaches the server makes the cancel and the deletion happen
    // mid-request.
    ASSERT_TRUE (server.waitForRequest());

    // As the editor does when it closes, before the host deletes the plug-in.
    checker.cancel (check);
    processor.reset();

    // answer succeeding shows that the server could still write its reply, so neither step closed
    // the connection.
    EXPECT_TRUE (server.answer ("true")) << "abandoning the check or deleting the plug-in reached into the connection";
    // This answer comes only after the abandoned check has ended, so the flag is read only after
    // that point.
    expectTheCheckerToAnswerAgain();
    EXPECT_FALSE (answered) << "an abandoned check has no answer";
}

TEST_F (UpdateCheck, AProcessorDestroyedWhileTheConnectionStallsReturnsWithoutWaitingForItAndTheAttemptGoesOn)
{
    // Longer than the listener holds the attempt: only the test's release ends it.
    quendal::UpdateEndpoint::timeoutMilliseconds = StalledLoopbackListener::lifetimeMilliseconds * 6;

    auto processor = makeProcessor();
    StalledLoopbackListener listener;
    ASSERT_TRUE (listener.listening);
    pointAt (listener.getEndpoint());

    // The callback is empty because the processor is deleted while this check's connection attempt
    // is still held.
    processor->presetManager->updateChecker.startCheck (processor->presetManager->productCode, [] (bool) {});
    ASSERT_TRUE (listener.waitForAConnectionAttempt());

    processor.reset();

    // The attempt is still held after reset, so the deletion neither waited for it nor closed it.
    EXPECT_TRUE (listener.holdsAConnectionAttempt()) << "deleting the plug-in waited for the connection, or cut it";
    EXPECT_TRUE (listener.admitsTheHeldAttempt()) << "the attempt did not go on after the plug-in was deleted";
    expectTheCheckerToAnswerAgain();
}
