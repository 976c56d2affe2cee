#pragma once

/** What the exiting host and the test that starts it say to each other, line by line on
    a socket that the host finds open at a fixed descriptor.
*/
namespace ExitingHost
{
constexpr int testChannel = 3;

/** Sent by the host once it has made an instance; the test answers with the address of
    the maker's update endpoint, which the host then gives the plug-in.
*/
constexpr const char* instanceMade = "instance";

/** Sent by the test once the maker's endpoint holds the check that the editor started. */
constexpr const char* checkHeld = "held";

/** Sent by the host when its exit has reached the window, followed by the number of
    update-check threads then running and the library that is deleting the key.
*/
constexpr const char* windowReached = "window";

constexpr const char* endpointVariable = "VORQ_UPDATE_URL";
constexpr const char* checkerThreadName = "Update check";

/** Only a hang reaches it. */
constexpr int checkEndMilliseconds = 60000;

/** The host's exit status when the check never ended at the window. */
constexpr int checkNeverEnded = 3;
} // namespace ExitingHost
