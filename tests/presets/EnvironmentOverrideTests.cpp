/*
 * Checks, for each environment variable that relocates an app-data folder or the update address,
 * that a value holding bytes that are not UTF-8 leaves the result as it is with the variable
 * unset, while a plain path does relocate it. Each entry reaches what its variable relocates
 * through a function pointer, so one loop covers every variable in the table.
 */
#include "presets/AppDataFolders.h"
#include "presets/ForeignBytes.h"
#include "presets/UpdateEndpoint.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
struct Override
{
    const char* variable;
    juce::String (*readWhatItRelocates)();
};

constexpr Override overrides[] = {
    { "VORQ_COMMON_APPDATA", [] { return commonAppDataFolder().getFullPathName(); } },
    { "VORQ_USER_APPDATA",   [] { return userAppDataFolder().getFullPathName(); } },
    { "VORQ_UPDATE_URL",     [] { return quendal::UpdateEndpoint::getAddress().toString (false); } },
};
} // namespace

TEST (EnvironmentOverrides, AValueThatIsNotUtf8CountsAsNotSetAndAValidOneRelocates)
{
    for (const auto& override : overrides)
    {
        SCOPED_TRACE (override.variable);
        // Unsetting first records the fallback location, which every foreign value below must
        // reproduce exactly.
        unsetenv (override.variable);
        const auto unrelocated = override.readWhatItRelocates();

        for (const auto& foreign : foreignBytes)
        {
            SCOPED_TRACE (foreign.description);
            // The foreign bytes sit between an ordinary prefix and a long ordinary tail, the shape
            // of a path unpacked from another system's archive.
            const auto value = std::string ("/tmp/Pack 5") + foreign.bytes + ordinaryTail;
            setenv (override.variable, value.c_str(), 1);

            EXPECT_EQ (override.readWhatItRelocates(), unrelocated) << "a value that is not text relocates nothing";
        }

        setenv (override.variable, "/tmp/Relocated", 1);
        EXPECT_TRUE (override.readWhatItRelocates().startsWith ("/tmp/Relocated")) << "a valid value still relocates";
        // Unsetting here means the next entry's unrelocated reading, and later tests, do not see
        // this variable.
        unsetenv (override.variable);
    }
}
