/*
 * Shows the embedded information picture, scaled down, as the content of a desktop window with the
 * native title bar, and paints the plug-in's version string over it at the point the owner puts in
 * textPosition. The window does not own the picture component, so the destructor detaches it
 * before the members are destroyed. Closing goes through onClose, which the owner sets; until then
 * it is a function that does nothing, so the close button alone leaves the window open.
 */
#include "menu/InfoWindow.h"

#include "VorqResources.h"

namespace
{
const juce::Colour windowBackground { 0xff000000 };
const juce::Colour versionColour { 0xffd3d3d3 };

constexpr const char* versionText = JucePlugin_VersionString;
constexpr float versionHeightFraction = 0.025f;
constexpr float versionBoxSize = 50.0f;
} // namespace

// The last argument puts the window on the desktop as soon as it is built.
InfoWindow::InfoWindow (juce::String title)
    : juce::DocumentWindow (title, windowBackground,
                            juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true),
      onClose (noCloseAction)
{
    setUsingNativeTitleBar (true);

    const auto image = juce::ImageCache::getFromMemory (VorqResources::info_picture_png,
                                                        VorqResources::info_picture_pngSize);
    picture.setImage (image);
    // Keeps the picture's position and sets its size to the image size times pictureScale,
    // truncated: a 1000 by 500 image gives a 400 by 200 component.
    picture.setBounds (picture.getX(), picture.getY(),
                       (int) ((float) image.getWidth() * pictureScale),
                       (int) ((float) image.getHeight() * pictureScale));

    // Passing true sizes the window to fit the scaled picture.
    setContentNonOwned (&picture, true);
}

InfoWindow::~InfoWindow()
{
    // The picture is a member, so it is destroyed after this body but before the base window's
    // destructor; detaching it here keeps the base class from reaching a destroyed content
    // component.
    clearContentComponent();
}

void InfoWindow::paintOverChildren (juce::Graphics& g)
{
    g.setColour (versionColour);
    // The font height follows the window height: a 400-pixel-high window gives 400 × 0.025 = 10.
    g.setFont (juce::Font ((float) juce::roundToInt ((float) getHeight() * versionHeightFraction), juce::Font::plain));
    // The text sits in a 50 by 50 box whose top-left corner is textPosition, left-aligned and
    // centred vertically; text too long for the box ends in an ellipsis.
    g.drawText (versionText,
                juce::Rectangle<float> ((float) textPosition.x, (float) textPosition.y, versionBoxSize, versionBoxSize),
                juce::Justification::centredLeft, true);
}

void InfoWindow::closeButtonPressed()
{
    // The action may delete this window, and with it onClose: it runs from a copy.
    const auto action = onClose;

    if (action != nullptr)
        action();
}

// The default for onClose, so the close button leaves the window open until the owner sets its own
// action.
void InfoWindow::noCloseAction()
{
}
