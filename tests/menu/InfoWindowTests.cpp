/*
 * Checks InfoWindow, built with its title: its content size and window style, that the version
 * text is drawn only near textPosition and in light grey, and how closeButtonPressed depends on
 * onClose. No test shows the window. The tests read its content, compare snapshots of its pixels
 * and call the close handler directly.
 */
#include "MenuTestSupport.h"

#include "menu/InfoWindow.h"

TEST (InformationWindow, ShowsThePictureAtFourTenthsOfItsSizeWithMinimiseAndCloseButtonsOnly)
{
    InfoWindow window ("Info");

    ASSERT_NE (window.getContentComponent(), nullptr);
    EXPECT_EQ (window.getContentComponent()->getWidth(), 435);
    EXPECT_EQ (window.getContentComponent()->getHeight(), 541);
    EXPECT_TRUE (window.isUsingNativeTitleBar());
    EXPECT_TRUE (window.isOnDesktop());
    EXPECT_FALSE (window.isVisible()) << "the opener shows and places it";
    EXPECT_EQ (window.getName(), "Info");

    const auto flags = window.getDesktopWindowStyleFlags();
    EXPECT_NE (flags & juce::ComponentPeer::windowHasMinimiseButton, 0);
    EXPECT_NE (flags & juce::ComponentPeer::windowHasCloseButton, 0);
    EXPECT_EQ (flags & juce::ComponentPeer::windowHasMaximiseButton, 0);
}

TEST (InformationWindow, TheVersionIsDrawnInLightGreyInsideItsBoxAtTheTextPosition)
{
    InfoWindow withText ("Info");
    InfoWindow withoutText ("Info");
    withText.textPosition = { 370, 63 };
    // The second window's text position lies far outside its bounds, so its snapshot is the same
    // picture without the text. Any pixel that differs between the two snapshots belongs to the
    // text.
    withoutText.textPosition = { -1000, -1000 };

    const auto area = withText.getLocalBounds();
    const auto drawn = withText.createComponentSnapshot (area, true, 1.0f);
    const auto bare = withoutText.createComponentSnapshot (area, true, 1.0f);
    // Every differing pixel must fall inside the 50 by 50 box that starts at the text position. At
    // least one of them must be exactly the light grey; others may differ in other shades.
    const juce::Rectangle<int> box (370, 63, 50, 50);

    int changed = 0;
    int greyInBox = 0;

    for (int y = 0; y < area.getHeight(); ++y)
    {
        for (int x = 0; x < area.getWidth(); ++x)
        {
            if (drawn.getPixelAt (x, y) == bare.getPixelAt (x, y))
                continue;

            ++changed;
            EXPECT_TRUE (box.contains (x, y)) << "text outside its box at " << x << ", " << y;

            if (drawn.getPixelAt (x, y) == juce::Colour (0xffd3d3d3))
                ++greyInBox;
        }
    }

    EXPECT_GT (changed, 0);
    EXPECT_GT (greyInBox, 0);
}

TEST (InformationWindow, ClosingRunsTheOpenersActionAndWithoutOneTheWindowStays)
{
    InfoWindow window ("Info");
    // With no onClose set, the press leaves the window on the desktop. Once onClose is set, a
    // single press calls it exactly once.
    window.closeButtonPressed();
    EXPECT_TRUE (window.isOnDesktop());

    int closes = 0;
    window.onClose = [&closes] { ++closes; };
    window.closeButtonPressed();
    EXPECT_EQ (closes, 1);
}
