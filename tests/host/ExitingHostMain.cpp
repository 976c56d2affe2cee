#include "host/BuiltBundle.h"
#include "host/ExitingHost.h"
#include "host/KeyDeletionWindow.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <sys/socket.h>
#include <unistd.h>

// A host that loads the built bundle, opens an editor, whose menu bar starts the update
// check, releases the instance while the maker's endpoint holds that check, unloads the
// module and exits, with the check's end placed in its exit by the test that started it.

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockLength = 512;

int fail (const char* what)
{
    std::fprintf (stderr, "%s\n", what);
    return EXIT_FAILURE;
}

bool tellTheTest (const std::string& line)
{
    const auto message = line + "\n";
    return send (ExitingHost::testChannel, message.data(), message.size(), MSG_NOSIGNAL) == (ssize_t) message.size();
}

std::string readFromTheTest()
{
    std::string line;
    char next = 0;

    while (read (ExitingHost::testChannel, &next, 1) == 1 && next != '\n')
        line += next;

    return line;
}

/** The host's own JUCE goes at the end, and with it its hold on the module. */
int openAnEditorAndReleaseTheInstanceWhileTheCheckIsHeld()
{
    const auto bundle = BuiltBundle::path();

    if (! bundle.has_value())
        return fail ("The bundle's path " VORQ_VST3_BUNDLE " is not UTF-8, so a host cannot be given it.");

    juce::ScopedJuceInitialiser_GUI hostJuce;
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, *bundle);

    if (found.size() != 1)
        return fail ("The bundle " VORQ_VST3_BUNDLE " does not describe one plug-in.");

    juce::String error;
    auto instance = format.createInstanceFromDescription (*found[0], sampleRate, blockLength, error);

    if (instance == nullptr)
        return fail (error.toRawUTF8());

    if (! tellTheTest (ExitingHost::instanceMade))
        return fail ("The test no longer listens.");

    const auto endpoint = readFromTheTest();

    if (endpoint.empty())
        return fail ("The test named no update endpoint.");

    setenv (ExitingHost::endpointVariable, endpoint.c_str(), 1);
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditor());

    if (editor == nullptr)
        return fail ("The plug-in has no editor.");

    if (readFromTheTest() != ExitingHost::checkHeld)
        return fail ("The test never said that the maker holds the update check.");

    editor.reset();
    instance.reset();
    return EXIT_SUCCESS;
}
} // namespace

int main()
{
    // Without a window manager JUCE's first window can raise a BadAtom X error, which
    // would end the host before it exits the way the test wants.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });

    if (const auto failure = openAnEditorAndReleaseTheInstanceWhileTheCheckIsHeld(); failure != EXIT_SUCCESS)
        return failure;

    KeyDeletionWindow::openDuringExit (ExitingHost::testChannel);
    std::exit (EXIT_SUCCESS);
}
