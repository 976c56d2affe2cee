#pragma once

#include <juce_core/juce_core.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

/** A name server on a loopback address that reads every query and answers none, as a
    resolver behind a router without uplink looks: the client waits for its own time-out.
    When the test lets the queries go, it answers each held and later query with "no such
    name".
*/
class SilentNameServer
{
public:
    static constexpr int lifetimeMilliseconds = 10000;

    SilentNameServer()
    {
        juce::Random random;

        // Resolver configurations name no port, so the server takes port 53 on a loopback
        // address of its own, clear of any resolver the machine runs.
        for (int attempt = 0; attempt < bindAttempts && ! listening; ++attempt)
        {
            address = (127u << 24) | (uint32_t) random.nextInt ({ 1, 1 << 24 });
            listening = bindTo (address);
        }

        if (listening)
            thread = std::thread ([this] { serve(); });
    }

    ~SilentNameServer()
    {
        stopping = true;

        if (thread.joinable())
            thread.join();

        if (server >= 0)
            ::close (server);
    }

    juce::String getAddress() const
    {
        return juce::String (address >> 24) + "." + juce::String ((address >> 16) & 0xff) + "."
             + juce::String ((address >> 8) & 0xff) + "." + juce::String (address & 0xff);
    }

    /** Waits until a query has come; false when none came. */
    bool waitForAQuery() const
    {
        return queryArrived.wait (lifetimeMilliseconds);
    }

    /** True while a client's socket still waits for an answer from this server. */
    bool aClientAwaitsAnAnswer() const
    {
        // The system's resolver connects its socket to the server; the kernel lists it with
        // the server as its remote end until the resolver gives up and closes it.
        const auto remote = (hexOf (address) + ":" + juce::String::toHexString ((juce::uint16) port).paddedLeft ('0', 4).toUpperCase()).toStdString();
        std::ifstream table ("/proc/net/udp");
        std::string slot, local, remoteEnd, rest;

        while (table >> slot >> local >> remoteEnd && std::getline (table, rest))
            if (remoteEnd == remote)
                return true;

        return false;
    }

    /** Answers every held and later query with "no such name"; true when a client still
        awaited the answer.
    */
    bool letsTheQueriesGo()
    {
        const auto awaited = aClientAwaitsAnAnswer();
        answering = true;
        return awaited;
    }

    bool listening = false;

private:
    static constexpr int port = 53;
    static constexpr int bindAttempts = 20;
    static constexpr int pollMilliseconds = 10;
    static constexpr int headerLength = 12;
    static constexpr uint8_t answerFlags = 0x80;         // a response, to the query's opcode
    static constexpr uint8_t noSuchNameFlags = 0x83;     // recursion available, "no such name"

    struct Query
    {
        std::vector<uint8_t> bytes;
        sockaddr_in client;
    };

    bool bindTo (uint32_t hostOrderAddress)
    {
        if (server < 0)
            server = ::socket (AF_INET, SOCK_DGRAM, 0);

        sockaddr_in local {};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl (hostOrderAddress);
        local.sin_port = htons ((uint16_t) port);
        return server >= 0 && ::bind (server, reinterpret_cast<const sockaddr*> (&local), sizeof (local)) == 0;
    }

    void serve()
    {
        std::vector<Query> held;
        const auto deadline = juce::Time::getMillisecondCounter() + lifetimeMilliseconds * 6;

        while (! stopping && juce::Time::getMillisecondCounter() < deadline)
        {
            if (auto query = receive(); ! query.bytes.empty())
            {
                held.push_back (std::move (query));
                queryArrived.signal();
            }

            if (answering)
            {
                for (const auto& query : held)
                    answerWithNoSuchName (query);

                held.clear();
            }
        }
    }

    Query receive()
    {
        pollfd waiting { server, POLLIN, 0 };
        Query query;

        if (::poll (&waiting, 1, pollMilliseconds) != 1)
            return query;

        uint8_t buffer[512];
        auto size = (socklen_t) sizeof (query.client);
        const auto length = ::recvfrom (server, buffer, sizeof (buffer), 0, reinterpret_cast<sockaddr*> (&query.client), &size);

        if (length > headerLength)
            query.bytes.assign (buffer, buffer + length);

        return query;
    }

    /** Echoes the header and the question, marked as a response with no records. */
    void answerWithNoSuchName (const Query& query)
    {
        auto reply = query.bytes;
        const auto questionEnd = endOfQuestion (reply);

        if (questionEnd == 0)
            return;

        reply.resize (questionEnd);
        reply[2] |= answerFlags;
        reply[3] = noSuchNameFlags;
        std::fill (reply.begin() + 6, reply.begin() + headerLength, uint8_t { 0 });
        ::sendto (server, reply.data(), reply.size(), 0, reinterpret_cast<const sockaddr*> (&query.client), sizeof (query.client));
    }

    /** The end of the query's one question (its labels, type and class), or 0. */
    static size_t endOfQuestion (const std::vector<uint8_t>& query)
    {
        constexpr size_t typeAndClassLength = 4;
        auto position = (size_t) headerLength;

        while (position < query.size() && query[position] != 0)
            position += (size_t) query[position] + 1;

        position += 1 + typeAndClassLength;
        return position <= query.size() ? position : 0;
    }

    static juce::String hexOf (uint32_t hostOrderAddress)
    {
        // The kernel prints the address as the number its bytes in network order make on
        // this little-endian machine.
        return juce::String::toHexString ((juce::uint32) htonl (hostOrderAddress)).paddedLeft ('0', 8).toUpperCase();
    }

    int server = -1;
    uint32_t address = 0;
    juce::WaitableEvent queryArrived { true };
    std::atomic<bool> answering { false };
    std::atomic<bool> stopping { false };
    std::thread thread;
};
