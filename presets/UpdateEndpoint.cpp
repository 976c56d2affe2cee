/*
 * Builds the address the update check asks: the VORQ_UPDATE_URL value when that is not empty,
 * otherwise the build's site address followed by the update path. Also holds the shared time-out,
 * starting at 30000 ms.
 */
#include "presets/UpdateEndpoint.h"

#include "presets/SystemText.h"

namespace quendal
{
namespace
{
constexpr const char* updatePath = "/installers/update/";
constexpr const char* addressOverrideVariable = "VORQ_UPDATE_URL";
constexpr int windowsDefaultTimeoutMilliseconds = 30000;
} // namespace

std::atomic<int> UpdateEndpoint::timeoutMilliseconds { windowsDefaultTimeoutMilliseconds };

juce::URL UpdateEndpoint::getAddress()
{
    const auto relocated = SystemText::environmentValue (addressOverrideVariable);

    if (relocated.isNotEmpty())
        return juce::URL (relocated);

    return juce::URL (juce::String (VORQ_SITE_URL) + updatePath);
}
} // namespace quendal
