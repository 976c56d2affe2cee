#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace quendal
{
/** Where the update check asks and how long it waits. The address derives from the
    maker's site address given to the build; the environment variable VORQ_UPDATE_URL,
    when set to UTF-8 text that is not empty, replaces the whole address.
*/
class UpdateEndpoint
{
public:
    static juce::URL getAddress();

    /** The time-out for connecting and for every stalled transfer. An explicit value,
        because a time-out of 0 makes JUCE's Linux network layer wait without limit while
        its Windows layer waits 30 seconds. Tests shorten it.
    */
    static std::atomic<int> timeoutMilliseconds;
};
} // namespace quendal
