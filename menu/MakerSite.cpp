/*
 * Builds page addresses by appending fixed paths to the VORQ_SITE_URL build definition, and opens
 * them through the replaceable browser function, which by default hands the page to the system's
 * default browser.
 */
#include "menu/MakerSite.h"

namespace quendal
{
namespace
{
constexpr const char* homePath = "/";
constexpr const char* manualsPath = "/pages/plug-in-manuals";
constexpr const char* downloadPath = "/installers/win/";

juce::URL pageAt (const juce::String& path)
{
    return juce::URL (juce::String (VORQ_SITE_URL) + path);
}
} // namespace

std::function<void (const juce::URL&)> MakerSite::browser = [] (const juce::URL& page)
{
    page.launchInDefaultBrowser();
};

juce::URL MakerSite::getHomePage()
{
    return pageAt (homePath);
}

juce::URL MakerSite::getManualsPage()
{
    return pageAt (manualsPath);
}

juce::URL MakerSite::getDownloadPage (const juce::String& downloadName)
{
    // The download name is appended as given after the installer folder, so a name "x" gives the
    // site address followed by "/installers/win/x".
    return pageAt (downloadPath + downloadName);
}

void MakerSite::open (const juce::URL& page)
{
    // Calls whatever function browser holds at that moment, so replacing browser redirects every
    // page that is opened.
    browser (page);
}
} // namespace quendal
