#pragma once

#include "menu/InfoWindow.h"
#include "menu/Label.h"
#include "menu/LabelLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace quendal
{
class PresetManager;

/** The maker's top bar of the editor: the power switch, links to the maker's pages, the
    information window, the preset controls (load, preset list, previous, name, next, save,
    delete) and the A/B compare. It drives the processor's preset manager and follows
    every replacement of the processor's state in the preset name it shows.
*/
class MenuComponent : public juce::Component,
                      public juce::Button::Listener,
                      public Label::Listener,
                      public juce::Timer
{
public:
    /** Positions in `buttons`. */
    enum ButtonNumber
    {
        powerButton,
        homeButton,
        infoButton,
        manualsButton,
        loadButton,
        presetMenuButton,
        previousButton,
        nextButton,
        saveButton,
        deleteButton,
        slotAButton,
        copyButton,
        slotBButton,
        numButtons
    };

    /** The ID of the current preset's item in the pop-up menu; all other items carry -1. */
    static constexpr int currentPresetItemId = -704351309;

    explicit MenuComponent (PresetManager* manager);
    ~MenuComponent() override;

    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void labelTextChanged (int presetNumber, juce::String newText) override;
    void timerCallback() override;

    void refreshPresetDisplay (bool updateLabel);
    void addPresetsToMenu (juce::PopupMenu& parentMenu, juce::ValueTree folderNode);
    void showPresetMenu();
    void presetItemSelected (juce::ValueTree node);

    /** Result handlers of the file choosers and of the delete confirmation, called with
        what the dialog returns: an empty file when a chooser was cancelled, a non-zero
        result for "Yes".
    */
    void loadPresetChosen (const juce::File& chosen);
    void savePresetChosen (const juce::File& chosen);
    void confirmReplaceResult (int result, const juce::String& name, const juce::File& confirmed, const juce::ValueTree& askedAbout);
    void confirmDeleteResult (int result, const juce::ValueTree& askedAbout);
    void infoWindowClosed();

    std::unique_ptr<juce::ImageComponent> background;
    std::vector<std::unique_ptr<juce::ImageButton>> buttons;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> powerAttachment;
    std::unique_ptr<juce::PopupMenu> presetMenu;
    LabelLookAndFeel lookAndFeel;
    std::unique_ptr<Label> presetLabel;
    std::unique_ptr<juce::FileChooser> chooser;
    std::unique_ptr<InfoWindow> infoWindow;
    PresetManager* presetManager = nullptr;

private:
    void createButtons();
    void addImageButton (juce::Image dark, juce::Image lit, bool togglesOnClick);
    void showUpdateNotice();

    void openInfoWindow();
    juce::File prepareStartFolder();
    void launchLoadChooser();
    void launchSaveChooser();
    void saveStagedPreset();
    void stepToSibling (int delta);
    void askToDeleteCurrentPreset();
    void compareSlotClicked (int slot);
    void copyStateToOtherSlot();

    /** The number of this menu bar's update check, which its closing abandons. */
    int updateCheck = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuComponent)
};
} // namespace quendal
