/*
 * Builds the chorus panel's faders, toggles and switches, binds each to its chorus parameter by
 * id, and places them as fractions of the panel's size. The sync toggle disables the rate fader
 * while it is on, and the mute toggle passes its state to the four faders. Both handlers also run
 * once at the end of construction, so the faders start out matching the stored toggle states.
 */
#include "editor/ChorusEditor.h"

namespace
{
// Layout constants are fractions of the panel's width and height, as setBoundsRelative expects.
constexpr float displayX = 0.035f;
constexpr float displayY = 0.02f;
constexpr float displayWidth = 0.93f;
constexpr float displayHeight = 0.26f;
constexpr float toggleY = 0.86f;
constexpr float syncButtonX = 0.052f;
constexpr float muteButtonX = 0.2f;
constexpr float switchX = 0.76f;
constexpr float serParSwitchY = 0.828f;
constexpr float prePostSwitchY = 0.89698f;
} // namespace

ChorusEditor::ChorusEditor (juce::AudioProcessorValueTreeState* state)
    : valueTreeState (state)
{
    // The display is a plain member, so only the controls created below need make_unique.
    addAndMakeVisible (display);

    rateFader = std::make_unique<VerticalSlider> (valueTreeState, "chorus_Rate");
    addAndMakeVisible (*rateFader);
    depthFader = std::make_unique<VerticalSlider> (valueTreeState, "chorus_Depth");
    addAndMakeVisible (*depthFader);
    toneFader = std::make_unique<VerticalSlider> (valueTreeState, "chorus_Tone");
    addAndMakeVisible (*toneFader);
    mixFader = std::make_unique<VerticalSlider> (valueTreeState, "chorus_Mix");
    addAndMakeVisible (*mixFader);
    syncButton = std::make_unique<ToggleButton> (ToggleButton::syncType, valueTreeState, "chorus_Sync");
    addAndMakeVisible (*syncButton);
    muteButton = std::make_unique<ToggleButton> (ToggleButton::muteType, valueTreeState, "chorus_Mute");
    addAndMakeVisible (*muteButton);
    serParSwitch = std::make_unique<ToggleSlider> (valueTreeState, "chorus_SerPar");
    addAndMakeVisible (*serParSwitch);
    prePostSwitch = std::make_unique<ToggleSlider> (valueTreeState, "chorus_PrePost");
    addAndMakeVisible (*prePostSwitch);

    // The handlers are set before the calls below, which apply the current toggle states once.
    syncButton->button->onClick = [this] { syncClicked(); };
    muteButton->button->onClick = [this] { muteClicked(); };

    syncClicked();
    muteClicked();
}

ChorusEditor::~ChorusEditor() = default;

void ChorusEditor::resized()
{
    display.setBoundsRelative (displayX, displayY, displayWidth, displayHeight);

    VerticalSlider* const faders[] = { rateFader.get(), depthFader.get(), toneFader.get(), mixFader.get() };

    // Faders step right by faderStep from faderX; e.g. the mix fader, i = 3, sits at -0.04 + 3 ×
    // 0.26 = 0.74.
    for (int i = 0; i < (int) std::size (faders); ++i)
        faders[i]->setBoundsRelative (faderX + (float) i * faderStep, faderY, faderWidth, faderHeight);

    // Both toggles share one row, and both routing switches share one column.
    syncButton->setBoundsRelative (syncButtonX, toggleY, buttonWidth, buttonHeight);
    muteButton->setBoundsRelative (muteButtonX, toggleY, buttonWidth, buttonHeight);
    serParSwitch->setBoundsRelative (switchX, serParSwitchY, buttonWidth, buttonHeight);
    prePostSwitch->setBoundsRelative (switchX, prePostSwitchY, buttonWidth, buttonHeight);
}

void ChorusEditor::syncClicked()
{
    // The rate fader stays usable only while sync is off.
    rateFader->setEnabled (! syncButton->button->getToggleState());
}

void ChorusEditor::muteClicked()
{
    const auto muted = muteButton->button->getToggleState();

    // Only the four faders are muted; the toggles and switches stay active.
    for (auto* fader : { rateFader.get(), depthFader.get(), toneFader.get(), mixFader.get() })
        fader->setMuted (muted);
}
