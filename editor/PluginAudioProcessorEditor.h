#pragma once

#include "controls/KnobSliderBig.h"
#include "controls/ModeButton.h"
#include "controls/ToggleButton.h"
#include "editor/ChorusEditor.h"
#include "editor/DelayEditor.h"
#include "menu/MenuComponent.h"
#include "processor/PluginAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

/** The plug-in's editor window: the maker's menu bar on top and, over the background
    picture below it, the gain and filter knobs, the chorus panel, the two delay panels,
    the link toggles and the mode buttons. It couples the two delay lines and the mode
    buttons; its timer animates the chorus display, completes delay-time copies and
    refreshes the delay readouts.
*/
class PluginAudioProcessorEditor : public juce::AudioProcessorEditor,
                                   public juce::Timer
{
public:
    /** The five knob kinds that the link toggles couple between the two delay lines. */
    enum LinkKind
    {
        timeFree,
        repeat,
        pan,
        mix,
        timeSync,
        linkKindCount
    };

    static constexpr int lineCount = 2;
    static constexpr size_t childCount = 14;

    PluginAudioProcessorEditor (PluginAudioProcessor& processorToEdit, juce::AudioProcessorValueTreeState* state);
    ~PluginAudioProcessorEditor() override;

    void resized() override;
    void timerCallback() override;

    int getDelayMode() const;
    void linkAllDelayControls();

    void linkTimeFreeChanged (int line);
    void linkRepeatChanged (int line);
    void linkPanChanged (int line);
    void linkMixChanged (int line);
    void linkTimeSyncChanged (int line);
    void linkDragStarted (LinkKind kind, int line);
    void linkDragEnded (LinkKind kind, int line);
    void modeStereoClicked();
    void modePingpongClicked();
    void modeTripanClicked();
    void syncToggleClicked (int line);

    PluginAudioProcessor& audioProcessor;
    juce::AudioProcessorValueTreeState* valueTreeState;

    std::unique_ptr<KnobSliderBig> gainInputKnob;
    std::unique_ptr<KnobSliderBig> gainOutputKnob;
    std::unique_ptr<ChorusEditor> chorusEditor;
    std::unique_ptr<DelayEditor> delayEditor1;
    std::unique_ptr<ToggleButton> linkTimeButton;
    std::unique_ptr<ToggleButton> linkRepeatButton;
    std::unique_ptr<ToggleButton> linkPanButton;
    std::unique_ptr<ToggleButton> linkMixButton;
    std::unique_ptr<ModeButton> modeLinkButton;
    std::unique_ptr<ModeButton> modeStereoButton;
    std::unique_ptr<ModeButton> modePingpongButton;
    std::unique_ptr<ModeButton> modeTripanButton;
    std::unique_ptr<KnobSliderBig> delayFilterKnob;
    std::unique_ptr<DelayEditor> delayEditor2;

    static constexpr float knobWidth = 0.06f;
    static constexpr float knobHeight = 0.2f;
    static constexpr float linkButtonWidth = 0.028f;
    static constexpr float linkButtonHeight = 0.05f;
    static constexpr float linkButtonStep = 0.0595f;
    static constexpr float modeButtonWidth = 0.038f;
    static constexpr float modeButtonHeight = 0.22f;

    /** The last value of each linked knob seen by its value handler, line 1 then line 2. */
    std::array<std::array<int, linkKindCount>, lineCount> lastValues {};

    /** Per kind: 0, or the line whose knob of that kind is being dragged. */
    std::array<int, linkKindCount> dragLine {};

    /** Per time kind: 0, or the line whose value the timer copies to the other line. */
    std::array<int, linkKindCount> pendingCopy {};

    /** The processor's restore generation when the pending copies were last checked. */
    juce::uint32 copiesRestoreGeneration = 0;

    juce::Image backgroundImage;
    juce::ImageComponent backgroundComponent;
    int editorWidth = 0;
    int editorHeight = 0;
    int modeChangeDepth = 0;
    std::unique_ptr<quendal::MenuComponent> menuBar;
    std::unique_ptr<juce::Component> container;

private:
    DelayEditor& delayEditor (int line) const;
    juce::Slider& linkedSlider (int line, LinkKind kind) const;
    bool isOn (const char* parameterId) const;
    int readInt (const char* parameterId) const;
    bool timesLinked() const;
    bool isLinked (LinkKind kind) const;

    std::array<juce::Component*, childCount> children() const;
    void createChildren();
    void installHandlers();
    void installKnobHandlers (LinkKind kind, void (PluginAudioProcessorEditor::*valueHandler) (int));
    void relativeLink (LinkKind kind, int line);
    void radioStep (ModeButton& first, ModeButton& second, bool selectsTripan);
    void copyLineOneTimesForTripan();
    void completePendingTimeCopies();
    void dropCopiesMadeBeforeARestore();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginAudioProcessorEditor)
};
