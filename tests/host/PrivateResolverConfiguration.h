#pragma once

#include <juce_core/juce_core.h>

#include <sched.h>
#include <sys/mount.h>

/** Gives the calling thread, and every thread it starts from then on, a resolver
    configuration of its own that names one name server, in a mount namespace of its
    own: the rest of the machine keeps its resolver.
*/
class PrivateResolverConfiguration
{
public:
    explicit PrivateResolverConfiguration (const juce::String& nameServerAddress)
    {
        // A namespace of its own first, with every mount private to it, so that the file
        // laid over the resolver configuration never shows outside it.
        if (unshare (CLONE_NEWNS) != 0 || mount ("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        {
            problem = "the system refused a mount namespace of the test's own";
            return;
        }

        // One try, which the resolver waits for as long as it may: as long as the check itself.
        const auto text = "nameserver " + nameServerAddress + "\noptions timeout:30 attempts:1\n";

        if (! configuration.getFile().replaceWithText (text, false, false, "\n")
            || mount (configuration.getFile().getFullPathName().toRawUTF8(), resolverConfiguration, nullptr, MS_BIND, nullptr) != 0)
        {
            problem = "the resolver configuration could not be replaced";
            return;
        }

        active = true;
    }

    ~PrivateResolverConfiguration()
    {
        if (active)
            umount2 (resolverConfiguration, MNT_DETACH);
    }

    bool active = false;
    juce::String problem;

private:
    static constexpr const char* resolverConfiguration = "/etc/resolv.conf";

    juce::TemporaryFile configuration;
};
