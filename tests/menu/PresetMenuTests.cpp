/*
 * Tests the bar's preset menu by reading the juce::PopupMenu it builds instead of showing it.
 * listEntries flattens the menu into slash-separated paths and findEntry resolves one such path
 * back to its item. The PresetMenu fixture writes a small factory, artists and user library into
 * the temporary folders before it opens the processor and bar. Each test calls an item's action
 * directly, then checks the processor's input gain, the label's number and name, or which item
 * carries the current-preset id. Item texts such as "00.Brisalto" are matched literally, so any
 * change in numbering or name trimming changes the paths the tests look up.
 */
#include "MenuTestSupport.h"

using namespace MenuTestSupport;
using quendal::MenuComponent;

namespace
{
// Counts visible desktop windows named "menu", which is how a test tells that a popup menu is
// open; other top-level components are ignored.
int openMenuWindows()
{
    auto& desktop = juce::Desktop::getInstance();
    auto count = 0;

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); window->getName() == "menu" && window->isVisible())
            ++count;

    return count;
}

// A submenu is written as "path/" before its children, so the result keeps the menu's own order
// with each folder ahead of its contents.
void listEntries (const juce::PopupMenu& menu, const juce::String& prefix, std::vector<juce::String>& entries)
{
    for (juce::PopupMenu::MenuItemIterator iterator (menu); iterator.next();)
    {
        const auto& item = iterator.getItem();

        if (item.subMenu != nullptr)
        {
            entries.push_back (prefix + item.text + "/");
            listEntries (*item.subMenu, prefix + item.text + "/", entries);
        }
        else
        {
            entries.push_back (prefix + item.text);
        }
    }
}

// Splits at the first slash, e.g. "Factory/Classics/01.Old" gives "Factory" and then
// "Classics/01.Old"; "User/Empty" reaches the folder item itself, since the rest becomes empty at
// "Empty".
const juce::PopupMenu::Item* findEntry (const juce::PopupMenu& menu, const juce::String& path)
{
    const auto first = path.upToFirstOccurrenceOf ("/", false, false);
    const auto rest = path.fromFirstOccurrenceOf ("/", false, false);

    for (juce::PopupMenu::MenuItemIterator iterator (menu); iterator.next();)
    {
        const auto& item = iterator.getItem();

        if (item.text != first)
            continue;

        if (rest.isEmpty())
            return &item;

        // A matching item without a submenu, while the path goes on, is passed over and the search
        // continues with later items.
        if (item.subMenu != nullptr)
            return findEntry (*item.subMenu, rest);
    }

    return nullptr;
}

class PresetMenu : public MenuTest
{
protected:
    // Each file gets its own gain, 5 to 21, so a loaded preset can be told by input gain alone;
    // the names cover an upper-case extension and ".preset" inside a name.
    void openWithLibrary()
    {
        const auto factory = environment.factoryFolder();
        writePreset (factory.getChildFile ("Brisalto.preset"), 5.0f);
        writePreset (factory.getChildFile ("Bright.preset"), 6.0f);
        writePreset (factory.getChildFile ("Dark.preset"), 7.0f);
        writePreset (factory.getChildFile ("Classics").getChildFile ("Old.preset"), 8.0f);
        writePreset (factory.getChildFile ("Classics").getChildFile ("Older.preset"), 9.0f);
        writePreset (environment.artistsFolder().getChildFile ("Loud.PRESET"), 12.0f);
        writePreset (environment.artistsFolder().getChildFile ("Twin.preset Pad.preset"), 13.0f);
        environment.userFolder().getChildFile ("Empty").createDirectory();
        writePreset (environment.userFolder().getChildFile ("Mine.preset"), 21.0f);
        open();
    }

    std::vector<juce::String> entries()
    {
        std::vector<juce::String> list;
        listEntries (*menu->presetMenu, {}, list);
        return list;
    }

    // Throws rather than returning null, so a missing path fails the test with its name instead of
    // a null dereference.
    const juce::PopupMenu::Item& entry (const juce::String& path)
    {
        const auto* item = findEntry (*menu->presetMenu, path);

        if (item == nullptr)
            throw std::runtime_error (("no menu entry " + path).toStdString());

        return *item;
    }
};
} // namespace

TEST_F (PresetMenu, ListsTheThreeCategoriesWithSubFoldersFirstAndPresetsNumberedPerFolder)
{
    openWithLibrary();

    // Within Factory the Classics folder comes before the loose presets; loose factory presets are
    // numbered from 00, all other folders from 01.
    const std::vector<juce::String> expected {
        "Factory/",
        "Factory/Classics/",
        "Factory/Classics/01.Old",
        "Factory/Classics/02.Older",
        "Factory/00.Brisalto",
        "Factory/01.Bright",
        "Factory/02.Dark",
        "Artists/",
        "Artists/01.Loud.PRESET",
        "Artists/02.Twin Pad",
        "User/",
        "User/Empty/",
        "User/01.Mine",
    };

    EXPECT_EQ (entries(), expected);
    EXPECT_FALSE (entry ("User/Empty").isEnabled) << "a folder without entries is shown disabled";
    EXPECT_TRUE (entry ("User").isEnabled);
}

TEST_F (PresetMenu, OnlyTheCurrentPresetsItemCarriesTheCurrentItemId)
{
    openWithLibrary();

    EXPECT_EQ (entry ("Factory/00.Brisalto").itemID, MenuComponent::currentPresetItemId);
    EXPECT_EQ (entry ("Factory/01.Bright").itemID, -1);
    EXPECT_EQ (entry ("User/01.Mine").itemID, -1);

    // The action leads the bar to rebuild presetMenu, so the following entry() calls search the
    // new menu, not the one the action came from.
    entry ("User/01.Mine").action();

    EXPECT_EQ (entry ("User/01.Mine").itemID, MenuComponent::currentPresetItemId) << "the menu is rebuilt after a choice";
    EXPECT_EQ (entry ("Factory/00.Brisalto").itemID, -1);

    for (const auto& path : { "Factory/00.Brisalto", "User/01.Mine" })
    {
        const auto& item = entry (path);
        EXPECT_TRUE (item.isEnabled && ! item.isTicked && item.action != nullptr) << path;
    }
}

TEST_F (PresetMenu, ChoosingAnItemSelectsAndLoadsItsPresetAndShowsItInTheLabel)
{
    openWithLibrary();

    entry ("Artists/02.Twin Pad").action();
    EXPECT_EQ (inputGain(), 13.0f);
    EXPECT_EQ (shownName(), "Twin.preset Pad");
    EXPECT_EQ (shownNumber(), "02.");

    // The gain is moved away from 13 so that choosing the same preset again can only pass if its
    // file is read again.
    setRawParameter (*processor, gainId, 99.0f);
    entry ("Artists/02.Twin Pad").action();
    EXPECT_EQ (inputGain(), 13.0f) << "choosing the current preset again reloads its file";
}

TEST_F (PresetMenu, TheLabelNumbersFactoryPresetsFromZeroInEveryFactoryFolderAndOthersFromOne)
{
    openWithLibrary();

    struct Case
    {
        const char* item;
        const char* number;
        const char* name;
    };

    // The menu numbers Classics from 01 while the label numbers every factory folder from 00, so
    // "02.Older" shows "01."; "Loud.PRESET" loses its extension in the label.
    constexpr Case cases[] = {
        { "Factory/00.Brisalto", "00.", "Brisalto" },
        { "Factory/02.Dark", "02.", "Dark" },
        { "Factory/Classics/01.Old", "00.", "Old" },
        { "Factory/Classics/02.Older", "01.", "Older" },
        { "Artists/01.Loud.PRESET", "01.", "Loud" },
        { "User/01.Mine", "01.", "Mine" },
    };

    for (const auto& c : cases)
    {
        entry (c.item).action();
        EXPECT_EQ (shownNumber(), c.number) << c.item;
        EXPECT_EQ (shownName(), c.name) << c.item;
    }
}

TEST_F (PresetMenu, AnEmptyLibraryShowsThePlaceholderInTheLabelAndTheUserList)
{
    // No file is written: the bar shows the "Unnamed" placeholder, and the last check makes sure
    // the placeholder is never saved to the user folder.
    open();

    EXPECT_EQ (shownNumber(), "01.");
    EXPECT_EQ (shownName(), "Unnamed");
    EXPECT_EQ (entry ("User/01.Unnamed").itemID, MenuComponent::currentPresetItemId);
    EXPECT_FALSE (entry ("Factory").isEnabled);
    EXPECT_FALSE (environment.userFolder().getChildFile ("Unnamed.preset").exists());
}

TEST_F (PresetMenu, AnItemChosenAfterItsMenuBarHasClosedDoesNothing)
{
    openWithLibrary();
    // The action is copied out so it outlives the menu; once the bar is gone, calling it must
    // leave Brisalto current with gain 5.
    const auto action = entry ("Factory/01.Bright").action;

    menu.reset();
    action();

    EXPECT_EQ (manager().currentPreset["name"].toString(), "Brisalto.preset");
    EXPECT_EQ (inputGain(), 5.0f);
}

TEST_F (PresetMenu, TheMenuIsRebuiltFromTheIndexAsItIsNow)
{
    openWithLibrary();
    // Removes Mine only from the manager's in-memory index; the file stays on disk and the built
    // menu is unchanged until refreshed.
    manager().getCategoryTree (2).removeChild (findByName ("Mine.preset"), nullptr);

    EXPECT_NO_THROW (entry ("User/01.Mine")) << "no rebuild before it is asked for";

    menu->refreshPresetDisplay (false);
    EXPECT_EQ (findEntry (*menu->presetMenu, "User/01.Mine"), nullptr);
    EXPECT_EQ (shownName(), "Brisalto") << "the label is left alone";
}

TEST_F (PresetMenu, WithoutTheDefaultPresetTheLabelShowsTheNumberAndNoName)
{
    // Only Bright and Mine are written, so no preset becomes current, as the assertion below
    // checks.
    writePreset (environment.factoryFolder().getChildFile ("Bright.preset"), 6.0f);
    writePreset (environment.userFolder().getChildFile ("Mine.preset"), 21.0f);
    open();

    ASSERT_FALSE (manager().currentPreset.isValid()) << "no preset is current";
    EXPECT_EQ (shownNumber(), "01.");
    EXPECT_EQ (shownName(), "");
    EXPECT_EQ (menu->presetLabel->text, "");
}

TEST_F (PresetMenu, AMenuStillOpenWhenTheBarClosesIsDismissedWithIt)
{
    openWithLibrary();

    // The click is handled at once rather than through the message queue: an open menu
    // closes itself at its first timer tick while no window of the process has the
    // keyboard focus, as under a virtual display, so no message may run before the check.
    menu->buttonClicked (&button (MenuComponent::presetMenuButton));
    ASSERT_EQ (openMenuWindows(), 1) << "the preset list opens";

    // Destroying the bar must close the menu at once; the final pumpMessages lets whatever the
    // dismissal queued run while the fixture still exists.
    menu.reset();

    EXPECT_EQ (openMenuWindows(), 0) << "no preset list stays open after the editor has closed";
    pumpMessages();
}
