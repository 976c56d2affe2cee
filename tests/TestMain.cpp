#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <iostream>

#if JUCE_LINUX
 #include <X11/Xlib.h>
#endif

namespace
{
/** JUCE opens the X display once per process and, when that fails, goes on with an empty
    display list, on which every pop-up and window misbehaves. A run without a display is
    refused before any test, so that no test fails by chance instead.
*/
bool hasDisplay()
{
    if (! juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        return true;

    const auto* name = std::getenv ("DISPLAY");
    std::cerr << "No X display could be opened (DISPLAY=" << (name != nullptr ? name : "")
              << "). Run the tests under scripts/with-virtual-display.sh." << std::endl;
    return false;
}
} // namespace

int main (int argc, char** argv)
{
   #if JUCE_LINUX
    // Without a window manager JUCE's first window can raise a BadAtom X error, which
    // ends a process that is not a JUCE application; tests only need it ignored.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
   #endif

    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    if (! testing::GTEST_FLAG (list_tests) && ! hasDisplay())
        return 1;

    return RUN_ALL_TESTS();
}
