#include "host/PrivateResolverConfiguration.h"
#include "host/SilentNameServer.h"
#include "host/Vst3HostTest.h"
#include "presets/LoopbackUpdateServer.h"
#include "presets/StalledLoopbackListener.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include <unistd.h>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
constexpr const char* endpointOverride = "VORQ_UPDATE_URL";
constexpr const char* updateCheckThread = "Update check";
constexpr int threadEndMilliseconds = 60000;
constexpr int pollMilliseconds = 10;
constexpr int messagePumpRounds = 50;

/** One way the maker's endpoint can hold a check: where it is, and how the test sees and
    ends its hold.
*/
struct Stall
{
    juce::String endpoint;
    std::function<bool()> waitForTheCheck;
    std::function<bool()> holdsTheCheck;
    std::function<bool()> letsTheCheckGo;   // true when the check was still there to let go
};

/** Thread names are compared as the bytes the system holds: a name cut to its first 15
    bytes may end inside a character.
*/
int countThreadsNamed (const std::string& name)
{
    int count = 0;

    for (const auto& task : juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*", juce::File::findDirectories))
    {
        std::ifstream comm (task.getFile().getChildFile ("comm").getFullPathName().toStdString());
        std::string threadName;

        if (std::getline (comm, threadName) && threadName == name)
            ++count;
    }

    return count;
}

bool waitUntilNoThreadIsNamed (const std::string& name)
{
    const auto deadline = juce::Time::getMillisecondCounter() + threadEndMilliseconds;

    while (countThreadsNamed (name) > 0)
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        juce::Thread::sleep (pollMilliseconds);
    }

    return true;
}

void pumpHostMessages()
{
    for (int round = 0; round < messagePumpRounds; ++round)
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }

        juce::Thread::sleep (pollMilliseconds);
    }
}
} // namespace

class ReleaseDuringUpdateCheck : public Vst3HostTest
{
protected:
    void TearDown() override
    {
        unsetenv (endpointOverride);
        Vst3HostTest::TearDown();
    }

    static void pointAt (const juce::String& endpoint)
    {
        setenv (endpointOverride, endpoint.toRawUTF8(), 1);
    }

    /** Two instances, an editor opened on one and closed, both released while the endpoint
        holds the check the editor started; then a new instance with its editor; then the
        held check is let go and left to end.
    */
    void expectNoReleaseToWaitFor (const Stall& stall)
    {
        pointAt (stall.endpoint);
        auto first = createInstance();
        auto last = createInstance();
        ASSERT_TRUE (first != nullptr && last != nullptr);

        std::unique_ptr<juce::AudioProcessorEditor> editor (last->createEditor());
        ASSERT_NE (editor, nullptr);
        ASSERT_TRUE (stall.waitForTheCheck()) << "opening the editor asked the endpoint nothing";

        editor.reset();
        EXPECT_TRUE (stall.holdsTheCheck()) << "closing the editor waited for the network, or cut the check";
        first.reset();
        EXPECT_TRUE (stall.holdsTheCheck()) << "releasing an instance waited for the network, or cut the check";
        last.reset();
        ASSERT_TRUE (stall.holdsTheCheck()) << "releasing the last instance froze the host until the check had ended";

        expectANewInstanceToCheckAgain();

        EXPECT_TRUE (stall.letsTheCheckGo()) << "the check left behind did not go on after the last instance had gone";
        EXPECT_TRUE (waitUntilNoThreadIsNamed (updateCheckThread)) << "the check left behind never ended";
        pumpHostMessages();
    }

    void expectANewInstanceToCheckAgain()
    {
        LoopbackUpdateServer server ("200 OK", juce::MemoryBlock ("false", 5));
        ASSERT_TRUE (server.listening);
        pointAt (server.getEndpoint());

        auto instance = createInstance();
        ASSERT_NE (instance, nullptr);
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditor());
        ASSERT_NE (editor, nullptr);
        // The checker ends with the plug-in's JUCE when the last instance goes: one still
        // there would still be held, and this check would wait behind the held one.
        EXPECT_TRUE (server.waitForRequest()) << "a new instance's editor no longer checks for updates";
        editor.reset();
    }
};

TEST_F (ReleaseDuringUpdateCheck, ReleasingTheLastInstanceWhileTheConnectionStallsReturnsAtOnce)
{
    StalledLoopbackListener listener;
    ASSERT_TRUE (listener.listening);

    expectNoReleaseToWaitFor ({ listener.getEndpoint(),
                                [&] { return listener.waitForAConnectionAttempt(); },
                                [&] { return listener.holdsAConnectionAttempt(); },
                                [&] { return listener.admitsTheHeldAttempt(); } });
}

TEST_F (ReleaseDuringUpdateCheck, ReleasingTheLastInstanceWhileTheMakerHoldsTheRequestReturnsAtOnce)
{
    LoopbackUpdateServer server ("200 OK", juce::MemoryBlock ("true", 4), LoopbackUpdateServer::Reply::hold);
    ASSERT_TRUE (server.listening);

    expectNoReleaseToWaitFor ({ server.getEndpoint(),
                                [&] { return server.waitForRequest(); },
                                [&] { return server.holdsTheRequest(); },
                                [&] { return server.answer ("true"); } });
}

TEST_F (ReleaseDuringUpdateCheck, ReleasingTheLastInstanceWhileTheResolverNeverAnswersReturnsAtOnce)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, for a resolver configuration of the test's own and a name server on port 53";

    SilentNameServer nameServer;
    ASSERT_TRUE (nameServer.listening);
    PrivateResolverConfiguration resolver (nameServer.getAddress());

    if (! resolver.active)
        GTEST_SKIP() << resolver.problem;

    expectNoReleaseToWaitFor ({ "http://update.quendal.example/installers/update/",
                                [&] { return nameServer.waitForAQuery(); },
                                [&] { return nameServer.aClientAwaitsAnAnswer(); },
                                [&] { return nameServer.letsTheQueriesGo(); } });
}
