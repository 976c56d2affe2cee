#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace quendal
{
/** The maker's web pages that the menu bar opens, all derived from the site address given
    to the build, and the way they are opened: the default browser, which tests replace.
*/
class MakerSite
{
public:
    static juce::URL getHomePage();
    static juce::URL getManualsPage();
    static juce::URL getDownloadPage (const juce::String& downloadName);

    static void open (const juce::URL& page);

    static std::function<void (const juce::URL&)> browser;
};
} // namespace quendal
