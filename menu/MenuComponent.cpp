/*
 * Builds the plug-in's menu strip: a stretched background image, thirteen image buttons placed
 * from a table, and the preset label, all laid out in the strip's full-size pixel space and drawn
 * at half scale. A button click is dispatched by its index to the maker's web pages, the info
 * window, file choosers for loading and saving, preset stepping, deletion or the A/B compare
 * slots. Each of these calls into the PresetManager and then rebuilds the preset display. Answers
 * to questions and menu choices arrive later and go through SafePointers, so they are dropped once
 * the component has gone. A timer polls the manager's stateRestored flag to follow a state
 * restore.
 */
#include "menu/MenuComponent.h"

#include "menu/MakerSite.h"
#include "menu/QuestionBox.h"
#include "presets/PresetManager.h"

#include "VorqResources.h"

#include <algorithm>

namespace quendal
{
namespace
{
// One row per button: the resource names of its unlit and lit pictures, whether a click toggles
// it, and its bounds.
struct ButtonArtwork
{
    const char* dark;
    const char* lit;
    bool togglesOnClick;
    int x, y, width, height;
};

/** Pictures and places of the buttons, in the pixel space of the strip, which is drawn
    at half size.
*/
constexpr ButtonArtwork buttonArtwork[MenuComponent::numButtons] = {
    { "menu_power_off_png",       "menu_power_on_png",       true,    20, 28, 46, 46 },
    { "menu_home_off_png",        "menu_home_on_png",        false,  102, 28, 46, 46 },
    { "menu_info_off_png",        "menu_info_on_png",        false,  158, 25, 45, 45 },
    { "menu_manual_off_png",      "menu_manual_on_png",      false,  210, 25, 56, 56 },
    { "menu_load_off_png",        "menu_load_on_png",        false,  620, 26, 44, 44 },
    { "menu_preset_list_off_png", "menu_preset_list_on_png", false,  710, 26, 44, 44 },
    { "menu_previous_off_png",    "menu_previous_on_png",    false,  795, 29, 40, 40 },
    { "menu_next_off_png",        "menu_next_on_png",        false, 1490, 29, 40, 40 },
    { "menu_save_off_png",        "menu_save_on_png",        false, 1578, 29, 40, 40 },
    { "menu_delete_off_png",      "menu_delete_on_png",      false, 1667, 26, 44, 44 },
    { "menu_slot_a_off_png",      "menu_slot_a_on_png",      true,  1755, 32, 35, 35 },
    { "menu_copy_slot_off_png",   "menu_copy_slot_on_png",   false, 1810, 30, 35, 35 },
    { "menu_slot_b_off_png",      "menu_slot_b_on_png",      true,  1865, 32, 35, 35 },
};

// The preset label's bounds, in the same full-size strip space as the button table.
constexpr int labelX = 856;
constexpr int labelY = 31;
constexpr int labelWidth = 608;
constexpr int labelHeight = 40;

// Buttons are halved by their own transforms; the label halves itself inside its class.
constexpr float drawingScale = 0.5f;
constexpr int timerPeriodMilliseconds = 100;
constexpr int presetMenuItemHeight = 50;
// Each of categories 0 to 2 becomes one top-level submenu of the preset menu.
constexpr int numCategories = 3;

const juce::Identifier presetType { "preset" };
const juce::Identifier folderType { "presets" };
const juce::Identifier nameProperty { "name" };

// Stripped from preset names before they are shown in the preset menu.
constexpr const char* presetExtension = ".preset";
constexpr const char* presetPattern = "*.preset";
constexpr const char* saveTitle = "Save preset";
constexpr const char* unlistableNameReason = " Its name holds a control character or another character that preset names cannot hold.";
constexpr const char* noUserFolderMessage = "The preset could not be saved: no folder for your presets was found. "
                                            "Your home folder is not set, or its path is not text that preset names can hold.";

juce::Image loadArtwork (const char* resourceName)
{
    // getNamedResource fills size with the resource's byte count; ImageCache keeps the decoded
    // image, so a repeated name reuses it.
    int size = 0;
    const auto* data = VorqResources::getNamedResource (resourceName, size);
    return juce::ImageCache::getFromMemory (data, size);
}

/** The chosen file's base name: the text after the last separator, up to the last full
    stop when one follows the first character of that text.
*/
juce::String presetNameFromPath (const juce::String& path)
{
    const auto lastSeparator = path.lastIndexOfChar (juce::File::getSeparatorChar());
    const auto lastFullStop = path.lastIndexOfChar ('.');

    // With separator '/', "/p/My.preset" has its separator at 2 and its full stop at 5, giving
    // "My"; in "/p/.hidden" the stop comes right after the separator, so ".hidden" is kept whole,
    // as is a name with no full stop.
    return lastFullStop > lastSeparator + 1 ? path.substring (lastSeparator + 1, lastFullStop)
                                            : path.substring (lastSeparator + 1);
}
} // namespace

MenuComponent::MenuComponent (PresetManager* manager)
    : presetManager (manager)
{
    const auto strip = juce::ImageCache::getFromMemory (VorqResources::menu_strip_png, VorqResources::menu_strip_pngSize);
    background = std::make_unique<juce::ImageComponent>();
    background->setImage (strip, juce::RectanglePlacement::stretchToFit);
    addAndMakeVisible (*background);

    createButtons();

    presetLabel = std::make_unique<Label>();
    presetLabel->addListener (this);
    addAndMakeVisible (*presetLabel);

    // Fills the label and builds the preset menu before the first paint.
    refreshPresetDisplay (true);

    // Half the strip's pixel size, matching the half-scale drawing of the children; the background
    // stretches to fill it.
    setSize (strip.getWidth() / 2, strip.getHeight() / 2);

    // The handle is kept so that the destructor can cancel the check; a newer version is announced
    // through callAsync rather than from inside the callback.
    updateCheck = presetManager->updateChecker.startCheck (presetManager->productCode,
        [menu = juce::Component::SafePointer<MenuComponent> (this)] (bool newerVersionExists)
        {
            if (newerVersionExists)
                juce::MessageManager::callAsync ([menu]
                {
                    // The editor, and with it the menu bar, may have closed while the
                    // answer was on its way: it is then dropped.
                    if (menu != nullptr)
                        menu->showUpdateNotice();
                });
        });

    // Polls every 100 ms for a restored state; see timerCallback.
    startTimer (timerPeriodMilliseconds);
}

MenuComponent::~MenuComponent()
{
    presetManager->updateChecker.cancel (updateCheck);
    presetManager->stateRestored.exchange (false);

    // An open preset list would outlive the look-and-feel it is drawn with.
    juce::PopupMenu::dismissAllActiveMenus();
    presetMenu->setLookAndFeel (nullptr);
}

//==============================================================================
void MenuComponent::createButtons()
{
    // Buttons are appended in table order, which resized relies on to match each button with its
    // row.
    for (const auto& artwork : buttonArtwork)
        addImageButton (loadArtwork (artwork.dark), loadArtwork (artwork.lit), artwork.togglesOnClick);

    // A power parameter ID that names no parameter would leave the attachment without a
    // parameter to hold; the button then only toggles its own picture.
    if (auto* state = presetManager->valueTreeState;
        state != nullptr && state->getParameter (presetManager->powerParameterId) != nullptr)
    {
        // The attachment keeps the power button and the parameter in step in both directions.
        powerAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
            *state, presetManager->powerParameterId, *buttons[powerButton]);
    }

    // Only the slot the manager holds as live starts lit: abSlot 0 means A, and any other value
    // means B.
    const auto liveSlotButton = presetManager->abSlot == 0 ? slotAButton : slotBButton;
    buttons[(size_t) liveSlotButton]->setToggleState (true, juce::dontSendNotification);
}

void MenuComponent::addImageButton (juce::Image dark, juce::Image lit, bool togglesOnClick)
{
    auto button = std::make_unique<juce::ImageButton> (juce::String());
    const auto transparent = juce::Colours::transparentBlack;

    // Push buttons show the dark picture, the lit one under the mouse and the lit one while
    // pressed; toggling buttons have no hover picture, so they stay dark under the mouse, and they
    // show the lit picture while toggled on. A threshold of 0 makes the whole area clickable.
    button->setImages (true, true, true,
                       dark, 1.0f, transparent,
                       togglesOnClick ? juce::Image() : lit, 1.0f, transparent,
                       lit, 1.0f, transparent,
                       0.0f);

    if (togglesOnClick)
        button->setClickingTogglesState (true);

    button->addListener (this);
    button->setTransform (juce::AffineTransform::scale (drawingScale));
    addAndMakeVisible (*button);
    // The button's place in buttons is its row in the table.
    buttons.push_back (std::move (button));
}

void MenuComponent::showUpdateNotice()
{
    // The product code is copied into the callback, so the answer does not depend on this
    // component still existing.
    QuestionBox::ask ({ QuestionBox::Buttons::okCancel,
                        juce::MessageBoxIconType::QuestionIcon,
                        "New plugin update",
                        "Click Ok to download",
                        [downloadName = presetManager->productCode] (int result)
                        {
                            // Any answer but 0 opens the installer page named by the product code.
                            if (result != 0)
                                MakerSite::open (MakerSite::getDownloadPage (downloadName));
                        } });
}

//==============================================================================
void MenuComponent::resized()
{
    // Positions come straight from the table and the label constants in full-size strip pixels;
    // the half-scale transforms bring them to the strip's actual size.
    background->setBounds (getLocalBounds());
    presetLabel->setBounds (labelX, labelY, labelWidth, labelHeight);

    for (size_t number = 0; number < buttons.size(); ++number)
    {
        const auto& artwork = buttonArtwork[number];
        buttons[number]->setBounds (artwork.x, artwork.y, artwork.width, artwork.height);
    }
}

void MenuComponent::timerCallback()
{
    // The flag is taken before the path is read, so that a restore landing while this
    // tick re-selects raises it again for the next tick.
    if (! presetManager->stateRestored.exchange (false))
        return;

    // Only a true result rebuilds the label and the menu.
    if (presetManager->followRestoredPath())
        refreshPresetDisplay (true);
}

//==============================================================================
void MenuComponent::buttonClicked (juce::Button* button)
{
    // Buttons before homeButton in the list are not searched, so clicks on them end at the
    // not-found return below.
    const auto clicked = std::find_if (buttons.begin() + homeButton, buttons.end(),
                                       [button] (const auto& candidate) { return candidate.get() == button; });

    if (clicked == buttons.end())
        return;

    // The distance from the start of the list is the button's index, which is also its table row.
    switch (std::distance (buttons.begin(), clicked))
    {
        case homeButton:       MakerSite::open (MakerSite::getHomePage()); break;
        case infoButton:       openInfoWindow(); break;
        case manualsButton:    MakerSite::open (MakerSite::getManualsPage()); break;
        case loadButton:       launchLoadChooser(); break;
        case presetMenuButton: showPresetMenu(); break;
        case previousButton:   stepToSibling (-1); break;
        case nextButton:       stepToSibling (1); break;
        case saveButton:       launchSaveChooser(); break;
        case deleteButton:     askToDeleteCurrentPreset(); break;
        case slotAButton:      compareSlotClicked (0); break;
        case copyButton:       copyStateToOtherSlot(); break;
        case slotBButton:      compareSlotClicked (1); break;
        default:               break;
    }
}

void MenuComponent::openInfoWindow()
{
    // Each click builds a new window, destroying any window that is already open.
    infoWindow = std::make_unique<InfoWindow> ("Info");
    infoWindow->setVisible (true);
    infoWindow->centreAroundComponent (this, infoWindow->getWidth(), infoWindow->getHeight());
    infoWindow->setAlwaysOnTop (true);
    infoWindow->textPosition = presetManager->infoTextPosition;
    // Closing destroys the window through infoWindowClosed, from inside the window's own close
    // handler.
    infoWindow->onClose = [this] { infoWindowClosed(); };
}

void MenuComponent::infoWindowClosed()
{
    infoWindow.reset();
}

juce::File MenuComponent::prepareStartFolder()
{
    const auto folder = presetManager->userPresetFolder;

    // An empty path means no user folder is known; only a named folder that is missing gets
    // created, and the folder is returned even when creating it fails.
    if (folder.getFullPathName().isNotEmpty() && ! folder.exists())
        folder.createDirectory();

    return folder;
}

void MenuComponent::launchLoadChooser()
{
    // The chooser is held in a member so that it lives while the asynchronous dialog is open; a
    // new launch replaces it.
    chooser = std::make_unique<juce::FileChooser> ("Load preset file", prepareStartFolder(), presetPattern, true);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [this] (const juce::FileChooser& finished) { loadPresetChosen (finished.getResult()); });
}

void MenuComponent::loadPresetChosen (const juce::File& chosen)
{
    // A cancelled dialog yields an empty File, which does not exist, so nothing is loaded.
    if (chosen.exists())
        presetManager->loadPresetFile (chosen.getFullPathName());
}

void MenuComponent::launchSaveChooser()
{
    chooser = std::make_unique<juce::FileChooser> ("Save preset file", prepareStartFolder(), presetPattern, true);
    chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                              | juce::FileBrowserComponent::warnAboutOverwriting,
                          [this] (const juce::FileChooser& finished) { savePresetChosen (finished.getResult()); });
}

void MenuComponent::savePresetChosen (const juce::File& chosen)
{
    const auto path = chosen.getFullPathName();

    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;

    const auto name = presetNameFromPath (path);
    // Staging the name first lets getSaveTarget work out the file this name would be saved to,
    // which need not be the file that was chosen.
    presetManager->setPresetName (name);
    const auto target = presetManager->getSaveTarget();

    // The chooser has asked about the file that it returned, and about no other. A name
    // that cannot be saved is refused at once, whatever lies on the disk under it.
    if (target == chosen || ! target.existsAsFile() || ! presetManager->canListSaveTarget())
    {
        // Saves without asking when the target is the chosen file, when there is no file there to
        // replace, or when the name cannot be listed.
        saveStagedPreset();
        return;
    }

    // Here the target is an existing file other than the one chosen; the name, target and current
    // preset are captured so that the answer can be checked against the state at the time of the
    // answer.
    QuestionBox::ask ({ QuestionBox::Buttons::yesNo,
                        juce::MessageBoxIconType::WarningIcon,
                        saveTitle,
                        "\"" + target.getFullPathName() + "\" already exists. Do you want to replace it?",
                        [menu = juce::Component::SafePointer<MenuComponent> (this),
                         name, target, askedAbout = presetManager->currentPreset] (int result)
                        {
                            if (menu != nullptr)
                                menu->confirmReplaceResult (result, name, target, askedAbout);
                        } });
}

void MenuComponent::confirmReplaceResult (int result, const juce::String& name, const juce::File& confirmed, const juce::ValueTree& askedAbout)
{
    // A "no", or a current preset other than the one asked about, drops the answer.
    if (result == 0 || presetManager->currentPreset != askedAbout)
        return;

    // The library may have changed while the question was open: "yes" only ever
    // replaces the file that the question named.
    presetManager->setPresetName (name);

    // Staging the name again may yield another target; the save goes ahead only when it still
    // equals the confirmed file.
    if (presetManager->getSaveTarget() == confirmed)
        saveStagedPreset();
}

void MenuComponent::saveStagedPreset()
{
    // Both are read before the save and used only for the failure message: an empty path gives the
    // no-folder message, and a name that cannot be listed adds its reason.
    const auto target = presetManager->getSaveTarget();
    const auto nameCanBeListed = presetManager->canListSaveTarget();

    if (! presetManager->saveCurrentPreset())
        QuestionBox::ask ({ QuestionBox::Buttons::ok,
                            juce::MessageBoxIconType::WarningIcon,
                            saveTitle,
                            target.getFullPathName().isEmpty()
                                ? juce::String (noUserFolderMessage)
                                : "The preset could not be saved as \"" + target.getFullPathName() + "\"."
                                      + (nameCanBeListed ? juce::String() : juce::String (unlistableNameReason)),
                            [] (int) {} });

    // The display is rebuilt whether or not the save succeeded.
    refreshPresetDisplay (true);
}

void MenuComponent::stepToSibling (int delta)
{
    // A preset whose file is refused does not become current, so the step goes on past
    // it rather than stopping in front of it for good.
    for (auto target = presetManager->currentPreset.getSibling (delta); target.isValid(); target = target.getSibling (delta))
        if (presetManager->selectPreset (target))
            break;

    refreshPresetDisplay (true);
}

void MenuComponent::askToDeleteCurrentPreset()
{
    // Nothing is asked when the manager refuses to delete the current preset.
    if (! presetManager->canDeleteCurrentPreset())
        return;

    QuestionBox::ask ({ QuestionBox::Buttons::yesNo,
                        juce::MessageBoxIconType::NoIcon,
                        "Delete preset",
                        "Are you sure you want to delete the current preset?",
                        [menu = juce::Component::SafePointer<MenuComponent> (this),
                         askedAbout = presetManager->currentPreset] (int result)
                        {
                            // The editor, and with it the menu bar, may have closed while
                            // the question was open: the answer is then dropped.
                            if (menu != nullptr)
                                menu->confirmDeleteResult (result, askedAbout);
                        } });
}

void MenuComponent::confirmDeleteResult (int result, const juce::ValueTree& askedAbout)
{
    // A state restore may have made another preset current while the question was
    // open; "yes" only ever deletes the preset the user was asked about.
    if (result == 0 || presetManager->currentPreset != askedAbout)
        return;

    presetManager->deleteCurrentPreset();
    refreshPresetDisplay (true);
}

void MenuComponent::compareSlotClicked (int slot)
{
    // Slot buttons toggle on click, so by the time this runs the clicked button has already
    // flipped its state.
    auto& clicked = *buttons[(size_t) (slot == 0 ? slotAButton : slotBButton)];
    auto& other = *buttons[(size_t) (slot == 0 ? slotBButton : slotAButton)];

    // A click on the lit slot turned it off; it is lit again and nothing else changes.
    if (! clicked.getToggleState())
    {
        clicked.setToggleState (true, juce::dontSendNotification);
        return;
    }

    // The clicked slot is now lit, so the other one goes dark.
    other.setToggleState (false, juce::dontSendNotification);

    // Nothing to swap when the clicked slot is already the live one.
    if (presetManager->abSlot == slot)
        return;

    auto& leaving = slot == 0 ? presetManager->slotB : presetManager->slotA;
    const auto& arriving = slot == 0 ? presetManager->slotA : presetManager->slotB;

    // The outgoing slot's block is cleared and refilled with the processor's current state before
    // the incoming slot's stored state is loaded, so switching from A to B and back restores A's
    // sound.
    leaving.reset();
    presetManager->owner->getStateInformation (leaving);
    presetManager->owner->setStateInformation (arriving.getData(), (int) arriving.getSize());
    presetManager->abSlot = slot;
}

void MenuComponent::copyStateToOtherSlot()
{
    // After this both slots hold the same state.
    presetManager->copyStateToBothSlots();

    const auto target = buttons[slotAButton]->getToggleState() ? slotBButton : slotAButton;
    // triggerClick delivers the click later, toggling the unlit slot on and reaching buttonClicked
    // like a user click, which makes that slot live.
    buttons[(size_t) target]->triggerClick();
}

//==============================================================================
void MenuComponent::refreshPresetDisplay (bool updateLabel)
{
    if (updateLabel)
    {
        const auto current = presetManager->currentPreset;
        auto position = 0;

        // Counts the preset-type siblings before the current preset, skipping folders; an invalid
        // current preset has no parent, so position stays 0.
        for (const auto& sibling : current.getParent())
        {
            if (sibling == current)
                break;

            if (sibling.hasType (presetType))
                ++position;
        }

        // The default preset always shows number 0, whatever its position.
        presetLabel->presetNumber = current == presetManager->findDefaultPreset() ? 0 : position;
        presetLabel->isFactory = presetManager->getCategoryOf (current) == 0;
        presetLabel->text = current.isValid() ? presetManager->getPresetPath (current).getFileNameWithoutExtension()
                                              : juce::String();
        // dontSendNotification keeps this update from returning through labelTextChanged as a
        // rename.
        presetLabel->label.setText (presetLabel->text, juce::dontSendNotification);
        presetLabel->repaint();
    }

    // The menu is rebuilt from scratch so that it follows the current library and the current
    // preset.
    presetMenu = std::make_unique<juce::PopupMenu>();
    presetMenu->setLookAndFeel (&lookAndFeel);

    for (int category = 0; category < numCategories; ++category)
        addPresetsToMenu (*presetMenu, presetManager->getCategoryTree (category));
}

void MenuComponent::addPresetsToMenu (juce::PopupMenu& parentMenu, juce::ValueTree folderNode)
{
    juce::PopupMenu subMenu;
    // True only for the category-0 node itself, not for the folders beneath it.
    const auto factoryList = folderNode == presetManager->getCategoryTree (0);
    auto position = 0;

    // Subfolders come first, each as a nested submenu, followed by this folder's presets.
    for (const auto& child : folderNode)
        if (child.hasType (folderType))
            addPresetsToMenu (subMenu, child);

    // position counts presets only, so folders use up no numbers: the third preset of a user list
    // reads "03.".
    for (const auto& child : folderNode)
    {
        if (child.hasType (folderType))
            continue;

        const auto text = Label::formatPresetNumber (position, factoryList)
                        + child[nameProperty].toString().replace (presetExtension, {});

        auto action = [menu = juce::Component::SafePointer<MenuComponent> (this), child]
        {
            // The item's action runs after the menu has closed, when the editor may be
            // gone with its menu bar.
            if (menu != nullptr)
                menu->presetItemSelected (child);
        };

        // Only the current preset's item is given the ID currentPresetItemId.
        if (child == presetManager->currentPreset)
        {
            juce::PopupMenu::Item item (text);
            item.itemID = currentPresetItemId;
            item.action = std::move (action);
            subMenu.addItem (std::move (item));
        }
        else
        {
            subMenu.addItem (text, std::move (action));
        }

        ++position;
    }

    // The folder's name property labels the submenu, which is added even when it has no items.
    parentMenu.addSubMenu (folderNode[nameProperty].toString(), std::move (subMenu));
}

void MenuComponent::showPresetMenu()
{
    // Passing false rebuilds only the menu and leaves the label as it is.
    refreshPresetDisplay (false);

    // The deletion check drops the menu if this component is destroyed while it is open; the
    // minimum width matches the label it opens from.
    presetMenu->showMenuAsync (juce::PopupMenu::Options()
                                   .withTargetComponent (presetLabel.get())
                                   .withDeletionCheck (*this)
                                   .withItemThatMustBeVisible (0)
                                   .withMinimumWidth (presetLabel->getWidth())
                                   .withStandardItemHeight (presetMenuItemHeight));
}

void MenuComponent::presetItemSelected (juce::ValueTree node)
{
    presetManager->selectPreset (node);
    // The display is refreshed whether or not the manager accepted the preset.
    refreshPresetDisplay (true);
}

void MenuComponent::labelTextChanged (int, juce::String newText)
{
    // The label's preset number is ignored; only the new name goes to the manager.
    presetManager->setPresetName (newText);
}
} // namespace quendal
