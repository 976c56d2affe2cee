#pragma once

#include "menu/LabelLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quendal
{
/** The preset display of the menu bar: the current preset's number and name in red
    seven-segment digits. A double-click on the name opens an editor; a committed rename
    goes to the listeners.
*/
class Label : public juce::Component,
              public juce::Label::Listener
{
public:
    /** Receives the names that the user has typed and committed. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void labelTextChanged (int presetNumber, juce::String newText) = 0;
    };

    Label();
    ~Label() override;

    void addListener (Listener* listener);

    /** The number shown before a preset name: factory lists count from 0, all others
        from 1, with at least two digits and a full stop.
    */
    static juce::String formatPresetNumber (int n, bool isFactory);

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    void labelTextChanged (juce::Label* changedLabel) override;
    void editorShown (juce::Label* changedLabel, juce::TextEditor& editor) override;

    juce::ListenerList<Listener> listeners;
    int presetNumber = 0;
    juce::String text;
    juce::Label label;
    LabelLookAndFeel lookAndFeel;
    bool isFactory = false;

    static constexpr int maximumNameLength = 20;
    // No W in either case: the seven-segment face cannot show it.
    static constexpr const char* nameCharacters =
        "ABCDEFGHIJKLMNOPQRSTUVXYZabcdefghijklmnopqrstuvxyz1234567890";

private:
    void styleEditor();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Label)
};
} // namespace quendal
