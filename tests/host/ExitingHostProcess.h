#pragma once

#include "host/ExitingHost.h"

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

extern char** environ;

/** The exiting host, started by the test as a process of its own, with the test's
    environment and the given variables, a socket to talk to it line by line and its
    output in a file for the test to show when it fails. An environment may hold any
    bytes, so its entries, the lines and the output are kept as bytes.
*/
class ExitingHostProcess
{
public:
    /** Only a hang reaches it. */
    static constexpr int lifetimeMilliseconds = 120000;

    /** Names and values, which replace the test's own variables of the same names. */
    using Variables = std::vector<std::pair<std::string, std::string>>;

    explicit ExitingHostProcess (const Variables& variables)
    {
        int ends[2];

        if (socketpair (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            return;

        channel = ends[0];
        const auto outputPath = output.getFile().getFullPathName();

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, outputPath.toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2 (&actions, STDOUT_FILENO, STDERR_FILENO);
        posix_spawn_file_actions_adddup2 (&actions, ends[1], ExitingHost::testChannel);
        posix_spawn_file_actions_addclosefrom_np (&actions, ExitingHost::testChannel + 1);

        auto environment = environmentWith (variables);
        std::vector<char*> pointers;

        for (auto& entry : environment)
            pointers.push_back (entry.data());

        pointers.push_back (nullptr);

        char* arguments[] = { const_cast<char*> (VORQ_EXITING_HOST), nullptr };
        started = posix_spawn (&process, VORQ_EXITING_HOST, &actions, nullptr, arguments, pointers.data()) == 0;

        posix_spawn_file_actions_destroy (&actions);
        close (ends[1]);
    }

    ~ExitingHostProcess()
    {
        if (started && ! ended)
        {
            kill (process, SIGKILL);
            waitpid (process, &status, 0);
        }

        if (channel >= 0)
            close (channel);
    }

    bool tell (const std::string& line)
    {
        const auto message = line + "\n";
        return send (channel, message.data(), message.size(), MSG_NOSIGNAL) == (ssize_t) message.size();
    }

    /** The host's next line; empty when it said nothing more. */
    std::string readLine()
    {
        std::string line;
        pollfd waiting { channel, POLLIN, 0 };
        char next = 0;

        while (poll (&waiting, 1, lifetimeMilliseconds) == 1 && read (channel, &next, 1) == 1 && next != '\n')
            line += next;

        return line;
    }

    /** Waits until the host has ended; false when it never did. */
    bool waitForExit()
    {
        for (int waited = 0; ! ended && waited < lifetimeMilliseconds; waited += pollMilliseconds)
        {
            ended = waitpid (process, &status, WNOHANG) == process;

            if (! ended)
                juce::Thread::sleep (pollMilliseconds);
        }

        return ended;
    }

    bool exitedNormally() const
    {
        return ended && WIFEXITED (status) && WEXITSTATUS (status) == 0;
    }

    /** How the host ended, once it has. */
    std::string describeExit()
    {
        if (! waitForExit())
            return "never ended";

        if (WIFSIGNALED (status))
            return "was ended by signal " + std::to_string (WTERMSIG (status)) + " (" + strsignal (WTERMSIG (status)) + ")";

        return "exited with status " + std::to_string (WEXITSTATUS (status));
    }

    std::string getOutput() const
    {
        juce::MemoryBlock written;
        output.getFile().loadFileAsData (written);
        return "The host's output:\n" + std::string (static_cast<const char*> (written.getData()), written.getSize());
    }

    bool started = false;

private:
    static constexpr int pollMilliseconds = 10;

    static std::vector<std::string> environmentWith (const Variables& variables)
    {
        std::vector<std::string> environment;

        for (auto** entry = environ; *entry != nullptr; ++entry)
        {
            const std::string_view text (*entry);
            const auto name = text.substr (0, text.find ('='));
            const auto replaced = std::any_of (variables.begin(), variables.end(), [name] (const auto& variable) { return variable.first == name; });

            if (! replaced)
                environment.emplace_back (text);
        }

        for (const auto& [name, value] : variables)
            environment.push_back (name + "=" + value);

        return environment;
    }

    juce::TemporaryFile output;
    int channel = -1;
    pid_t process = 0;
    int status = 0;
    bool ended = false;
};
