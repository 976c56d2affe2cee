#pragma once

#include <juce_core/juce_core.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <string>

/** A loopback listener whose accept queue is full, as the maker's endpoint looks from
    behind a firewall that drops packets: a client's connection attempt stays unanswered,
    neither made nor refused, until the test lets it through.
*/
class StalledLoopbackListener
{
public:
    static constexpr int lifetimeMilliseconds = 10000;

    StalledLoopbackListener()
    {
        listener = ::socket (AF_INET, SOCK_STREAM, 0);
        auto address = loopback (0);
        auto size = (socklen_t) sizeof (address);

        // A backlog of 0 holds one connection: the filler's, made before any client comes.
        listening = listener >= 0
                 && ::bind (listener, reinterpret_cast<sockaddr*> (&address), size) == 0
                 && ::listen (listener, 0) == 0
                 && ::getsockname (listener, reinterpret_cast<sockaddr*> (&address), &size) == 0;

        port = ntohs (address.sin_port);
        filler = ::socket (AF_INET, SOCK_STREAM, 0);
        const auto bound = loopback (port);
        listening = listening && filler >= 0 && ::connect (filler, reinterpret_cast<const sockaddr*> (&bound), sizeof (bound)) == 0;
    }

    ~StalledLoopbackListener()
    {
        release();
    }

    juce::String getEndpoint() const
    {
        return "http://127.0.0.1:" + juce::String (port) + "/installers/update/";
    }

    /** True while a client's connection attempt to the listener is held unanswered. */
    bool holdsAConnectionAttempt() const
    {
        // The kernel lists a client socket whose connection is neither made nor refused in
        // the state SYN_SENT, 02, with the listener as its remote end.
        const auto remote = ":" + juce::String::toHexString (port).paddedLeft ('0', 4).toUpperCase().toStdString();
        std::ifstream table ("/proc/net/tcp");
        std::string slot, local, remoteEnd, state, rest;

        while (table >> slot >> local >> remoteEnd >> state && std::getline (table, rest))
            if (remoteEnd == loopbackHex + remote && state == "02")
                return true;

        return false;
    }

    /** Waits until a client's connection attempt is held; false when none came. */
    bool waitForAConnectionAttempt() const
    {
        const auto deadline = juce::Time::getMillisecondCounter() + lifetimeMilliseconds;

        while (juce::Time::getMillisecondCounter() < deadline)
        {
            if (holdsAConnectionAttempt())
                return true;

            juce::Thread::sleep (pollMilliseconds);
        }

        return false;
    }

    /** Makes room in the queue and waits for the client's next try of a held attempt,
        which it then takes and closes at once, failing the client's request. False when
        no attempt came: the client had given it up.
    */
    bool admitsTheHeldAttempt()
    {
        if (const auto queued = ::accept (listener, nullptr, nullptr); queued >= 0)
            ::close (queued);

        pollfd waiting { listener, POLLIN, 0 };

        if (::poll (&waiting, 1, lifetimeMilliseconds) != 1)
            return false;

        const auto admitted = ::accept (listener, nullptr, nullptr);

        if (admitted < 0)
            return false;

        ::close (admitted);
        return true;
    }

    void release()
    {
        for (auto* socket : { &filler, &listener })
        {
            if (*socket >= 0)
                ::close (*socket);

            *socket = -1;
        }
    }

    bool listening = false;

private:
    static constexpr int pollMilliseconds = 10;
    static constexpr const char* loopbackHex = "0100007F";

    static sockaddr_in loopback (int portNumber)
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        address.sin_port = htons ((uint16_t) portNumber);
        return address;
    }

    int listener = -1;
    int filler = -1;
    int port = 0;
};
