#pragma once

#include "menu/MakerSite.h"
#include "menu/MenuComponent.h"
#include "menu/QuestionBox.h"
#include "presets/PresetManager.h"
#include "processor/PluginAudioProcessor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace MenuTestSupport
{
constexpr const char* closedLoopbackPort = "http://127.0.0.1:9/";

inline void pumpMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

/** Points both application-data bases at a fresh temporary folder and the update check
    at a loopback port where nothing listens, for the lifetime of the object.
*/
class TemporaryEnvironment
{
public:
    TemporaryEnvironment()
        : root (juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("vorq-menu-test-" + juce::Uuid().toString()))
    {
        root.getChildFile ("common").createDirectory();
        root.getChildFile ("user").createDirectory();
        setenv ("VORQ_COMMON_APPDATA", root.getChildFile ("common").getFullPathName().toRawUTF8(), 1);
        setenv ("VORQ_USER_APPDATA", root.getChildFile ("user").getFullPathName().toRawUTF8(), 1);
        setenv ("VORQ_UPDATE_URL", closedLoopbackPort, 1);
    }

    ~TemporaryEnvironment()
    {
        unsetenv ("VORQ_COMMON_APPDATA");
        unsetenv ("VORQ_USER_APPDATA");
        unsetenv ("VORQ_UPDATE_URL");
        root.deleteRecursively();
    }

    juce::File presetsFolder() const { return root.getChildFile ("common/Quendal/VORQ/Presets"); }
    juce::File factoryFolder() const { return presetsFolder().getChildFile ("Factory"); }
    juce::File artistsFolder() const { return presetsFolder().getChildFile ("Artists"); }
    juce::File userFolder() const { return root.getChildFile ("user/Quendal/VORQ/Presets/User"); }

    const juce::File root;
};

/** Records the questions and web pages that the menu bar would show, instead of opening
    message boxes or a browser.
*/
class DesktopRecorder
{
public:
    DesktopRecorder()
        : previousPresenter (quendal::QuestionBox::presenter),
          previousBrowser (quendal::MakerSite::browser)
    {
        quendal::QuestionBox::presenter = [this] (quendal::QuestionBox::Question question) { questions.push_back (std::move (question)); };
        quendal::MakerSite::browser = [this] (const juce::URL& page) { pages.push_back (page.toString (true)); };
    }

    ~DesktopRecorder()
    {
        quendal::QuestionBox::presenter = previousPresenter;
        quendal::MakerSite::browser = previousBrowser;
    }

    std::vector<quendal::QuestionBox::Question> questions;
    std::vector<juce::String> pages;

private:
    std::function<void (quendal::QuestionBox::Question)> previousPresenter;
    std::function<void (const juce::URL&)> previousBrowser;
};

/** A menu bar over the manager, as the editor opens it, but with its timer stopped: the
    test runs the ticks itself with tick(), so that none comes from the message loop
    between a test's steps, however busy the machine.
*/
inline std::unique_ptr<quendal::MenuComponent> openMenuBar (quendal::PresetManager& manager)
{
    auto bar = std::make_unique<quendal::MenuComponent> (&manager);
    bar->stopTimer();
    return bar;
}

/** One tick of the bar's timer, run by the test. */
inline void tick (quendal::MenuComponent& bar)
{
    EXPECT_FALSE (bar.isTimerRunning()) << "the bar's own timer runs and may tick at any pumpMessages(): open it with openMenuBar()";
    bar.timerCallback();
}

inline float rawParameter (PluginAudioProcessor& processor, const juce::String& id)
{
    return processor.valueTreeState.getRawParameterValue (id)->load();
}

inline void setRawParameter (PluginAudioProcessor& processor, const juce::String& id, float rawValue)
{
    auto* parameter = processor.valueTreeState.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (rawValue));
}

/** A processor and its menu bar over a temporary preset library that each test fills
    before it opens the menu bar, as the editor does.
*/
class MenuTest : public ::testing::Test
{
protected:
    static constexpr const char* gainId = "gain_Input";

    /** A preset file whose state differs from the defaults in its input gain. */
    void writePreset (const juce::File& file, float inputGain)
    {
        PluginAudioProcessor source;
        setRawParameter (source, gainId, inputGain);

        juce::MemoryBlock blob;
        source.getStateInformation (blob);
        file.getParentDirectory().createDirectory();
        file.replaceWithData (blob.getData(), blob.getSize());
    }

    void open()
    {
        processor = std::make_unique<PluginAudioProcessor>();
        openBar();
    }

    /** Opens a menu bar over the current processor. */
    void openBar() { menu = openMenuBar (manager()); }

    quendal::PresetManager& manager() { return *processor->presetManager; }
    float inputGain() { return rawParameter (*processor, gainId); }
    juce::ImageButton& button (int number) { return *menu->buttons[(size_t) number]; }
    juce::String shownName() { return menu->presetLabel->label.getText(); }
    juce::String shownNumber() { return quendal::Label::formatPresetNumber (menu->presetLabel->presetNumber, menu->presetLabel->isFactory); }

    void click (int number)
    {
        button (number).triggerClick();
        pumpMessages();
    }

    juce::ValueTree findByName (const juce::String& name)
    {
        std::function<juce::ValueTree (juce::ValueTree)> search = [&] (juce::ValueTree tree) -> juce::ValueTree
        {
            for (auto child : tree)
            {
                if (child["name"].toString() == name)
                    return child;

                if (auto found = search (child); found.isValid())
                    return found;
            }

            return {};
        };

        return search (manager().index);
    }

    TemporaryEnvironment environment;
    DesktopRecorder desktop;
    std::unique_ptr<PluginAudioProcessor> processor;
    std::unique_ptr<quendal::MenuComponent> menu;
};
} // namespace MenuTestSupport
