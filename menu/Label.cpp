/*
 * Draws the preset strip: a filled background, the formatted preset number painted over the
 * children near the left edge, and an inner juce::Label holding the name further right, which
 * opens an editor on a double-click. When the inner label commits an edit, this component stores
 * the text and passes it, together with presetNumber, to its own listeners. The whole component is
 * drawn at half scale through a transform.
 */
#include "menu/Label.h"

namespace quendal
{
namespace
{
const juce::Colour nameColour { 0xffff0000 };
const juce::Colour stripColour { 0xff0e0e0e };

constexpr float drawingScale = 0.5f;
constexpr float nameStartFraction = 0.08f;
constexpr float numberStartFraction = 0.015f;
} // namespace

Label::Label()
{
    // The look-and-feel is a member; the destructor clears it again so that no component still
    // points at it once the members are destroyed.
    setLookAndFeel (&lookAndFeel);

    // No editing on a single click, editing on a double-click, and losing focus keeps the typed
    // text rather than discarding it.
    label.setEditable (false, true, false);
    label.addListener (this);

    setTransform (juce::AffineTransform::scale (drawingScale));

    label.setColour (juce::Label::textColourId, nameColour);
    setColour (juce::Label::outlineColourId, stripColour);
    setColour (juce::TextEditor::highlightColourId, stripColour);
    setColour (juce::Label::backgroundColourId, stripColour);

    // styleEditor runs only once the editor exists, because getCurrentTextEditor returns nothing
    // before that.
    label.onEditorShow = [this] { styleEditor(); };

    addAndMakeVisible (label);
}

Label::~Label()
{
    setLookAndFeel (nullptr);
}

void Label::addListener (Listener* listener)
{
    listeners.add (listener);
}

juce::String Label::formatPresetNumber (int n, bool isFactory)
{
    // Factory numbers are shown as given and all others one higher; a value below 10 gets a
    // leading zero, so (3, true) gives "03." and (9, false) gives "10.".
    const auto v = isFactory ? n : n + 1;
    const auto digits = juce::String (v);
    return (v < 10 ? "0" + digits : digits) + ".";
}

void Label::paint (juce::Graphics& g)
{
    g.fillAll (stripColour);
}

void Label::paintOverChildren (juce::Graphics& g)
{
    g.setFont (lookAndFeel.getPopupMenuFont());
    g.setColour (nameColour);

    // The number starts 1.5% of the width in from the left, while resized places the name at 8%,
    // which leaves room for the number.
    const auto x = juce::roundToInt ((float) getWidth() * numberStartFraction);
    g.drawFittedText (formatPresetNumber (presetNumber, isFactory),
                      x, 0, getWidth() - x, getHeight(),
                      juce::Justification::centredLeft, 1, 0.0f);
}

void Label::resized()
{
    label.setBounds (juce::roundToInt ((float) getWidth() * nameStartFraction), 0, getWidth(), getHeight());
}

void Label::labelTextChanged (juce::Label* changedLabel)
{
    text = changedLabel->getText();
    // Listeners receive the stored presetNumber, not a number taken from the edit.
    listeners.call ([this] (Listener& l) { l.labelTextChanged (presetNumber, text); });
}

void Label::editorShown (juce::Label*, juce::TextEditor& editor)
{
    // Limits the editor to maximumNameLength characters, each drawn from nameCharacters.
    editor.setInputRestrictions (maximumNameLength, nameCharacters);
}

void Label::styleEditor()
{
    if (auto* editor = label.getCurrentTextEditor())
    {
        editor->setColour (juce::TextEditor::focusedOutlineColourId, stripColour);
        editor->setColour (juce::TextEditor::highlightColourId, stripColour);
    }
}
} // namespace quendal
