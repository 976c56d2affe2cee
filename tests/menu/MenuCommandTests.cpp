/*
 * Checks the commands behind the bar's buttons and dialogs: A/B compare and copy, stepping through
 * presets, saving through savePresetChosen, loading through loadPresetChosen, deleting after a
 * question, the file choosers, the web pages, the info window and renames staged in the label.
 * openWithLibrary writes a known library whose presets each have their own input gain, so the gain
 * heard shows which preset was loaded. select feeds a node from the index to presetItemSelected,
 * and tick runs the bar's timer step. Recorded questions are answered by calling onResult with 0
 * for No or Cancel and 1 for Yes or OK. Tests that loop over cases close the bar with menu.reset()
 * between passes.
 */
#include "MenuTestSupport.h"

#include <optional>
#include <string>

using namespace MenuTestSupport;
using quendal::MenuComponent;

namespace
{
// Depth-first search of a component tree for the first FileBrowserComponent; returns null for a
// null root or when none is found.
juce::FileBrowserComponent* findFileBrowser (juce::Component* component)
{
    if (component == nullptr)
        return nullptr;

    if (auto* browser = dynamic_cast<juce::FileBrowserComponent*> (component))
        return browser;

    for (auto* child : component->getChildren())
        if (auto* browser = findFileBrowser (child))
            return browser;

    return nullptr;
}

// Reads a state blob as XML and returns the value of the PARAM whose id is gain_Input, or -1 when
// the blob holds no XML or no such parameter, a value none of these tests sets.
float inputGainIn (const juce::MemoryBlock& blob)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());

    if (xml == nullptr)
        return -1.0f;

    for (const auto* parameter : xml->getChildWithTagNameIterator ("PARAM"))
        if (parameter->getStringAttribute ("id") == "gain_Input")
            return (float) parameter->getDoubleAttribute ("value");

    return -1.0f;
}

class MenuCommands : public MenuTest
{
protected:
    /** Factory: the default preset and Bright; User: the folder Pads with Soft, then
        Alpha and Beta.
    */
    void openWithLibrary()
    {
        // Each preset gets its own input gain, Brisalto 5, Bright 6, Alpha 11, Beta 22 and Soft
        // 33, so inputGain() tells which one is live.
        writePreset (environment.factoryFolder().getChildFile ("Brisalto.preset"), 5.0f);
        writePreset (environment.factoryFolder().getChildFile ("Bright.preset"), 6.0f);
        writePreset (environment.userFolder().getChildFile ("Alpha.preset"), 11.0f);
        writePreset (environment.userFolder().getChildFile ("Beta.preset"), 22.0f);
        writePreset (environment.userFolder().getChildFile ("Pads").getChildFile ("Soft.preset"), 33.0f);
        open();
    }

    void select (const juce::String& name)
    {
        const auto node = findByName (name);
        ASSERT_TRUE (node.isValid()) << name.toStdString();
        menu->presetItemSelected (node);
    }

    bool slotALit() { return button (MenuComponent::slotAButton).getToggleState(); }
    bool slotBLit() { return button (MenuComponent::slotBButton).getToggleState(); }
};
} // namespace

TEST_F (MenuCommands, SwitchingCompareSlotsKeepsTheLeftStateAndAppliesTheOther)
{
    open();
    // A holds 10 when the switch happens; B has never been filled, so the defaults, with an input
    // gain of 50, become live.
    setRawParameter (*processor, gainId, 10.0f);

    click (MenuComponent::slotBButton);

    EXPECT_EQ (manager().abSlot, 1);
    EXPECT_FALSE (slotALit());
    EXPECT_TRUE (slotBLit());
    EXPECT_EQ (inputGainIn (manager().slotA), 10.0f) << "A keeps the state it had when left";
    EXPECT_EQ (inputGain(), 50.0f) << "B's state, the defaults, is live";

    setRawParameter (*processor, gainId, 20.0f);
    // Clicking the lit B again must neither switch nor reapply B's stored state, so the live 20
    // survives.
    click (MenuComponent::slotBButton);

    EXPECT_EQ (manager().abSlot, 1) << "clicking the lit button changes nothing";
    EXPECT_TRUE (slotBLit());
    EXPECT_FALSE (slotALit());
    EXPECT_EQ (inputGain(), 20.0f);

    // Leaving B stores 20 in B, and A's saved 10 comes back.
    click (MenuComponent::slotAButton);

    EXPECT_EQ (manager().abSlot, 0);
    EXPECT_TRUE (slotALit());
    EXPECT_FALSE (slotBLit());
    EXPECT_EQ (inputGainIn (manager().slotB), 20.0f);
    EXPECT_EQ (inputGain(), 10.0f);
}

TEST_F (MenuCommands, AfterACompareSwitchASwitchReadsBackExactlyTheArrivingSlotsValueWhateverAHostSetBefore)
{
    // A host may leave a switch at any normalised value that means the same: 0.31 is
    // off, 0.69 on.
    struct Case
    {
        float hostValue;
        float arriving;
    };

    // Each host value means the same switch position as the arriving value, but is not equal to
    // it.
    constexpr Case cases[] = { { 0.31f, 0.0f }, { 0.69f, 1.0f } };

    for (const auto& c : cases)
    {
        open();
        auto* sync = processor->valueTreeState.getParameter ("delay_Sync1");
        // The arriving value is written while A is live, so A stores it; the host value is written
        // while B is live, and switching back must replace it with exactly 0 or 1.
        sync->setValueNotifyingHost (c.arriving);
        click (MenuComponent::slotBButton);
        sync->setValueNotifyingHost (c.hostValue);

        click (MenuComponent::slotAButton);

        EXPECT_EQ (sync->getValue(), c.arriving)
            << "a host reads back " << sync->getValue() << " for Delay_Sync1, whose value in slot A is "
            << (c.arriving != 0.0f ? "on" : "off");
        menu.reset();
    }
}

TEST_F (MenuCommands, CopyFillsBothSlotsWithTheLiveStateAndSwitchesWithoutChangingTheSound)
{
    for (const auto liveSlot : { 0, 1 })
    {
        open();

        if (liveSlot == 1)
            click (MenuComponent::slotBButton);

        setRawParameter (*processor, gainId, 30.0f);
        // Copy fills both slots with the live state and moves to the other slot; since both now
        // hold 30, the sound does not change.
        click (MenuComponent::copyButton);

        EXPECT_EQ (manager().abSlot, 1 - liveSlot);
        EXPECT_EQ (slotALit(), liveSlot == 1);
        EXPECT_EQ (slotBLit(), liveSlot == 0);
        EXPECT_EQ (inputGain(), 30.0f);
        EXPECT_EQ (inputGainIn (manager().slotA), 30.0f);
        EXPECT_EQ (inputGainIn (manager().slotB), 30.0f);
        menu.reset();
    }
}

TEST_F (MenuCommands, PreviousAndNextStepThroughTheFolderWithoutWrappingAndStopOnSubFolders)
{
    // Alpha, Beta and then the Pads folder follow one another in the user list, so two steps from
    // Alpha reach the folder.
    openWithLibrary();
    select ("Alpha.preset");
    ASSERT_EQ (inputGain(), 11.0f);

    click (MenuComponent::nextButton);
    EXPECT_EQ (shownName(), "Beta");
    EXPECT_EQ (inputGain(), 22.0f) << "the next preset is loaded";

    click (MenuComponent::nextButton);
    EXPECT_EQ (shownName(), "Pads") << "the folder node becomes the current entry";
    EXPECT_EQ (manager().currentPreset.getType().toString(), "presets");
    EXPECT_EQ (inputGain(), 22.0f) << "a folder loads nothing";

    click (MenuComponent::nextButton);
    EXPECT_EQ (shownName(), "Pads") << "no step past the last entry";

    // Two steps back from Pads return to Alpha, and a third stays there, since stepping never
    // wraps.
    click (MenuComponent::previousButton);
    click (MenuComponent::previousButton);
    EXPECT_EQ (shownName(), "Alpha");
    EXPECT_EQ (inputGain(), 11.0f);

    click (MenuComponent::previousButton);
    EXPECT_EQ (shownName(), "Alpha") << "no step before the first entry";
}

TEST_F (MenuCommands, SavingTakesOnlyTheChosenNameAndFilesThePresetBesideAUserPresetOrInTheUserFolder)
{
    openWithLibrary();
    const auto elsewhere = environment.root.getChildFile ("chosen");

    select ("Soft.preset");
    setRawParameter (*processor, gainId, 44.0f);
    // Only the base name of the chosen file is used: the preset goes beside the current user
    // preset Soft, in Pads, and nothing is created in the chosen folder.
    menu->savePresetChosen (elsewhere.getChildFile ("My Pad.preset"));

    const auto besideSoft = environment.userFolder().getChildFile ("Pads").getChildFile ("My Pad.preset");
    EXPECT_TRUE (besideSoft.existsAsFile());
    EXPECT_EQ (shownName(), "My Pad");
    EXPECT_FALSE (elsewhere.exists()) << "the chosen folder plays no part";

    juce::MemoryBlock written;
    besideSoft.loadFileAsData (written);
    EXPECT_EQ (inputGainIn (written), 44.0f);

    select ("Bright.preset");
    // The current preset is a factory one, so the copy goes to the top of the user folder instead
    // of beside it.
    menu->savePresetChosen (elsewhere.getChildFile ("Glow.preset"));
    EXPECT_TRUE (environment.userFolder().getChildFile ("Glow.preset").existsAsFile())
        << "a factory preset's copy goes to the user folder";
    EXPECT_FALSE (environment.factoryFolder().getChildFile ("Glow.preset").exists());
    EXPECT_EQ (shownName(), "Glow");
}

TEST_F (MenuCommands, ASaveReplacesAnExistingPresetOnlyWhenTheUserConfirmedThatVeryFile)
{
    // An existing Pads/Lead holding gain 44 sets up the clash below.
    writePreset (environment.userFolder().getChildFile ("Pads").getChildFile ("Lead.preset"), 44.0f);
    openWithLibrary();
    const auto padsLead = environment.userFolder().getChildFile ("Pads").getChildFile ("Lead.preset");
    const auto userLead = environment.userFolder().getChildFile ("Lead.preset");
    const auto gainIn = [] (const juce::File& file)
    {
        juce::MemoryBlock content;
        file.loadFileAsData (content);
        return inputGainIn (content);
    };

    select ("Soft.preset");
    setRawParameter (*processor, gainId, 55.0f);

    // The chooser returned the top-level userLead, but the save goes beside Soft, to Pads/Lead,
    // which exists and was never confirmed, so a yes/no question naming that path comes first.
    menu->savePresetChosen (userLead);
    ASSERT_EQ (desktop.questions.size(), 1u) << "the chooser asked nothing about the file that would be replaced";
    EXPECT_EQ (desktop.questions[0].buttons, quendal::QuestionBox::Buttons::yesNo);
    EXPECT_TRUE (desktop.questions[0].message.contains (padsLead.getFullPathName())) << desktop.questions[0].message;
    EXPECT_EQ (gainIn (padsLead), 44.0f) << "nothing is replaced before the answer";

    desktop.questions[0].onResult (0);
    EXPECT_EQ (gainIn (padsLead), 44.0f) << "No keeps the preset";
    EXPECT_FALSE (userLead.exists());
    EXPECT_EQ (shownName(), "Soft");

    menu->savePresetChosen (userLead);
    ASSERT_EQ (desktop.questions.size(), 2u);
    desktop.questions[1].onResult (1);
    EXPECT_EQ (gainIn (padsLead), 55.0f) << "Yes replaces the preset the question named";
    EXPECT_EQ (shownName(), "Lead");

    setRawParameter (*processor, gainId, 66.0f);
    // The chosen file is exactly the one to be written, which the chooser has confirmed, so it is
    // replaced without another question.
    menu->savePresetChosen (padsLead);
    EXPECT_EQ (desktop.questions.size(), 2u) << "the chooser has already asked about the file it returned";
    EXPECT_EQ (gainIn (padsLead), 66.0f);

    // Fresh is resolved beside the current preset, now Pads/Lead, so the file lands in Pads even
    // though the sibling file named is in the user folder.
    menu->savePresetChosen (userLead.getSiblingFile ("Fresh.preset"));
    EXPECT_EQ (desktop.questions.size(), 2u) << "a new preset replaces nothing";
    EXPECT_EQ (gainIn (environment.userFolder().getChildFile ("Pads").getChildFile ("Fresh.preset")), 66.0f)
        << "a new preset goes beside the current one";
}

TEST_F (MenuCommands, ASaveThatCannotBeWrittenIsReportedAndNotShownAsDone)
{
    openWithLibrary();
    select ("Alpha.preset");
    // A 300-character base name, which writing the file is expected to fail on.
    const auto tooLong = juce::String::repeatedString ("x", 300);

    menu->savePresetChosen (environment.userFolder().getChildFile (tooLong + ".preset"));

    ASSERT_EQ (desktop.questions.size(), 1u) << "the user is told";
    EXPECT_EQ (desktop.questions[0].title, "Save preset");
    EXPECT_EQ (desktop.questions[0].icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (shownName(), "Alpha");
    EXPECT_EQ (manager().currentPreset, findByName ("Alpha.preset"));
    EXPECT_FALSE (findByName (tooLong).isValid());
    // Closes the warning so that it does not carry into later checks.
    desktop.questions[0].onResult (1);
}

TEST_F (MenuCommands, WithoutAUserFolderASaveIsRefusedWithAMessageThatSaysWhy)
{
    writePreset (environment.factoryFolder().getChildFile ("Brisalto.preset"), 5.0f);
    const auto* home = std::getenv ("HOME");
    const auto previousHome = home != nullptr ? std::optional<std::string> (home) : std::nullopt;

    // JUCE's own scan of the fonts reads HOME as well, once per process: it runs first,
    // under the real home.
    juce::Font::findAllTypefaceNames();
    unsetenv ("VORQ_USER_APPDATA");
    // With VORQ_USER_APPDATA unset and HOME relative, the manager is expected to find no user
    // folder.
    setenv ("HOME", "relative/home", 1);

    open();
    menu->savePresetChosen (environment.root.getChildFile ("Mine.preset"));

    // HOME is put back straight after the save, before any fatal assertion can return from the
    // test.
    if (previousHome.has_value())
        setenv ("HOME", previousHome->c_str(), 1);

    ASSERT_EQ (desktop.questions.size(), 1u) << "the user is not told that the preset was not saved";
    EXPECT_EQ (desktop.questions[0].buttons, quendal::QuestionBox::Buttons::ok);
    EXPECT_TRUE (desktop.questions[0].message.contains ("no folder for your presets")) << desktop.questions[0].message;
    EXPECT_EQ (shownName(), "Brisalto") << "the preset is shown as saved";
    EXPECT_FALSE (environment.root.getChildFile ("Mine.preset").exists());
    desktop.questions[0].onResult (1);
}

TEST_F (MenuCommands, TheSavedNameIsTheChosenFilesBaseName)
{
    struct Case
    {
        const char* chosenFileName;
        const char* expectedFileName;
    };

    // Traced: "Warm" gains the extension, "Two.dots.preset" keeps its name because only the final
    // ".preset" is stripped, and ".hidden" becomes ".hidden.preset".
    constexpr Case cases[] = {
        { "Warm", "Warm.preset" },
        { "Two.dots.preset", "Two.dots.preset" },
        { ".hidden", ".hidden.preset" },
    };

    openWithLibrary();

    for (const auto& c : cases)
    {
        select ("Alpha.preset");
        menu->savePresetChosen (environment.root.getChildFile (c.chosenFileName));
        EXPECT_TRUE (environment.userFolder().getChildFile (c.expectedFileName).existsAsFile()) << c.chosenFileName;
    }
}

TEST_F (MenuCommands, ACancelledChooserChangesNothing)
{
    openWithLibrary();
    select ("Alpha.preset");
    const auto filesBefore = environment.root.findChildFiles (juce::File::findFiles, true).size();

    // An empty File stands for a cancelled chooser, for saving and for loading alike.
    menu->savePresetChosen ({});
    menu->loadPresetChosen ({});

    EXPECT_EQ (environment.root.findChildFiles (juce::File::findFiles, true).size(), filesBefore);
    EXPECT_EQ (inputGain(), 11.0f);
    EXPECT_FALSE (manager().pendingPreset.isValid());
    EXPECT_EQ (shownName(), "Alpha");
}

TEST_F (MenuCommands, LoadingAFileAppliesItsStateAndTheLabelFollowsWhenTheIndexHoldsIt)
{
    openWithLibrary();
    const auto outside = environment.root.getChildFile ("Outside.preset");
    writePreset (outside, 77.0f);

    // A file outside the index changes the sound but not the label; the tick is what carries a
    // load to the label, just as a host restore does.
    menu->loadPresetChosen (outside);
    tick (*menu);
    EXPECT_EQ (inputGain(), 77.0f);
    EXPECT_EQ (shownName(), "Brisalto") << "a file outside the index changes the sound, not the name";

    menu->loadPresetChosen (environment.userFolder().getChildFile ("Beta.preset"));
    tick (*menu);
    EXPECT_EQ (inputGain(), 22.0f);
    EXPECT_EQ (shownName(), "Beta");
}

TEST_F (MenuCommands, ARefusedPresetFileChangesNeitherTheLabelNorTheStatesPathAndIsSteppedOver)
{
    // Bad.preset holds plain text and no state, and is listed between Alpha and Beta, so stepping
    // from Alpha meets it.
    const auto bad = environment.userFolder().getChildFile ("Bad.preset");
    bad.getParentDirectory().createDirectory();
    bad.replaceWithText ("not a state");
    openWithLibrary();
    const auto alpha = environment.userFolder().getChildFile ("Alpha.preset").getFullPathName();

    select ("Alpha.preset");
    tick (*menu);

    select ("Bad.preset");
    tick (*menu);
    EXPECT_EQ (shownName(), "Alpha") << "chosen from the list";
    EXPECT_EQ (manager().currentPreset, findByName ("Alpha.preset"));
    EXPECT_EQ (inputGain(), 11.0f);

    menu->loadPresetChosen (bad);
    tick (*menu);
    EXPECT_EQ (shownName(), "Alpha") << "loaded through the chooser";
    // A refused file must not change the state's path, which stays Alpha's.
    EXPECT_EQ (processor->valueTreeState.state["path"].toString(), alpha);

    // Next passes over Bad and lands on Beta, the next preset that loads.
    click (MenuComponent::nextButton);
    EXPECT_EQ (shownName(), "Beta") << "the step goes on to the next preset that loads";
    EXPECT_EQ (inputGain(), 22.0f);

    click (MenuComponent::previousButton);
    EXPECT_EQ (shownName(), "Alpha");
    EXPECT_EQ (inputGain(), 11.0f);
}

TEST_F (MenuCommands, DeleteAsksOnlyForUserPresetsAndDeletesOnYes)
{
    openWithLibrary();

    // Bright is a factory preset, so Delete asks nothing.
    select ("Bright.preset");
    click (MenuComponent::deleteButton);
    EXPECT_TRUE (desktop.questions.empty()) << "factory presets are not offered for deletion";

    select ("Beta.preset");
    click (MenuComponent::deleteButton);
    ASSERT_EQ (desktop.questions.size(), 1u);

    const auto& question = desktop.questions[0];
    EXPECT_EQ (question.buttons, quendal::QuestionBox::Buttons::yesNo);
    EXPECT_EQ (question.icon, juce::MessageBoxIconType::NoIcon);
    EXPECT_EQ (question.title, "Delete preset");
    EXPECT_EQ (question.message, "Are you sure you want to delete the current preset?");

    const auto beta = environment.userFolder().getChildFile ("Beta.preset");

    // The same recorded question is answered twice: No first, which must keep Beta, then Yes,
    // which deletes it.
    question.onResult (0);
    EXPECT_TRUE (beta.existsAsFile()) << "No keeps the preset";
    EXPECT_EQ (shownName(), "Beta");

    question.onResult (1);
    EXPECT_FALSE (beta.exists());
    // After a delete the default factory preset, Brisalto, becomes current, shown as "00." because
    // factory numbers count from zero.
    EXPECT_EQ (shownName(), "Brisalto") << "the default preset is selected and shown";
    EXPECT_EQ (shownNumber(), "00.");
    EXPECT_EQ (inputGain(), 5.0f);
}

TEST_F (MenuCommands, AFolderReachedByAStepNeitherLoadsNorOffersToDeleteThePresetNamedLikeIt)
{
    // A user preset called Pads sits beside the Pads folder, so a mix-up between the folder and
    // that file would load or delete it.
    writePreset (environment.userFolder().getChildFile ("Pads.preset"), 44.0f);
    openWithLibrary();

    select ("Beta.preset");
    tick (*menu);
    click (MenuComponent::nextButton);
    tick (*menu);

    EXPECT_EQ (manager().currentPreset.getType().toString(), "presets") << "the folder stays current";
    EXPECT_EQ (shownName(), "Pads");
    EXPECT_EQ (inputGain(), 22.0f) << "a folder loads nothing";

    click (MenuComponent::deleteButton);

    EXPECT_TRUE (desktop.questions.empty()) << "a folder is not offered for deletion";
    EXPECT_TRUE (environment.userFolder().getChildFile ("Pads.preset").existsAsFile());
    EXPECT_TRUE (environment.userFolder().getChildFile ("Pads").getChildFile ("Soft.preset").existsAsFile());
}

TEST_F (MenuCommands, AfterADeleteTheLabelShowsThePresetThatIsThenCurrent)
{
    struct Case
    {
        const char* description;
        const char* factoryPreset;
        const char* expectedNumber;
        const char* expectedName;
    };

    // Without the default factory preset nothing is current after a delete, so the label shows an
    // empty name; with no factory presets at all, Alpha follows.
    constexpr Case cases[] = {
        { "factory presets without the default one: none is current", "Bright.preset", "01.", "" },
        { "no factory presets: the first remaining user preset", nullptr, "01.", "Alpha" },
    };

    for (const auto& c : cases)
    {
        // The folders are emptied on every pass so that each case starts from its own library.
        environment.presetsFolder().deleteRecursively();
        environment.userFolder().deleteRecursively();

        if (c.factoryPreset != nullptr)
            writePreset (environment.factoryFolder().getChildFile (c.factoryPreset), 6.0f);

        writePreset (environment.userFolder().getChildFile ("Alpha.preset"), 11.0f);
        writePreset (environment.userFolder().getChildFile ("Beta.preset"), 22.0f);
        desktop.questions.clear();
        open();

        select ("Beta.preset");
        click (MenuComponent::deleteButton);
        ASSERT_EQ (desktop.questions.size(), 1u) << c.description;
        desktop.questions[0].onResult (1);

        EXPECT_FALSE (environment.userFolder().getChildFile ("Beta.preset").exists()) << c.description;
        EXPECT_EQ (shownNumber(), c.expectedNumber) << c.description;
        EXPECT_EQ (shownName(), c.expectedName) << c.description << ": the deleted preset is no longer shown";
        menu.reset();
    }
}

TEST_F (MenuCommands, BothFileChoosersListThePresetFilesOfTheUserFolder)
{
    // A platform dialog would replace the plug-in's chooser, which the search below needs to find
    // among the modal components.
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "a desktop file dialog is installed; the choosers would open it instead of the plug-in's own";

    openWithLibrary();

    for (const auto number : { MenuComponent::loadButton, MenuComponent::saveButton })
    {
        click (number);
        auto* browser = findFileBrowser (juce::Component::getCurrentlyModalComponent());
        ASSERT_NE (browser, nullptr) << "button " << number << " opens a file chooser";

        EXPECT_EQ (browser->isSaveMode(), number == MenuComponent::saveButton) << "button " << number;
        EXPECT_TRUE (browser->isFileSuitable (environment.userFolder().getChildFile ("Alpha.preset")))
            << "button " << number << ": the user's presets are listed";

        // Resetting the chooser closes the modal browser before the next button opens one.
        menu->chooser.reset();
        pumpMessages();
    }
}

TEST_F (MenuCommands, AnAnswerThatArrivesAfterTheBarHasClosedDeletesNothing)
{
    openWithLibrary();
    select ("Beta.preset");
    click (MenuComponent::deleteButton);
    ASSERT_EQ (desktop.questions.size(), 1u);

    // The bar is closed before the Yes arrives, so the answer finds no bar to act on.
    menu.reset();
    desktop.questions[0].onResult (1);

    EXPECT_TRUE (environment.userFolder().getChildFile ("Beta.preset").existsAsFile());
}

TEST_F (MenuCommands, AYesAfterAnotherPresetBecameCurrentDeletesNothing)
{
    openWithLibrary();
    select ("Beta.preset");
    click (MenuComponent::deleteButton);
    ASSERT_EQ (desktop.questions.size(), 1u);

    // Once Bright is current, a Yes given to the question about Beta must not delete Beta.
    select ("Bright.preset");
    desktop.questions[0].onResult (1);

    EXPECT_TRUE (environment.userFolder().getChildFile ("Beta.preset").existsAsFile());
}

TEST_F (MenuCommands, TheHomeAndManualsButtonsOpenTheMakersPages)
{
    open();

    click (MenuComponent::homeButton);
    click (MenuComponent::manualsButton);

    ASSERT_EQ (desktop.pages.size(), 2u);
    EXPECT_EQ (desktop.pages[0], juce::String (VORQ_SITE_URL) + "/");
    EXPECT_EQ (desktop.pages[1], juce::String (VORQ_SITE_URL) + "/pages/plug-in-manuals");
}

TEST_F (MenuCommands, OnlyOneInformationWindowIsOpenAndItsCloseButtonDeletesIt)
{
    open();

    click (MenuComponent::infoButton);
    ASSERT_NE (menu->infoWindow, nullptr);
    // The SafePointer turns null when the window is deleted, which is how the next click is shown
    // to replace the window.
    juce::Component::SafePointer<juce::Component> first (menu->infoWindow.get());

    EXPECT_TRUE (menu->infoWindow->isVisible());
    EXPECT_TRUE (menu->infoWindow->isAlwaysOnTop());
    EXPECT_EQ (menu->infoWindow->getName(), "Info");
    EXPECT_EQ (menu->infoWindow->textPosition, juce::Point<int> (370, 63));

    click (MenuComponent::infoButton);
    EXPECT_EQ (first, nullptr) << "the first window is replaced";
    ASSERT_NE (menu->infoWindow, nullptr);

    menu->infoWindow->closeButtonPressed();
    EXPECT_EQ (menu->infoWindow, nullptr);

    click (MenuComponent::infoButton);
    EXPECT_NE (menu->infoWindow, nullptr) << "reopening builds a new window";
}

TEST_F (MenuCommands, ARenameInTheLabelIsOnlyStagedForTheNextSave)
{
    openWithLibrary();
    select ("Alpha.preset");
    const auto filesBefore = environment.root.findChildFiles (juce::File::findFiles, true).size();

    // sendNotificationSync makes the rename run at once, as a commit from the editor would.
    menu->presetLabel->label.setText ("Renamed", juce::sendNotificationSync);

    EXPECT_EQ (shownName(), "Renamed");
    EXPECT_EQ (manager().pendingPreset["name"].toString(), "Renamed");
    EXPECT_EQ (manager().currentPreset["name"].toString(), "Alpha.preset");
    EXPECT_EQ (environment.root.findChildFiles (juce::File::findFiles, true).size(), filesBefore);

    // Stepping clears the staged rename, and the label shows the current preset's file name again.
    click (MenuComponent::nextButton);
    EXPECT_EQ (shownName(), "Beta") << "the next refresh shows the current preset's file name again";
    EXPECT_FALSE (manager().pendingPreset.isValid());
}

TEST_F (MenuCommands, ASaveUnderANameTheLibraryCannotListIsRefusedWithTheReason)
{
    struct Case
    {
        const char* description;
        juce::String name;
        bool unlistedFileAlreadyThere;
    };

    // Each name holds a character the library cannot list; the second case also leaves an unlisted
    // file with gain 99 on the disk under that name, which must survive.
    const Case cases[] = {
        { "U+0001", juce::String ("Lead") + juce::String::charToString (0x1), false },
        { "U+FFFE, with an unlisted file of that name on the disk", juce::String::charToString (0xfffe) + "Bass", true },
    };

    openWithLibrary();

    for (const auto& c : cases)
    {
        const auto onDisk = environment.userFolder().getChildFile (c.name + ".preset");

        if (c.unlistedFileAlreadyThere)
            writePreset (onDisk, 99.0f);

        select ("Alpha.preset");
        tick (*menu);
        setRawParameter (*processor, gainId, 44.0f);
        desktop.questions.clear();
        // The full file list is kept, not just its size, so that a file written in place of
        // another is caught as well.
        const auto filesBefore = environment.root.findChildFiles (juce::File::findFiles, true);

        menu->savePresetChosen (environment.root.getChildFile (c.name + ".preset"));

        ASSERT_EQ (desktop.questions.size(), 1u) << c.description << ": the user is not told that the preset was not saved";
        EXPECT_EQ (desktop.questions[0].buttons, quendal::QuestionBox::Buttons::ok) << c.description << ": asked to replace a file instead";
        EXPECT_EQ (desktop.questions[0].title, "Save preset") << c.description;
        EXPECT_TRUE (desktop.questions[0].message.contains ("could not be saved")) << c.description;
        EXPECT_TRUE (desktop.questions[0].message.contains ("character")) << c.description << ": the message gives no reason";
        EXPECT_EQ (environment.root.findChildFiles (juce::File::findFiles, true), filesBefore) << c.description << ": something was written";
        EXPECT_EQ (shownName(), "Alpha") << c.description;
        EXPECT_EQ (manager().currentPreset, findByName ("Alpha.preset")) << c.description;
        desktop.questions[0].onResult (1);

        if (c.unlistedFileAlreadyThere)
        {
            juce::MemoryBlock content;
            onDisk.loadFileAsData (content);
            EXPECT_EQ (inputGainIn (content), 99.0f) << c.description << ": the file on the disk was replaced";
        }
    }
}

TEST_F (MenuCommands, ASavedPresetIsShownUnderItsOwnNameAfterACompareRoundTripAndInTheNextSession)
{
    struct Case
    {
        const char* description;
        const char* current;
        const char* chosenName;
        juce::File written;
        float inputGain;
    };

    openWithLibrary();

    const Case cases[] = {
        { "beside a user preset", "Soft.preset", "My Pad", environment.userFolder().getChildFile ("Pads").getChildFile ("My Pad.preset"), 44.0f },
        { "from a factory preset", "Bright.preset", "Glow", environment.userFolder().getChildFile ("Glow.preset"), 45.0f },
    };

    // B holds Beta, so that a look-up that misses the saved preset leaves Beta's name shown.
    click (MenuComponent::slotBButton);
    // Beta is chosen while B is live, so B holds Beta's state.
    select ("Beta.preset");
    click (MenuComponent::slotAButton);
    tick (*menu);

    for (const auto& c : cases)
    {
        select (c.current);
        tick (*menu);
        const auto currentPath = processor->valueTreeState.state["path"].toString();
        desktop.questions.clear();

        // A save that fails must leave the state's path as it was before the good save runs.
        menu->savePresetChosen (environment.root.getChildFile (juce::String::repeatedString ("x", 300) + ".preset"));
        ASSERT_EQ (desktop.questions.size(), 1u) << c.description;
        EXPECT_EQ (processor->valueTreeState.state["path"].toString(), currentPath) << c.description << ": a failed save renamed the state";

        setRawParameter (*processor, gainId, c.inputGain);
        menu->savePresetChosen (environment.root.getChildFile (juce::String (c.chosenName) + ".preset"));
        ASSERT_TRUE (c.written.existsAsFile()) << c.description;
        EXPECT_EQ (shownName(), c.chosenName) << c.description;
        EXPECT_EQ (processor->valueTreeState.state["path"].toString(), c.written.getFullPathName()) << c.description;

        // B is visited and left again to show that A keeps the saved name, not the one it had
        // before the save.
        click (MenuComponent::slotBButton);
        tick (*menu);
        ASSERT_EQ (shownName(), "Beta") << c.description;
        click (MenuComponent::slotAButton);
        tick (*menu);
        EXPECT_EQ (inputGain(), c.inputGain) << c.description;
        EXPECT_EQ (shownName(), c.chosenName) << c.description << ": back on A the label names another preset than the one heard";

        juce::MemoryBlock session;
        processor->getStateInformation (session);

        PluginAudioProcessor reopened;
        // The new bar is opened before the state is restored, so the first tick is what must show
        // the saved name.
        const auto reopenedBar = openMenuBar (*reopened.presetManager);
        reopened.setStateInformation (session.getData(), (int) session.getSize());
        tick (*reopenedBar);
        EXPECT_EQ (rawParameter (reopened, gainId), c.inputGain) << c.description;
        EXPECT_EQ (reopenedBar->presetLabel->label.getText(), c.chosenName) << c.description << ": the next session names another preset than the one heard";
    }
}

TEST_F (MenuCommands, AStepRightAfterALoadIsNotUndoneByTheNextTick)
{
    struct Case
    {
        const char* description;
        const char* start;
        const char* loadedThroughTheChooser;
        int clicksOnNext;
        const char* expected;
        const char* expectedName;
    };

    // Gone is in the index but its file is deleted below; the cases cover two quick steps, and a
    // chooser load followed by a step onto a folder or onto a missing file.
    constexpr Case cases[] = {
        { "a double click on next that ends on an entry whose file is missing", "Alpha.preset", nullptr, 2, "Gone.preset", "Gone" },
        { "a load, then a step onto a folder", "Gone.preset", "Beta.preset", 1, "Pads", "Pads" },
        { "a load, then a step onto an entry whose file is missing", "Beta.preset", "Alpha.preset", 1, "Gone.preset", "Gone" },
    };

    const auto gone = environment.userFolder().getChildFile ("Gone.preset");
    writePreset (gone, 66.0f);
    openWithLibrary();
    gone.deleteFile();

    for (const auto& c : cases)
    {
        select (c.start);
        tick (*menu);

        if (c.loadedThroughTheChooser != nullptr)
            menu->loadPresetChosen (environment.userFolder().getChildFile (c.loadedThroughTheChooser));

        // triggerClick posts its click, so both clicks run during the pumpMessages below, as a
        // quick double click would.
        for (int click = 0; click < c.clicksOnNext; ++click)
            button (MenuComponent::nextButton).triggerClick();

        pumpMessages();
        ASSERT_EQ (manager().currentPreset, findByName (c.expected)) << c.description;

        // The tick comes after the step and must not bring back the preset that was loaded or
        // restored before it.
        tick (*menu);
        EXPECT_EQ (manager().currentPreset, findByName (c.expected)) << c.description << ": the tick undid the user's step";
        EXPECT_EQ (shownName(), c.expectedName) << c.description << ": the label jumped back";
    }
}
