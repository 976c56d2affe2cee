#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#if JUCE_LINUX
 #include <X11/Xlib.h>
#endif

int main (int argc, char** argv)
{
   #if JUCE_LINUX
    // Without a window manager JUCE's first window can raise a BadAtom X error, which
    // ends a process that is not a JUCE application; tests only need it ignored.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
   #endif

    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
