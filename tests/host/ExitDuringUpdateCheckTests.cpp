#include "host/ExitingHost.h"
#include "host/ExitingHostProcess.h"
#include "presets/LoopbackUpdateServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

namespace
{
/** Variables as a user's environment may hold them: text that is not ASCII, and bytes
    that are not UTF-8.
*/
const ExitingHostProcess::Variables unusualVariables { { "VORQ_TEST_NAME", "Jos\xc3\xa9 M\xc3\xbcller" },
                                                       { "VORQ_TEST_BYTES", "\xe9t\xe9" } };

/** The test's own environment holds the variables for as long as it lives, so that a
    host started meanwhile inherits them.
*/
class InheritedVariables
{
public:
    explicit InheritedVariables (const ExitingHostProcess::Variables& variablesToHold)
        : variables (variablesToHold)
    {
        for (const auto& [name, value] : variables)
            setenv (name.c_str(), value.c_str(), 1);
    }

    ~InheritedVariables()
    {
        for (const auto& variable : variables)
            unsetenv (variable.first.c_str());
    }

private:
    const ExitingHostProcess::Variables variables;
};
} // namespace

TEST (ExitDuringUpdateCheck, AHostExitingWhileTheCheckLeftBehindByItsLastInstanceEndsExitsNormally)
{
    juce::TemporaryFile folders;
    ASSERT_TRUE (folders.getFile().getChildFile ("common").createDirectory());
    ASSERT_TRUE (folders.getFile().getChildFile ("user").createDirectory());

    // The host starts from the test's environment, which holds the unusual variables, and
    // is handed them again, in place of the inherited ones.
    const InheritedVariables inherited (unusualVariables);
    auto variables = unusualVariables;
    variables.emplace_back ("VORQ_COMMON_APPDATA", folders.getFile().getChildFile ("common").getFullPathName().toStdString());
    variables.emplace_back ("VORQ_USER_APPDATA", folders.getFile().getChildFile ("user").getFullPathName().toStdString());

    ExitingHostProcess host (variables);
    ASSERT_TRUE (host.started) << "the host " VORQ_EXITING_HOST " could not be started";
    ASSERT_EQ (host.readLine(), ExitingHost::instanceMade) << host.getOutput();

    LoopbackUpdateServer server ("200 OK", juce::MemoryBlock ("true", 4), LoopbackUpdateServer::Reply::hold);
    ASSERT_TRUE (server.listening);
    ASSERT_TRUE (host.tell (server.getEndpoint().toStdString()));
    ASSERT_TRUE (server.waitForRequest()) << "opening the editor asked the endpoint nothing\n" << host.getOutput();
    ASSERT_TRUE (host.tell (ExitingHost::checkHeld));

    // The window's line names the library that deletes the key by its path, which may hold
    // any bytes, spaces too.
    std::istringstream window (host.readLine());
    std::string reached, deletingLibrary;
    int checksRunning = 0;
    window >> reached >> checksRunning >> std::ws;
    std::getline (window, deletingLibrary);

    ASSERT_EQ (reached, ExitingHost::windowReached) << "the host's exit never deleted a thread key with a destructor; the host "
                                                    << host.describeExit() << "\n" << host.getOutput();
    EXPECT_GE (checksRunning, 1) << "the check had ended before the host's exit reached the window";
    EXPECT_TRUE (server.answer ("true")) << "the check was no longer held when the host's exit reached the window";

    ASSERT_TRUE (host.waitForExit()) << "the host never ended\n" << host.getOutput();
    EXPECT_TRUE (host.exitedNormally()) << "the host " << host.describeExit() << " when the update check it had left ended during its exit, at a key deletion by "
                                        << deletingLibrary << "\n" << host.getOutput();
}
