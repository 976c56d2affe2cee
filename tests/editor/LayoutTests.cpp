/*
 * Checks the editor's fixed geometry: the window size, the menu bar and background picture, where
 * each control and panel sits, the stacking order, and which timer and state the editor is built
 * with. Each expected rectangle is a row of fractions. expectedBounds scales a row by the parent's
 * local size and rounds it, and expectPlacements compares the rows, in order, with a list of child
 * pointers that each test gathers in the same order. Every test runs on the shared
 * EditorWindowTest fixture and opens the editor through openEditor, except the timer and
 * createEditor tests, which build it themselves.
 */
#include "EditorWindowTestSupport.h"

#include <vector>

namespace
{
// One row of a layout table: the child's name, used only in failure messages, and its bounds as
// fractions of its parent.
struct Placement
{
    const char* child;
    // x and y place the top-left corner, and width and height give the size, each as a fraction of
    // the parent's width or height; a fraction may be negative, as the chorus panel's first
    // fader's x is.
    double x, y, width, height;
};

// Fractions of the parent's bounds, in the order of the parent's children.
constexpr Placement editorPlacements[] = {
    { "gainInputKnob", 0.01, 0.415, 0.078, 0.26 },
    { "gainOutputKnob", 0.912, 0.5625, 0.078, 0.26 },
    { "chorusEditor", 0.0975, 0.2, 0.25, 0.705 },
    { "delayEditor1", 0.35, 0.2, 0.555, 0.265 },
    { "linkTimeButton", 0.4325, 0.519, 0.028, 0.05 },
    { "linkRepeatButton", 0.492, 0.519, 0.028, 0.05 },
    { "linkPanButton", 0.5515, 0.519, 0.028, 0.05 },
    { "linkMixButton", 0.611, 0.519, 0.028, 0.05 },
    { "modeLinkButton", 0.362, 0.395, 0.038, 0.22 },
    { "modeStereoButton", 0.7265, 0.409, 0.038, 0.22 },
    { "modePingpongButton", 0.792, 0.409, 0.038, 0.22 },
    { "modeTripanButton", 0.8565, 0.409, 0.038, 0.22 },
    { "delayFilterKnob", 0.912, 0.274, 0.078, 0.26 },
    { "delayEditor2", 0.35, 0.64, 0.555, 0.265 },
};

// Both delay panels share this table; timeFreeKnob and timeSyncKnob take the same rectangle, and
// the sync tests expect only one of the two to be visible at a time.
constexpr Placement delayPanelPlacements[] = {
    { "timeFreeKnob", 0.1185, 0.1, 0.104, 0.8 },
    { "repeatKnob", 0.226, 0.1, 0.104, 0.8 },
    { "panKnob", 0.3335, 0.1, 0.104, 0.8 },
    { "mixKnob", 0.441, 0.1, 0.104, 0.8 },
    { "timeSyncKnob", 0.1185, 0.1, 0.104, 0.8 },
    { "syncButton", 0.5325, 0.2, 0.1, 0.2 },
    { "muteButton", 0.5325, 0.55, 0.1, 0.2 },
    { "display", 0.6225, 0.18, 0.355, 0.64 },
};

// Rows follow the order in which the chorus test lists the panel's children, with the display
// first.
constexpr Placement chorusPanelPlacements[] = {
    { "display", 0.035, 0.02, 0.93, 0.26 },
    { "rateFader", -0.04, 0.3, 0.32, 0.55 },
    { "depthFader", 0.22, 0.3, 0.32, 0.55 },
    { "toneFader", 0.48, 0.3, 0.32, 0.55 },
    { "mixFader", 0.74, 0.3, 0.32, 0.55 },
    { "syncButton", 0.052, 0.86, 0.135, 0.065 },
    { "muteButton", 0.2, 0.86, 0.135, 0.065 },
    { "serParSwitch", 0.76, 0.828, 0.135, 0.065 },
    { "prePostSwitch", 0.76, 0.89698, 0.135, 0.065 },
};

// Each of the four values is scaled and rounded on its own. For gainInputKnob in the 1163 x 516
// container: x = round (11.63) = 12, y = round (214.14) = 214, width = round (90.714) = 91, height
// = round (134.16) = 134.
juce::Rectangle<int> expectedBounds (const Placement& placement, juce::Rectangle<int> parent)
{
    return { juce::roundToInt (placement.x * parent.getWidth()), juce::roundToInt (placement.y * parent.getHeight()),
             juce::roundToInt (placement.width * parent.getWidth()), juce::roundToInt (placement.height * parent.getHeight()) };
}

// Pairs children[i] with placements[i], so both must list the same controls in the same order.
void expectPlacements (const juce::Component& parent,
                       const std::vector<const juce::Component*>& children,
                       const Placement* placements,
                       size_t count)
{
    // A count mismatch stops the check before any index is read; the failing ASSERT returns from
    // this helper only, not from the calling test.
    ASSERT_EQ (children.size(), count);

    // The message names the child and the parent's size, because one helper serves all three
    // tables.
    for (size_t i = 0; i < count; ++i)
        EXPECT_EQ (children[i]->getBounds(), expectedBounds (placements[i], parent.getLocalBounds()))
            << placements[i].child << " in a parent of " << parent.getWidth() << " x " << parent.getHeight();
}
} // namespace

TEST_F (EditorWindowTest, TheWindowHasAFixedSizeThatTheHostCannotChange)
{
    openEditor();

    // 1163 x 516 is the whole window. The container holding every control must cover it exactly
    // and is the editor's only direct child.
    EXPECT_EQ (editor->getWidth(), 1163);
    EXPECT_EQ (editor->getHeight(), 516);
    EXPECT_FALSE (editor->isResizable());
    EXPECT_EQ (editor->resizableCorner, nullptr);
    EXPECT_EQ (editor->getNumChildComponents(), 1);
    EXPECT_EQ (editor->container->getBounds(), editor->getLocalBounds());
}

TEST_F (EditorWindowTest, TheMenuBarSpansTheTopAndThePictureFillsTheRestAtHalfItsPixelSize)
{
    openEditor();

    // The menu bar takes the top 49 rows, and the background takes the remaining 516 - 49 = 467.
    EXPECT_EQ (editor->menuBar->getBounds(), juce::Rectangle<int> (0, 0, 1163, 49));
    // The picture is 2326 x 934, exactly twice 1163 x 467 in each direction, so it is shown at
    // half its pixel size.
    EXPECT_EQ (editor->backgroundImage.getWidth(), 2326);
    EXPECT_EQ (editor->backgroundImage.getHeight(), 934);
    EXPECT_EQ (editor->backgroundComponent.getBounds(), juce::Rectangle<int> (0, 49, 1163, 467));
}

TEST_F (EditorWindowTest, AnUndecodablePictureStillGivesTheWindowItsFullSize)
{
    // The embedded picture is swapped for bytes that no image format reads.
    const std::vector<char> notAPicture ((size_t) VorqResources::editor_background_jpgSize, '\0');
    const auto* const embedded = VorqResources::editor_background_jpg;
    // The swap has to be in place before the editor is built.
    VorqResources::editor_background_jpg = notAPicture.data();
    openEditor();
    // The pointer is restored right after construction so that later tests see the real picture.
    // backgroundImage still being invalid afterwards shows that the picture is read while the
    // editor is built.
    VorqResources::editor_background_jpg = embedded;

    // An ASSERT, so the size checks below only count when the swap did take effect.
    ASSERT_FALSE (editor->backgroundImage.isValid());
    // Window, container and background keep the same sizes as with a real picture, so none of them
    // depends on the image's dimensions.
    EXPECT_EQ (editor->getWidth(), 1163);
    EXPECT_EQ (editor->getHeight(), 516);
    EXPECT_EQ (editor->container->getBounds(), editor->getLocalBounds());
    EXPECT_EQ (editor->backgroundComponent.getBounds(), juce::Rectangle<int> (0, 49, 1163, 467));
}

TEST_F (EditorWindowTest, EveryControlAndPanelSitsAtItsFractionOfTheWindow)
{
    openEditor();

    // Gathered in the same order as the rows of editorPlacements.
    const std::vector<const juce::Component*> children {
        editor->gainInputKnob.get(), editor->gainOutputKnob.get(), editor->chorusEditor.get(), editor->delayEditor1.get(),
        editor->linkTimeButton.get(), editor->linkRepeatButton.get(), editor->linkPanButton.get(), editor->linkMixButton.get(),
        editor->modeLinkButton.get(), editor->modeStereoButton.get(), editor->modePingpongButton.get(), editor->modeTripanButton.get(),
        editor->delayFilterKnob.get(), editor->delayEditor2.get()
    };

    expectPlacements (*editor->container, children, editorPlacements, std::size (editorPlacements));
}

TEST_F (EditorWindowTest, BothDelayPanelsPlaceTheirControlsAtTheSameFractions)
{
    openEditor();

    // Each panel is checked against its own local bounds. Both are 0.555 x 0.265 of the container,
    // so they come out the same size.
    for (auto* panel : { editor->delayEditor1.get(), editor->delayEditor2.get() })
    {
        const std::vector<const juce::Component*> children { panel->timeFreeKnob.get(), panel->repeatKnob.get(), panel->panKnob.get(),
                                                             panel->mixKnob.get(), panel->timeSyncKnob.get(), panel->syncButton.get(),
                                                             panel->muteButton.get(), &panel->display };
        expectPlacements (*panel, children, delayPanelPlacements, std::size (delayPanelPlacements));
    }
}

TEST_F (EditorWindowTest, TheChorusPanelPlacesItsFirstFaderPartlyLeftOfItsEdge)
{
    openEditor();
    const auto& panel = *editor->chorusEditor;

    const std::vector<const juce::Component*> children { &panel.display, panel.rateFader.get(), panel.depthFader.get(),
                                                         panel.toneFader.get(), panel.mixFader.get(), panel.syncButton.get(),
                                                         panel.muteButton.get(), panel.serParSwitch.get(), panel.prePostSwitch.get() };
    expectPlacements (panel, children, chorusPanelPlacements, std::size (chorusPanelPlacements));
    // The panel is round (0.25 * 1163) = 291 wide, so rateFader's x is round (-0.04 * 291) = round
    // (-11.64) = -12, left of the panel's edge.
    EXPECT_LT (panel.rateFader->getX(), 0);
}

TEST_F (EditorWindowTest, ChildrenLieAboveTheBackgroundInMemberOrderWithTheMenuBarOnTop)
{
    openEditor();
    const auto& container = *editor->container;

    // Index 0 is the bottom of the stacking order: the background first, then the controls in the
    // order of editorPlacements, then the menu bar last so it lies over everything else.
    const std::vector<const juce::Component*> expectedOrder {
        &editor->backgroundComponent,
        editor->gainInputKnob.get(), editor->gainOutputKnob.get(), editor->chorusEditor.get(), editor->delayEditor1.get(),
        editor->linkTimeButton.get(), editor->linkRepeatButton.get(), editor->linkPanButton.get(), editor->linkMixButton.get(),
        editor->modeLinkButton.get(), editor->modeStereoButton.get(), editor->modePingpongButton.get(), editor->modeTripanButton.get(),
        editor->delayFilterKnob.get(), editor->delayEditor2.get(), editor->menuBar.get()
    };

    // The count is asserted first so the loop below never indexes past the expected list.
    ASSERT_EQ (container.getNumChildComponents(), (int) expectedOrder.size());

    for (int i = 0; i < container.getNumChildComponents(); ++i)
    {
        EXPECT_EQ (container.getChildComponent (i), expectedOrder[(size_t) i]) << "child " << i;
        EXPECT_TRUE (container.getChildComponent (i)->isVisible()) << "child " << i;
    }
}

TEST_F (EditorWindowTest, TheDisplayTimerRunsEvery65Milliseconds)
{
    // Built directly rather than through openEditor, which would stop this timer, so that the
    // running timer and its interval can be read.
    editor = std::make_unique<PluginAudioProcessorEditor> (*processor, &processor->valueTreeState);

    EXPECT_TRUE (editor->isTimerRunning());
    EXPECT_EQ (editor->getTimerInterval(), 65);
}

TEST_F (EditorWindowTest, TheProcessorOpensThisEditorOverItsOwnState)
{
    // createEditor hands back an owning pointer; the unique_ptr takes it so the editor is
    // destroyed when the test body ends.
    std::unique_ptr<juce::AudioProcessorEditor> created (processor->createEditor());
    auto* window = dynamic_cast<PluginAudioProcessorEditor*> (created.get());

    ASSERT_NE (window, nullptr);
    // The editor must be bound to this processor's own state tree and preset manager, not to
    // copies.
    EXPECT_EQ (&window->audioProcessor, processor.get());
    EXPECT_EQ (window->valueTreeState, &processor->valueTreeState);
    EXPECT_EQ (window->getBounds().getWidth(), 1163);
    EXPECT_EQ (window->menuBar->presetManager, processor->presetManager.get());
}
