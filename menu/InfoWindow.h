#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The plug-in's information window: the information picture in a small desktop window
    with the native title bar, with the plug-in's version drawn over it.
*/
class InfoWindow : public juce::DocumentWindow
{
public:
    explicit InfoWindow (juce::String title);
    ~InfoWindow() override;

    void paintOverChildren (juce::Graphics& g) override;
    void closeButtonPressed() override;

    static void noCloseAction();

    std::function<void()> onClose;
    juce::Point<int> textPosition;

    static constexpr float pictureScale = 0.4f;

private:
    juce::ImageComponent picture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoWindow)
};
