#include "host/ExitingHost.h"
#include "host/ExitingHostProcess.h"
#include "presets/LoopbackUpdateServer.h"

#include <gtest/gtest.h>

TEST (ExitDuringUpdateCheck, AHostExitingWhileTheCheckLeftBehindByItsLastInstanceEndsExitsNormally)
{
    juce::TemporaryFile folders;
    ASSERT_TRUE (folders.getFile().getChildFile ("common").createDirectory());
    ASSERT_TRUE (folders.getFile().getChildFile ("user").createDirectory());

    juce::StringPairArray variables;
    variables.set ("VORQ_COMMON_APPDATA", folders.getFile().getChildFile ("common").getFullPathName());
    variables.set ("VORQ_USER_APPDATA", folders.getFile().getChildFile ("user").getFullPathName());

    ExitingHostProcess host (variables);
    ASSERT_TRUE (host.started) << "the host " VORQ_EXITING_HOST " could not be started";
    ASSERT_EQ (host.readLine(), ExitingHost::instanceMade) << host.getOutput();

    LoopbackUpdateServer server ("200 OK", juce::MemoryBlock ("true", 4), LoopbackUpdateServer::Reply::hold);
    ASSERT_TRUE (server.listening);
    ASSERT_TRUE (host.tell (server.getEndpoint()));
    ASSERT_TRUE (server.waitForRequest()) << "opening the editor asked the endpoint nothing\n" << host.getOutput();
    ASSERT_TRUE (host.tell (ExitingHost::checkHeld));

    const auto window = juce::StringArray::fromTokens (host.readLine(), false);
    ASSERT_EQ (window[0], ExitingHost::windowReached) << "the host's exit never deleted a thread key with a destructor; the host "
                                                      << host.describeExit() << "\n" << host.getOutput();
    EXPECT_GE (window[1].getIntValue(), 1) << "the check had ended before the host's exit reached the window";
    EXPECT_TRUE (server.answer ("true")) << "the check was no longer held when the host's exit reached the window";

    ASSERT_TRUE (host.waitForExit()) << "the host never ended\n" << host.getOutput();
    EXPECT_TRUE (host.exitedNormally()) << "the host " << host.describeExit() << " when the update check it had left ended during its exit, at a key deletion by "
                                        << window[2] << "\n" << host.getOutput();
}
