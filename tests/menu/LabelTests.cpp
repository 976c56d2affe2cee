/*
 * Checks the preset label: how preset numbers are formatted, how the name is edited through the
 * inner JUCE label's text editor, which characters that editor accepts, its colours, where the
 * number is drawn, and the font shared by labels and menus. The LabelEditing fixture shows a label
 * holding preset 4 named "Lead" in a focused desktop window. Each test opens the editor with
 * openEditor and drives it with press, which pumps the message loop so that queued commits run.
 * RenameRecorder is the only place a test sees renames: an empty list means nothing was sent.
 */
#include "MenuTestSupport.h"

#include "menu/Label.h"
#include "menu/LabelLookAndFeel.h"

using MenuTestSupport::pumpMessages;

namespace
{
// Keeps every labelTextChanged call in arrival order, so a test can check both how many renames
// were sent and what each one carried.
class RenameRecorder : public quendal::Label::Listener
{
public:
    void labelTextChanged (int presetNumber, juce::String newText) override
    {
        renames.push_back ({ presetNumber, newText });
    }

    std::vector<std::pair<int, juce::String>> renames;
};

/** A preset label as the menu bar holds it, with a name shown and the editor open. */
class LabelEditing : public ::testing::Test
{
protected:
    LabelEditing()
    {
        presetLabel.addListener (&recorder);
        // These are the bounds the menu bar gives its preset label, and the window below is the
        // bar's size, so the label is laid out as it is in the bar.
        presetLabel.setBounds (856, 31, 608, 40);

        // The name editor commits whenever it loses the keyboard focus, so it needs a
        // window where it can have it.
        window.setSize (1163, 49);
        window.addAndMakeVisible (presetLabel);
        window.addToDesktop (0);
        window.setVisible (true);
        window.toFront (true);
        pumpMessages();

        // The number and text are set only after the window is up, and the inner label is written
        // with dontSendNotification, so setting up sends no rename to the recorder.
        presetLabel.presetNumber = 4;
        presetLabel.text = "Lead";
        presetLabel.label.setText ("Lead", juce::dontSendNotification);
    }

    // Shows the inner label's editor and checks that it took the keyboard focus, because the label
    // commits its text when the editor loses that focus.
    juce::TextEditor& openEditor()
    {
        presetLabel.label.showEditor();
        auto* editor = presetLabel.label.getCurrentTextEditor();
        EXPECT_NE (editor, nullptr);
        EXPECT_TRUE (editor->hasKeyboardFocus (false));
        return *editor;
    }

    // Calls keyPressed directly, with no operating-system event involved, and then pumps messages
    // so that a commit or dismissal queued by the key has run before the test looks.
    void press (juce::TextEditor& editor, int keyCode)
    {
        editor.keyPressed (juce::KeyPress (keyCode));
        pumpMessages();
    }

    juce::Component window;
    quendal::Label presetLabel;
    RenameRecorder recorder;
};
} // namespace

// Factory numbers are shown as they are and all others plus one, padded to at least two digits and
// followed by a dot: 9 gives "09." for a factory list and "10." otherwise, and 99 outside the
// factory list gives "100.", with no extra padding.
TEST (PresetNumber, FactoryListsCountFromZeroAndAllOthersFromOneWithAtLeastTwoDigits)
{
    struct Case
    {
        int n;
        bool isFactory;
        const char* expected;
    };

    constexpr Case cases[] = {
        { 0, true, "00." },  { 0, false, "01." },  { 9, true, "09." },    { 9, false, "10." },
        { 99, true, "99." }, { 99, false, "100." }, { 100, false, "101." }, { 1234, true, "1234." },
    };

    for (const auto& c : cases)
        EXPECT_EQ (quendal::Label::formatPresetNumber (c.n, c.isFactory), c.expected)
            << "n = " << c.n << ", factory = " << c.isFactory;
}

TEST_F (LabelEditing, TheNameOpensForEditingOnADoubleClickOnlyAndTheWholeDrawingIsAtHalfSize)
{
    EXPECT_FALSE (presetLabel.label.isEditableOnSingleClick());
    EXPECT_TRUE (presetLabel.label.isEditableOnDoubleClick());
    EXPECT_EQ (presetLabel.getTransform(), juce::AffineTransform::scale (0.5f));
    // 8 % of the 608-pixel width is 48.64, which the expected x of 49 reflects, and the name keeps
    // the full 608 width.
    EXPECT_EQ (presetLabel.label.getBounds(), juce::Rectangle<int> (49, 0, 608, 40))
        << "the name starts at 8 % of the width and keeps the full width";
}

TEST_F (LabelEditing, ACommittedRenameReachesTheListenerWithTheLabelsCurrentNumber)
{
    auto& editor = openEditor();
    EXPECT_EQ (editor.getText(), "Lead");
    // The highlighted range 0 to 4 covers all of "Lead", so the next insert replaces the whole
    // name.
    EXPECT_EQ (editor.getHighlightedRegion(), juce::Range<int> (0, 4)) << "typing replaces the whole name";

    editor.insertTextAtCaret ("Bass");
    press (editor, juce::KeyPress::returnKey);

    ASSERT_EQ (recorder.renames.size(), 1u);
    EXPECT_EQ (recorder.renames[0].first, 4);
    EXPECT_EQ (recorder.renames[0].second, "Bass");
    EXPECT_EQ (presetLabel.text, "Bass");
    EXPECT_EQ (presetLabel.label.getText(), "Bass");
}

// Escape must both close the editor and restore "Lead"; then a Return on an unchanged name must
// still send nothing.
TEST_F (LabelEditing, EscapeAndAnUnchangedNameSendNothing)
{
    auto& discarded = openEditor();
    discarded.insertTextAtCaret ("Bass");
    EXPECT_EQ (discarded.getText(), "Bass");
    press (discarded, juce::KeyPress::escapeKey);

    EXPECT_EQ (presetLabel.label.getCurrentTextEditor(), nullptr);
    EXPECT_EQ (presetLabel.label.getText(), "Lead");

    auto& unchanged = openEditor();
    press (unchanged, juce::KeyPress::returnKey);

    EXPECT_TRUE (recorder.renames.empty());
    EXPECT_EQ (presetLabel.text, "Lead");
}

TEST_F (LabelEditing, TheEditorTakesOnlyTheLettersTheDigitalFaceCanShowDigitsAndAtMostTwentyOfThem)
{
    auto& editor = openEditor();

    // Traced: of "Warm pad, no. 2! Wow", the upper- and lower-case W, the spaces, the comma, the
    // full stop and the exclamation mark are dropped, which leaves "armpadno2o".
    editor.insertTextAtCaret ("Warm pad, no. 2! Wow");
    EXPECT_EQ (editor.getText(), "armpadno2o") << "W, w, spaces and punctuation cannot be typed";

    editor.selectAll();
    // Twenty-six letters replace the selection but only the first twenty are kept, A to T.
    editor.insertTextAtCaret ("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ (editor.getText(), "ABCDEFGHIJKLMNOPQRST");
}

TEST_F (LabelEditing, ALongerNameWithSpacesStaysWholeInTheEditorUntilTheUserTypesOverIt)
{
    // The filter acts only on typed input, so a name that breaks its rules but was set from code
    // survives opening the editor, and Return with no change sends no rename.
    const juce::String longName ("A name with spaces that runs past twenty");
    presetLabel.label.setText (longName, juce::dontSendNotification);

    auto& editor = openEditor();
    EXPECT_EQ (editor.getText(), longName);

    press (editor, juce::KeyPress::returnKey);
    EXPECT_EQ (presetLabel.label.getText(), longName);
    EXPECT_TRUE (recorder.renames.empty());
}

TEST_F (LabelEditing, TheEditorIsStyledNearBlackEachTimeItOpens)
{
    const juce::Colour nearBlack (0xff0e0e0e);

    // Done twice to show that the colours are applied on every opening, not only the first.
    for (int opening = 0; opening < 2; ++opening)
    {
        auto& editor = openEditor();
        EXPECT_EQ (editor.findColour (juce::TextEditor::focusedOutlineColourId), nearBlack);
        EXPECT_EQ (editor.findColour (juce::TextEditor::highlightColourId), nearBlack);
        press (editor, juce::KeyPress::escapeKey);
    }
}

TEST_F (LabelEditing, TheNumberIsDrawnInRedFromOnePointFivePercentOfTheWidthOverTheNearBlackStrip)
{
    // With the name cleared, the only red in the snapshot is the number: preset 4 outside the
    // factory list, drawn as "05.".
    presetLabel.label.setText ({}, juce::dontSendNotification);
    const auto image = presetLabel.createComponentSnapshot (presetLabel.getLocalBounds(), true, 1.0f);

    auto redColumns = juce::Range<int>();

    // Scans every pixel and widens redColumns to cover each column holding a clearly red pixel
    // (red above 128, green below 64).
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (const auto pixel = image.getPixelAt (x, y); pixel.getRed() > 128 && pixel.getGreen() < 64)
                redColumns = redColumns.isEmpty() ? juce::Range<int> (x, x + 1) : redColumns.getUnionWith (x);

    // A corner pixel and one near the far bottom edge are both the near-black strip colour, so the
    // strip fills the label.
    EXPECT_EQ (image.getPixelAt (2, 2), juce::Colour (0xff0e0e0e));
    EXPECT_EQ (image.getPixelAt (600, 38), juce::Colour (0xff0e0e0e));
    ASSERT_FALSE (redColumns.isEmpty()) << "the number \"05.\" is drawn";
    // 1.5 % of the 608-pixel width is 9.12, so the first red column may be no earlier than 9;
    // three characters at most 15 pixels wide end before 9 + 45.
    EXPECT_GE (redColumns.getStart(), 9);
    EXPECT_LT (redColumns.getEnd(), 9 + 3 * 15) << "three narrow seven-segment characters at height 30";
}

TEST (LabelLookAndFeel, LabelAndMenuUseTheSharedSevenSegmentFaceAtHeightThirtyOnBlack)
{
    // Two separate instances are used so that the typeface-pointer check shows the typeface is
    // shared between instances, not held by each one.
    quendal::LabelLookAndFeel first;
    quendal::LabelLookAndFeel second;
    juce::Label anyLabel;

    const auto labelFont = first.getLabelFont (anyLabel);
    const auto menuFont = second.getPopupMenuFont();

    EXPECT_EQ (labelFont.getTypefaceName(), "Digital-7 Mono");
    EXPECT_FLOAT_EQ (labelFont.getHeight(), 30.0f);
    EXPECT_EQ (menuFont, labelFont);
    EXPECT_EQ (labelFont.getTypefacePtr(), second.getDigitalTypeface().getTypefacePtr())
        << "one typeface serves every label and menu";
    EXPECT_EQ (first.findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xff000000));
}
