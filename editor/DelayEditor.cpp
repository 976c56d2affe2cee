/*
 * Builds the panel of one delay line and appends the suffix to every parameter id, so two panels
 * address two separate sets of parameters. The free and synced time knobs share one place and only
 * one is visible; construction chooses it from the stored sync parameter. The main editor's sync
 * handler swaps them after that. The mute toggle passes its state to all five knobs. updateDisplay
 * forwards both toggle states and the given readout values to the display.
 */
#include "editor/DelayEditor.h"

namespace
{
// Positions are fractions of the panel; the two toggles share buttonX and differ only in height.
constexpr float syncButtonY = 0.2f;
constexpr float muteButtonY = 0.55f;
constexpr float displayX = 0.6225f;
constexpr float displayY = 0.18f;
constexpr float displayWidth = 0.355f;
constexpr float displayHeight = 0.64f;
} // namespace

DelayEditor::DelayEditor (juce::AudioProcessorValueTreeState* state, const juce::String& suffix)
    : valueTreeState (state)
{
    addAndMakeVisible (display);

    // Both time knobs are made before either is added, so the choice of which one to show is made
    // once.
    timeFreeKnob = std::make_unique<KnobSliderSmall> (valueTreeState, "delay_TimeFree" + suffix);
    timeSyncKnob = std::make_unique<KnobSliderSmall> (valueTreeState, "delay_TimeSync" + suffix);

    // Only one time knob shows at a time: the synced one while the line follows the tempo.
    const auto synced = valueTreeState->getRawParameterValue ("delay_Sync" + suffix)->load() != 0.0f;
    // addChildComponent adds the knob hidden; the setVisible call that follows decides which one
    // shows.
    addChildComponent (*timeFreeKnob);
    timeFreeKnob->setVisible (! synced);
    addChildComponent (*timeSyncKnob);
    timeSyncKnob->setVisible (synced);

    // The knobs from here on are always visible.
    repeatKnob = std::make_unique<KnobSliderSmall> (valueTreeState, "delay_Repeat" + suffix);
    addAndMakeVisible (*repeatKnob);
    panKnob = std::make_unique<KnobSliderSmall> (valueTreeState, "delay_Pan" + suffix);
    addAndMakeVisible (*panKnob);
    mixKnob = std::make_unique<KnobSliderSmall> (valueTreeState, "delay_Mix" + suffix);
    addAndMakeVisible (*mixKnob);

    syncButton = std::make_unique<ToggleButton> (ToggleButton::syncType, valueTreeState, "delay_Sync" + suffix);
    addAndMakeVisible (*syncButton);
    muteButton = std::make_unique<ToggleButton> (ToggleButton::muteType, valueTreeState, "delay_Mute" + suffix);
    addAndMakeVisible (*muteButton);

    // Only the mute handler is set here.
    muteButton->button->onClick = [this] { muteClicked(); };
    // Runs once so the knobs start out matching the stored mute state.
    muteClicked();
}

DelayEditor::~DelayEditor() = default;

void DelayEditor::resized()
{
    // The free time knob leads the row; e.g. the mix knob, i = 3, sits at 0.1185 + 3 × 0.1075 =
    // 0.441.
    KnobSliderSmall* const knobsInRow[] = { timeFreeKnob.get(), repeatKnob.get(), panKnob.get(), mixKnob.get() };

    for (int i = 0; i < (int) std::size (knobsInRow); ++i)
        knobsInRow[i]->setBoundsRelative (knobX + (float) i * knobStep, knobY, knobWidth, knobHeight);

    // The synced time knob takes the free knob's slot, so swapping visibility keeps the layout
    // unchanged.
    timeSyncKnob->setBoundsRelative (knobX, knobY, knobWidth, knobHeight);
    syncButton->setBoundsRelative (buttonX, syncButtonY, buttonWidth, buttonHeight);
    muteButton->setBoundsRelative (buttonX, muteButtonY, buttonWidth, buttonHeight);
    display.setBoundsRelative (displayX, displayY, displayWidth, displayHeight);
}

void DelayEditor::updateDisplay (int timeFreeValue, float repeatBlink, int timeSyncIndex)
{
    // The mute and sync states are read from the toggles at each call, not cached.
    display.update (muteButton->button->getToggleState(),
                    syncButton->button->getToggleState(),
                    timeFreeValue,
                    repeatBlink,
                    timeSyncIndex);
}

void DelayEditor::muteClicked()
{
    const auto muted = muteButton->button->getToggleState();

    // The hidden time knob is muted too, so it matches when it is shown.
    for (auto* knob : { timeFreeKnob.get(), repeatKnob.get(), panKnob.get(), mixKnob.get(), timeSyncKnob.get() })
        knob->setMuted (muted);
}
