/*
 * Checks the menu bar over a PluginAudioProcessor's preset manager: its layout and button images,
 * how the power button binds to the "power" parameter, the 100 ms timer that shows a state the
 * host restored, and the update check. The MenuTest fixture supplies open, openBar, button, click,
 * tick, shownName and a desktop that records notices and opened pages instead of showing them.
 * Update checks go to local loopback servers named by VORQ_UPDATE_URL, which must be set before
 * the bar opens, since the bar sends its question as it opens. Bars are closed with menu.reset(),
 * and several tests do this before answering to show that late answers are handled.
 */
#include "MenuTestSupport.h"
#include "presets/LoopbackUpdateServer.h"
#include "presets/StalledLoopbackListener.h"

#include <functional>
#include <utility>

using namespace MenuTestSupport;
using quendal::MenuComponent;

namespace
{
/** Runs the message loop until the condition holds or a generous limit has passed. */
template <typename Condition>
void pumpUntil (Condition condition)
{
    // Returns as soon as the condition holds or after 10 seconds; it never fails a test itself, so
    // the caller's expectations decide.
    constexpr juce::uint32 limitMilliseconds = 10000;
    const auto limit = juce::Time::getMillisecondCounter() + limitMilliseconds;

    while (! condition() && juce::Time::getMillisecondCounter() < limit)
    {
        pumpMessages();
        // The 1 ms sleep keeps the loop from spinning while a network thread does its work.
        juce::Thread::sleep (1);
    }
}

// Serialises the processor's state with "path" set to the given value, then puts the previous
// value back, so the live state is left as it was and the blob can later be restored to act like a
// host recalling that preset.
juce::MemoryBlock stateWithPath (PluginAudioProcessor& processor, const juce::String& path)
{
    auto& state = processor.valueTreeState.state;
    const auto previous = state.getProperty ("path");

    state.setProperty ("path", path, nullptr);
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    state.setProperty ("path", previous, nullptr);
    return blob;
}

/** The text of a label that runs an action the first time the label is written: it
    stands for a host that restores the state on its own thread at that moment.
*/
class TextThatActsOnItsFirstWrite : public juce::Value::ValueSource
{
public:
    // Used to replace a label's text source, so that a restore can be made to happen in the middle
    // of a tick, at the moment the label is written.
    TextThatActsOnItsFirstWrite (const juce::String& initialText, std::function<void()> actionToRun)
        : text (initialText), action (std::move (actionToRun))
    {
    }

    juce::var getValue() const override { return text; }

    void setValue (const juce::var& newValue) override
    {
        text = newValue;

        // std::exchange empties the action before it runs, so a write made by the action itself,
        // or any later write, runs nothing.
        if (auto once = std::exchange (action, nullptr))
            once();
    }

private:
    juce::var text;
    std::function<void()> action;
};

class MenuBar : public MenuTest
{
protected:
    // Two user presets written before opening are listed in the index the bar reads, with Alpha
    // shown first.
    void openWithTwoUserPresets()
    {
        writePreset (environment.userFolder().getChildFile ("Alpha.preset"), 11.0f);
        writePreset (environment.userFolder().getChildFile ("Beta.preset"), 22.0f);
        open();
    }

    void restoreState (const juce::MemoryBlock& blob)
    {
        processor->setStateInformation (blob.getData(), (int) blob.getSize());
    }

    /** Opens a new bar, over a new processor when the last one has gone, whose maker
        answers "true" at once. Checks run one after the other, so its notice comes after
        every earlier check has ended: it is then the only one shown.
    */
    void expectOneNoticeFromANewBar()
    {
        // This server answers "true" at once, unlike the held servers used elsewhere.
        LoopbackUpdateServer server ("200 OK", juce::MemoryBlock ("true", 4));
        setenv ("VORQ_UPDATE_URL", server.getEndpoint().toRawUTF8(), 1);

        // A test may have destroyed the processor, and the bar needs one to open over.
        if (processor == nullptr)
            processor = std::make_unique<PluginAudioProcessor>();

        openBar();

        // Waits for the first notice, then pumps once more so that any second notice has a chance
        // to arrive before the count.
        pumpUntil ([this] { return ! desktop.questions.empty(); });
        pumpMessages();
        EXPECT_EQ (desktop.questions.size(), 1u) << "a closed bar shows no notice";
    }
};
} // namespace

TEST_F (MenuBar, TheBarMeasuresHalfTheStripAndStacksBackgroundButtonsAndLabel)
{
    open();

    // 1163 by 49 is half of the strip, matching the window the label tests use.
    EXPECT_EQ (menu->getWidth(), 1163);
    EXPECT_EQ (menu->getHeight(), 49);
    ASSERT_EQ (menu->buttons.size(), (size_t) MenuComponent::numButtons);
    // The background, one component per button and the label: the background is first and the
    // label last, so the label is drawn over the buttons.
    EXPECT_EQ (menu->getNumChildComponents(), 1 + MenuComponent::numButtons + 1);
    EXPECT_EQ (menu->getIndexOfChildComponent (menu->background.get()), 0);
    EXPECT_EQ (menu->getIndexOfChildComponent (menu->presetLabel.get()), 1 + MenuComponent::numButtons);
    EXPECT_EQ (menu->background->getBounds(), menu->getLocalBounds());

    EXPECT_EQ (button (MenuComponent::powerButton).getBoundsInParent(), juce::Rectangle<int> (10, 14, 23, 23));
    EXPECT_EQ (button (MenuComponent::loadButton).getBoundsInParent(), juce::Rectangle<int> (310, 13, 22, 22));
    EXPECT_EQ (button (MenuComponent::slotBButton).getBounds(), juce::Rectangle<int> (1865, 32, 35, 35));
    EXPECT_EQ (menu->presetLabel->getBounds(), juce::Rectangle<int> (856, 31, 608, 40));
}

TEST_F (MenuBar, PlainButtonsLightUpUnderTheMouseWhileTogglingButtonsStayDark)
{
    open();

    for (int number = 0; number < MenuComponent::numButtons; ++number)
    {
        auto& b = button (number);
        // Power and the two compare slots toggle; for these the picture shown under the mouse
        // stays the normal one, while plain buttons show their pressed picture.
        const auto toggles = number == MenuComponent::powerButton
                          || number == MenuComponent::slotAButton
                          || number == MenuComponent::slotBButton;

        EXPECT_NE (b.getNormalImage(), b.getDownImage()) << "button " << number << " lights while pressed";
        EXPECT_EQ (b.getOverImage(), toggles ? b.getNormalImage() : b.getDownImage()) << "button " << number;
        EXPECT_EQ (b.getClickingTogglesState(), toggles) << "button " << number;
    }
}

TEST_F (MenuBar, OnlyTheCompareButtonOfTheLiveSlotIsLitWhenTheBarOpens)
{
    for (const auto liveSlot : { 0, 1 })
    {
        processor = std::make_unique<PluginAudioProcessor>();
        // The live slot is set before the bar opens, because the bar reads it once at that point
        // to light one compare button.
        manager().abSlot = liveSlot;
        openBar();

        EXPECT_EQ (button (MenuComponent::slotAButton).getToggleState(), liveSlot == 0) << "slot " << liveSlot;
        EXPECT_EQ (button (MenuComponent::slotBButton).getToggleState(), liveSlot == 1) << "slot " << liveSlot;
        menu.reset();
    }
}

TEST_F (MenuBar, ThePowerButtonShowsThePowerParameterAndAClickWritesIt)
{
    processor = std::make_unique<PluginAudioProcessor>();
    // Set before opening, to show that the button starts from the parameter's value.
    setRawParameter (*processor, "power", 0.0f);
    openBar();

    EXPECT_FALSE (button (MenuComponent::powerButton).getToggleState());

    click (MenuComponent::powerButton);
    EXPECT_TRUE (button (MenuComponent::powerButton).getToggleState());
    EXPECT_EQ (rawParameter (*processor, "power"), 1.0f);

    // Writing the parameter after opening must reach the button, as host automation would.
    setRawParameter (*processor, "power", 0.0f);
    EXPECT_FALSE (button (MenuComponent::powerButton).getToggleState()) << "automation shows on the button";
}

TEST_F (MenuBar, AMenuBarOverAManagerWithoutStateOrPowerParameterLeavesThePowerButtonUnbound)
{
    processor = std::make_unique<PluginAudioProcessor>();
    setRawParameter (*processor, "power", 0.0f);

    // Two ways of leaving the button unbound: no value tree state, or a parameter id the state
    // does not know. Both are put back at the end of each pass so that each case differs from a
    // bound bar in one way only.
    for (const auto unbound : { 0, 1 })
    {
        if (unbound == 0)
            manager().valueTreeState = nullptr;
        else
            manager().powerParameterId = "no_such_parameter";

        openBar();
        EXPECT_EQ (menu->powerAttachment, nullptr);

        click (MenuComponent::powerButton);
        EXPECT_TRUE (button (MenuComponent::powerButton).getToggleState()) << "the button toggles its own picture";
        EXPECT_EQ (rawParameter (*processor, "power"), 0.0f) << "the parameter keeps its value";
        menu.reset();

        manager().valueTreeState = &processor->valueTreeState;
        manager().powerParameterId = "power";
    }
}

TEST_F (MenuBar, TheBarRunsItsOwnTimerThatLooksForARestoredStateEvery100Milliseconds)
{
    processor = std::make_unique<PluginAudioProcessor>();
    // Built without a window, to show that the timer starts when the bar is constructed.
    MenuComponent bar (processor->presetManager.get());

    EXPECT_TRUE (bar.isTimerRunning()) << "a restored state is never shown";
    EXPECT_EQ (bar.getTimerInterval(), 100) << "a restore shows within 100 ms";
}

TEST_F (MenuBar, ARestoredStateSelectsTheIndexedPresetThatItsPathNamesAtTheNextTick)
{
    openWithTwoUserPresets();
    ASSERT_EQ (shownName(), "Alpha");

    const auto betaPath = environment.userFolder().getChildFile ("Beta.preset").getFullPathName();

    struct Case
    {
        const char* description;
        juce::String path;
        const char* expectedName;
    };

    // Only an indexed preset's path changes the name; the first two cases leave Alpha shown, and
    // every case still clears the restored flag at the tick.
    const Case cases[] = {
        { "a path that no preset has", environment.root.getChildFile ("elsewhere.preset").getFullPathName(), "Alpha" },
        { "no path", {}, "Alpha" },
        { "the path of an indexed preset", betaPath, "Beta" },
    };

    for (const auto& c : cases)
    {
        restoreState (stateWithPath (*processor, c.path));
        ASSERT_TRUE (manager().stateRestored.load()) << c.description;

        tick (*menu);

        EXPECT_EQ (shownName(), c.expectedName) << c.description;
        EXPECT_FALSE (manager().stateRestored.load()) << c.description << ": the flag is cleared in every case";
    }

    EXPECT_EQ (manager().currentPreset["path"].toString(), betaPath);
}

TEST_F (MenuBar, ARestoreThatLandsWhileTheTickReselectsIsShownAtTheNextTick)
{
    openWithTwoUserPresets();
    const auto alphaState = stateWithPath (*processor, environment.userFolder().getChildFile ("Alpha.preset").getFullPathName());
    const auto betaState = stateWithPath (*processor, environment.userFolder().getChildFile ("Beta.preset").getFullPathName());

    auto& label = menu->presetLabel->label;
    // Points the label's text at a source whose first write restores Alpha's state, so that a
    // second restore lands while the tick is showing Beta; the flag must then still be set, and
    // the next tick shows Alpha.
    label.getTextValue().referTo (juce::Value (new TextThatActsOnItsFirstWrite (label.getText(), [&] { restoreState (alphaState); })));
    restoreState (betaState);

    tick (*menu);
    EXPECT_EQ (shownName(), "Beta");
    EXPECT_TRUE (manager().stateRestored.load()) << "the restore made while Beta was being shown is still to be shown";

    tick (*menu);
    EXPECT_EQ (shownName(), "Alpha") << "the label shows the state that was restored last";
}

TEST_F (MenuBar, WithoutAStateRestoreTheTickLeavesTheLabelAlone)
{
    openWithTwoUserPresets();

    // Writing "path" directly is not a restore, so the tick has nothing to pick up.
    processor->valueTreeState.state.setProperty ("path", environment.userFolder().getChildFile ("Beta.preset").getFullPathName(), nullptr);
    tick (*menu);

    EXPECT_EQ (shownName(), "Alpha");
}

TEST_F (MenuBar, AStateRestoredWhileNoMenuBarIsOpenShowsAtTheFirstTickOfTheNextOne)
{
    writePreset (environment.userFolder().getChildFile ("Alpha.preset"), 11.0f);
    writePreset (environment.userFolder().getChildFile ("Beta.preset"), 22.0f);
    processor = std::make_unique<PluginAudioProcessor>();

    // The restore happens before any bar exists and must still be shown by the first bar opened
    // afterwards.
    restoreState (stateWithPath (*processor, environment.userFolder().getChildFile ("Beta.preset").getFullPathName()));
    openBar();

    EXPECT_TRUE (manager().stateRestored.load()) << "opening the bar does not swallow the restore";
    tick (*menu);
    EXPECT_EQ (shownName(), "Beta");
}

TEST_F (MenuBar, ClosingTheBarClearsTheRestoredFlag)
{
    open();
    restoreState (stateWithPath (*processor, {}));
    ASSERT_TRUE (manager().stateRestored.load());

    menu.reset();

    EXPECT_FALSE (manager().stateRestored.load());
}

TEST_F (MenuBar, TheBarOpensWithoutWaitingForTheMakerAndOffersTheDownloadOnceTheAnswerComes)
{
    // The held server keeps the request open until answer is called, so the test can look at the
    // bar while the answer has not come yet.
    LoopbackUpdateServer server ("200 OK", {}, LoopbackUpdateServer::Reply::hold);
    setenv ("VORQ_UPDATE_URL", server.getEndpoint().toRawUTF8(), 1);

    open();
    ASSERT_TRUE (server.waitForRequest()) << "the bar asks the maker";
    pumpMessages();
    EXPECT_TRUE (desktop.questions.empty()) << "nothing is offered before the answer";

    // answer reporting true means the request was still open, so the bar had opened without
    // waiting for the reply.
    ASSERT_TRUE (server.answer ("true")) << "the editor opened while the maker had not answered yet";
    pumpUntil ([this] { return ! desktop.questions.empty(); });
    pumpMessages();

    ASSERT_EQ (desktop.questions.size(), 1u) << "the notice is shown once per opening";
    const auto& notice = desktop.questions[0];
    EXPECT_EQ (notice.buttons, quendal::QuestionBox::Buttons::okCancel);
    EXPECT_EQ (notice.icon, juce::MessageBoxIconType::QuestionIcon);
    EXPECT_EQ (notice.title, "New plugin update");
    EXPECT_EQ (notice.message, "Click Ok to download");

    // The bar is closed before the buttons are answered, to show that the result callback works
    // without it; 0 stands for Cancel and 1 for OK.
    menu.reset();
    notice.onResult (0);
    EXPECT_TRUE (desktop.pages.empty()) << "Cancel does nothing";

    notice.onResult (1);
    ASSERT_EQ (desktop.pages.size(), 1u) << "OK opens the download page, even after the editor has closed";
    EXPECT_EQ (desktop.pages[0], juce::String (VORQ_SITE_URL) + "/installers/win/vorq");
}

TEST_F (MenuBar, ABarClosedWhileTheMakerHoldsTheRequestLeavesItToTheCheckAndShowsNothingWhenTheAnswerComes)
{
    LoopbackUpdateServer server ("200 OK", {}, LoopbackUpdateServer::Reply::hold);
    setenv ("VORQ_UPDATE_URL", server.getEndpoint().toRawUTF8(), 1);

    open();
    ASSERT_TRUE (server.waitForRequest());
    menu.reset();

    // The held request still being answerable after the close shows the close did not cut the
    // connection; a new bar's notice must then be the only one shown.
    EXPECT_TRUE (server.answer ("true")) << "closing the editor reached into the connection to the maker";
    expectOneNoticeFromANewBar();
}

TEST_F (MenuBar, ABarClosedWhileTheConnectionStallsLeavesTheAttemptToTheCheckAndShowsNothing)
{
    // This listener takes a connection attempt and holds it without answering, so the check stalls
    // at connecting.
    StalledLoopbackListener listener;
    ASSERT_TRUE (listener.listening);
    setenv ("VORQ_UPDATE_URL", listener.getEndpoint().toRawUTF8(), 1);

    open();
    ASSERT_TRUE (listener.waitForAConnectionAttempt());
    menu.reset();

    EXPECT_TRUE (listener.admitsTheHeldAttempt()) << "closing the editor reached into the network and ended the attempt";
    expectOneNoticeFromANewBar();
}

TEST_F (MenuBar, AnAnswerThatArrivesAfterTheBarHasClosedShowsNothing)
{
    LoopbackUpdateServer server ("200 OK", juce::MemoryBlock ("true", 4));
    setenv ("VORQ_UPDATE_URL", server.getEndpoint().toRawUTF8(), 1);

    open();
    menu.reset();
    // The processor goes as well, and expectOneNoticeFromANewBar builds a new one.
    processor.reset();

    // The closed bar's check may still be on its way: the next bar's notice comes after it.
    expectOneNoticeFromANewBar();
}

TEST_F (MenuBar, WhenTheUpdateCheckFailsOrSaysNoNothingIsShown)
{
    // The capitalised "True" counts as no, and the closed port makes the check fail; neither may
    // show a notice.
    LoopbackUpdateServer server ("200 OK", juce::MemoryBlock ("True", 4));
    const juce::String endpoints[] = { closedLoopbackPort, server.getEndpoint() };

    for (const auto& endpoint : endpoints)
    {
        setenv ("VORQ_UPDATE_URL", endpoint.toRawUTF8(), 1);
        open();

        // A "no" leaves nothing to wait for: the loop runs a while for an answer misread.
        constexpr juce::uint32 graceMilliseconds = 500;
        const auto end = juce::Time::getMillisecondCounter() + graceMilliseconds;
        pumpUntil ([end] { return juce::Time::getMillisecondCounter() >= end; });

        EXPECT_TRUE (desktop.questions.empty()) << endpoint;
        menu.reset();
    }
}
