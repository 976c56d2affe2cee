/*
 * Builds the editor window from the background picture, the menu bar and fourteen child controls,
 * placed by childLayout in the order children() returns. The two delay lines are coupled by kind.
 * While a knob is dragged and its kind is linked, its value handler moves the other line's knob by
 * the same change, with lastValues holding each knob's previous value. Drag ends of the time kinds
 * queue an absolute copy, which the timer completes once no drag of that kind is running. A
 * pending restore or a new restore generation drops those copies. A nesting counter lets the three
 * radio mode buttons switch each other off without acting twice.
 */
#include "editor/PluginAudioProcessorEditor.h"

#include "editor/MessageThreadHandover.h"

#include "VorqResources.h"

namespace
{
// The values getDelayMode returns.
enum DelayMode
{
    stereoMode = 1,
    pingpongMode = 2,
    tripanMode = 3
};

// How one kind is linked: the toggle parameter that links it, the range a linked target is clamped
// to, whether the other line moves the opposite way, and whether a drag ends with an absolute
// copy.
struct LinkRule
{
    const char* linkParameterId;
    int minimum;
    int maximum;
    bool mirrored;
    bool isTime;
};

// In kind order. The time kinds are also linked in tri-pan mode, and they end every
// drag with an absolute copy so that both lines hold the same time.
constexpr LinkRule linkRules[] = {
    { "link_Time", 0, 100, false, true },
    { "link_Repeat", 0, 100, false, false },
    { "link_Pan", -50, 50, true, false },
    { "link_Mix", 0, 100, false, false },
    { "link_Time", 0, 100, false, true },
};

// The knob of each kind on a delay panel, in kind order.
constexpr std::unique_ptr<KnobSliderSmall> DelayEditor::*linkedKnobs[] = {
    &DelayEditor::timeFreeKnob,
    &DelayEditor::repeatKnob,
    &DelayEditor::panKnob,
    &DelayEditor::mixKnob,
    &DelayEditor::timeSyncKnob,
};

// The kinds completePendingTimeCopies walks; they are the entries of linkRules with isTime set.
constexpr PluginAudioProcessorEditor::LinkKind timeKinds[] = { PluginAudioProcessorEditor::timeFree,
                                                               PluginAudioProcessorEditor::timeSync };

struct RelativeBounds
{
    float x, y, width, height;
};

// Window size used when the background picture is not valid.
constexpr int nominalWidth = 1163;
constexpr int nominalHeight = 516;

// Big knobs are 1.3 times the base knob, giving 0.078 by 0.26 of the window.
constexpr float bigKnobScale = 1.3f;
constexpr float bigKnobWidth = PluginAudioProcessorEditor::knobWidth * bigKnobScale;
constexpr float bigKnobHeight = PluginAudioProcessorEditor::knobHeight * bigKnobScale;
constexpr float linkButtonX = 0.4325f;
constexpr float linkButtonY = 0.519f;
constexpr float modeLinkButtonY = 0.395f;
constexpr float modeRadioButtonY = 0.409f;

// Left edge of link toggle i; e.g. i = 2 gives 0.4325 + 2 × 0.0595 = 0.5515.
constexpr float linkButtonAt (int i)
{
    return linkButtonX + (float) i * PluginAudioProcessorEditor::linkButtonStep;
}

// Fractions of the whole window, menu bar included, in the order of the children.
constexpr RelativeBounds childLayout[PluginAudioProcessorEditor::childCount] = {
    { 0.01f, 0.415f, bigKnobWidth, bigKnobHeight },
    { 0.912f, 0.5625f, bigKnobWidth, bigKnobHeight },
    { 0.0975f, 0.2f, 0.25f, 0.705f },
    { 0.35f, 0.2f, 0.555f, 0.265f },
    { linkButtonAt (0), linkButtonY, PluginAudioProcessorEditor::linkButtonWidth, PluginAudioProcessorEditor::linkButtonHeight },
    { linkButtonAt (1), linkButtonY, PluginAudioProcessorEditor::linkButtonWidth, PluginAudioProcessorEditor::linkButtonHeight },
    { linkButtonAt (2), linkButtonY, PluginAudioProcessorEditor::linkButtonWidth, PluginAudioProcessorEditor::linkButtonHeight },
    { linkButtonAt (3), linkButtonY, PluginAudioProcessorEditor::linkButtonWidth, PluginAudioProcessorEditor::linkButtonHeight },
    { 0.362f, modeLinkButtonY, PluginAudioProcessorEditor::modeButtonWidth, PluginAudioProcessorEditor::modeButtonHeight },
    { 0.7265f, modeRadioButtonY, PluginAudioProcessorEditor::modeButtonWidth, PluginAudioProcessorEditor::modeButtonHeight },
    { 0.792f, modeRadioButtonY, PluginAudioProcessorEditor::modeButtonWidth, PluginAudioProcessorEditor::modeButtonHeight },
    { 0.8565f, modeRadioButtonY, PluginAudioProcessorEditor::modeButtonWidth, PluginAudioProcessorEditor::modeButtonHeight },
    { 0.912f, 0.274f, bigKnobWidth, bigKnobHeight },
    { 0.35f, 0.64f, 0.555f, 0.265f },
};

// Timer period; 65 ms gives about 15 refreshes a second.
constexpr int displayRefreshMs = 65;

int otherLine (int line)
{
    return line == 1 ? 2 : 1;
}

// Gives 1 for an odd count and 0 for an even one, so the readout flips once per period; e.g. a
// count of 7 gives 1.
float parityOf (const std::atomic<int>& periodCount)
{
    return (periodCount.load (std::memory_order_relaxed) & 1) != 0 ? 1.0f : 0.0f;
}
} // namespace

PluginAudioProcessorEditor::PluginAudioProcessorEditor (PluginAudioProcessor& processorToEdit, juce::AudioProcessorValueTreeState* state)
    : juce::AudioProcessorEditor (processorToEdit),
      audioProcessor (processorToEdit),
      valueTreeState (state)
{
    backgroundImage = juce::ImageCache::getFromMemory (VorqResources::editor_background_jpg,
                                                       VorqResources::editor_background_jpgSize);
    backgroundComponent.setImage (backgroundImage, juce::RectanglePlacement::stretchToFit);

    // Made after the image cache, so that the handover comes before the cache's deletion.
    MessageThreadHandover::getInstance();

    // Children must exist before installHandlers, which reaches into the delay panels' sliders and
    // buttons.
    createChildren();
    installHandlers();

    // Seeds each knob's last value from its slider, so the first change gives a real delta; e.g. a
    // repeat knob at 50 moved to 51 gives 1, not 51.
    for (int line = 1; line <= lineCount; ++line)
        for (int kind = 0; kind < linkKindCount; ++kind)
            lastValues[(size_t) line - 1][(size_t) kind] = (int) linkedSlider (line, (LinkKind) kind).getValue();

    // The container holds the background, the children and the menu bar; the editor itself holds
    // only the container.
    container = std::make_unique<juce::Component>();
    container->addAndMakeVisible (backgroundComponent);

    for (auto* child : children())
        container->addAndMakeVisible (child);

    menuBar = std::make_unique<quendal::MenuComponent> (audioProcessor.presetManager.get());
    container->addAndMakeVisible (*menuBar);
    addAndMakeVisible (*container);

    // A picture that could not be decoded leaves the window at its nominal size.
    editorWidth = backgroundImage.isValid() ? backgroundImage.getWidth() / 2 : nominalWidth;
    // The window is half the picture's size, with the menu bar's height added on top; e.g. a 2000
    // × 800 picture with a 30-pixel bar gives 1000 × 430.
    editorHeight = backgroundImage.isValid() ? backgroundImage.getHeight() / 2 + menuBar->getHeight() : nominalHeight;
    container->setBounds (0, 0, editorWidth, editorHeight);

    setSize (editorWidth, editorHeight);
    setResizable (false, false);
    // The timer starts last, once every child that timerCallback reads exists.
    startTimer (displayRefreshMs);
}

PluginAudioProcessorEditor::~PluginAudioProcessorEditor()
{
    // Stopped here, before the members that the callback reads are destroyed.
    stopTimer();
}

void PluginAudioProcessorEditor::createChildren()
{
    // The order of creation matches children() and childLayout; the delay panels get suffixes 1
    // and 2.
    gainInputKnob = std::make_unique<KnobSliderBig> (valueTreeState, "gain_Input");
    gainOutputKnob = std::make_unique<KnobSliderBig> (valueTreeState, "gain_Output");
    chorusEditor = std::make_unique<ChorusEditor> (valueTreeState);
    delayEditor1 = std::make_unique<DelayEditor> (valueTreeState, "1");
    linkTimeButton = std::make_unique<ToggleButton> (ToggleButton::linkType, valueTreeState, "link_Time");
    linkRepeatButton = std::make_unique<ToggleButton> (ToggleButton::linkType, valueTreeState, "link_Repeat");
    linkPanButton = std::make_unique<ToggleButton> (ToggleButton::linkType, valueTreeState, "link_Pan");
    linkMixButton = std::make_unique<ToggleButton> (ToggleButton::linkType, valueTreeState, "link_Mix");
    modeLinkButton = std::make_unique<ModeButton> (valueTreeState, "mode_Link");
    modeStereoButton = std::make_unique<ModeButton> (valueTreeState, "mode_Stereo");
    modePingpongButton = std::make_unique<ModeButton> (valueTreeState, "mode_Pingpong");
    modeTripanButton = std::make_unique<ModeButton> (valueTreeState, "mode_Tripan");
    delayFilterKnob = std::make_unique<KnobSliderBig> (valueTreeState, "delay_Filter");
    delayEditor2 = std::make_unique<DelayEditor> (valueTreeState, "2");
}

// This order must match childLayout, which resized indexes in parallel.
std::array<juce::Component*, PluginAudioProcessorEditor::childCount> PluginAudioProcessorEditor::children() const
{
    return { gainInputKnob.get(), gainOutputKnob.get(), chorusEditor.get(), delayEditor1.get(),
             linkTimeButton.get(), linkRepeatButton.get(), linkPanButton.get(), linkMixButton.get(),
             modeLinkButton.get(), modeStereoButton.get(), modePingpongButton.get(), modeTripanButton.get(),
             delayFilterKnob.get(), delayEditor2.get() };
}

void PluginAudioProcessorEditor::installHandlers()
{
    // Each kind gets value and drag handlers on both lines' knobs.
    installKnobHandlers (timeFree, &PluginAudioProcessorEditor::linkTimeFreeChanged);
    installKnobHandlers (repeat, &PluginAudioProcessorEditor::linkRepeatChanged);
    installKnobHandlers (pan, &PluginAudioProcessorEditor::linkPanChanged);
    installKnobHandlers (mix, &PluginAudioProcessorEditor::linkMixChanged);
    installKnobHandlers (timeSync, &PluginAudioProcessorEditor::linkTimeSyncChanged);

    modeLinkButton->button->onClick = [this] { linkAllDelayControls(); };
    modeStereoButton->button->onClick = [this] { modeStereoClicked(); };
    modePingpongButton->button->onClick = [this] { modePingpongClicked(); };
    modeTripanButton->button->onClick = [this] { modeTripanClicked(); };

    // The delay panels set no sync handler of their own; this one swaps their time knobs and
    // carries sync across when times are linked.
    delayEditor1->syncButton->button->onClick = [this] { syncToggleClicked (1); };
    delayEditor2->syncButton->button->onClick = [this] { syncToggleClicked (2); };
}

void PluginAudioProcessorEditor::installKnobHandlers (LinkKind kind, void (PluginAudioProcessorEditor::*valueHandler) (int))
{
    for (int line = 1; line <= lineCount; ++line)
    {
        auto& slider = linkedSlider (line, kind);
        // The captured line tells the shared handler which line moved.
        slider.onValueChange = [this, valueHandler, line] { (this->*valueHandler) (line); };
        slider.onDragStart = [this, kind, line] { linkDragStarted (kind, line); };
        slider.onDragEnd = [this, kind, line] { linkDragEnded (kind, line); };
    }
}

void PluginAudioProcessorEditor::resized()
{
    // Clamped so that a container shorter than the menu bar does not give the background a
    // negative height.
    const auto menuHeight = juce::jmin (menuBar->getHeight(), container->getHeight());
    backgroundComponent.setBounds (0, menuHeight, container->getWidth(), container->getHeight() - menuHeight);

    const auto layoutChildren = children();

    // Child i is placed with entry i of childLayout.
    for (size_t i = 0; i < layoutChildren.size(); ++i)
    {
        const auto& bounds = childLayout[i];
        layoutChildren[i]->setBoundsRelative (bounds.x, bounds.y, bounds.width, bounds.height);
    }
}

void PluginAudioProcessorEditor::timerCallback()
{
    // The first LFO's phase and the period counters are read with relaxed loads and no lock.
    const auto& engine = *audioProcessor.engine;

    chorusEditor->display.update (chorusEditor->muteButton->button->getToggleState(),
                                  engine.lfos[0].phase.load (std::memory_order_relaxed));

    // Copies are completed in the same tick, before the readouts are fed.
    completePendingTimeCopies();

    delayEditor1->updateDisplay (readInt ("delay_TimeFree1"), parityOf (engine.periodCount1), readInt ("delay_TimeSync1"));
    delayEditor2->updateDisplay (readInt ("delay_TimeFree2"), parityOf (engine.periodCount2), readInt ("delay_TimeSync2"));
}

int PluginAudioProcessorEditor::getDelayMode() const
{
    // Stereo is tested before ping-pong, so stereo wins when both are on, and the mode is tri-pan
    // when neither is.
    if (isOn ("mode_Stereo"))
        return stereoMode;

    if (isOn ("mode_Pingpong"))
        return pingpongMode;

    return tripanMode;
}

void PluginAudioProcessorEditor::linkAllDelayControls()
{
    // Does nothing while a restore is pending, so restored values stay as saved.
    if (audioProcessor.isRestorePending())
        return;

    ToggleButton* const linkToggles[] = { linkTimeButton.get(), linkRepeatButton.get(), linkMixButton.get(), linkPanButton.get() };
    const auto linkAll = modeLinkButton->button->getToggleState();

    if (linkAll)
    {
        for (auto kind : { timeFree, repeat, mix, pan, timeSync })
        {
            const auto value = linkedSlider (1, kind).getValue();
            linkedSlider (2, kind).setValue (linkRules[kind].mirrored ? -value : value, juce::sendNotificationAsync);
        }

        delayEditor2->syncButton->button->setToggleState (delayEditor1->syncButton->button->getToggleState(), juce::sendNotification);
    }

    // Each link toggle follows the mode button, on or off.
    for (auto* toggle : linkToggles)
        toggle->button->setToggleState (linkAll, juce::sendNotification);
}

// Each value handler passes its own kind to relativeLink.
void PluginAudioProcessorEditor::linkTimeFreeChanged (int line) { relativeLink (timeFree, line); }
void PluginAudioProcessorEditor::linkRepeatChanged (int line)   { relativeLink (repeat, line); }
void PluginAudioProcessorEditor::linkPanChanged (int line)      { relativeLink (pan, line); }
void PluginAudioProcessorEditor::linkMixChanged (int line)      { relativeLink (mix, line); }
void PluginAudioProcessorEditor::linkTimeSyncChanged (int line) { relativeLink (timeSync, line); }

void PluginAudioProcessorEditor::linkDragStarted (LinkKind kind, int line)
{
    // Marks the dragged line, so relativeLink passes changes on only from that line and not from
    // the echo on the other line.
    dragLine[(size_t) kind] = line;
}

void PluginAudioProcessorEditor::linkDragEnded (LinkKind kind, int line)
{
    // Stale copies are cleared first, so the copy queued below belongs to the current restore
    // generation.
    dropCopiesMadeBeforeARestore();

    // Only the time kinds queue an absolute copy; the other kinds keep their relative offset.
    if (linkRules[kind].isTime)
        pendingCopy[(size_t) kind] = line;

    dragLine[(size_t) kind] = 0;
}

void PluginAudioProcessorEditor::modeStereoClicked()
{
    // Each radio handler switches off the other two buttons; only tri-pan also copies the times.
    radioStep (*modePingpongButton, *modeTripanButton, false);
}

void PluginAudioProcessorEditor::modePingpongClicked()
{
    radioStep (*modeStereoButton, *modeTripanButton, false);
}

void PluginAudioProcessorEditor::modeTripanClicked()
{
    radioStep (*modeStereoButton, *modePingpongButton, true);
}

void PluginAudioProcessorEditor::syncToggleClicked (int line)
{
    auto& panel = delayEditor (line);
    const auto synced = panel.syncButton->button->getToggleState();

    // Shows the time knob that matches the line's sync state.
    if (synced)
    {
        panel.timeFreeKnob->setVisible (false);
        panel.timeSyncKnob->setVisible (true);
    }
    else
    {
        panel.timeSyncKnob->setVisible (false);
        panel.timeFreeKnob->setVisible (true);
    }

    // A restored state keeps the sync of each line as it was saved.
    if (audioProcessor.isRestorePending())
        return;

    if (timesLinked())
        delayEditor (otherLine (line)).syncButton->button->setToggleState (synced, juce::sendNotification);
}

void PluginAudioProcessorEditor::relativeLink (LinkKind kind, int line)
{
    const auto value = linkedSlider (line, kind).getValue();
    auto& last = lastValues[(size_t) line - 1][(size_t) kind];

    // Only the knob being dragged passes its change on; any other change only updates last.
    if (dragLine[(size_t) kind] == line && isLinked (kind))
    {
        const auto& rule = linkRules[kind];
        // The delta is truncated to an int. E.g. last 40 and value 47 give 7, so the other line
        // moves from 30 to 37. For pan it moves by -7, within -50 to 50.
        const auto delta = (int) (value - (double) last);
        const auto other = otherLine (line);
        auto& otherLast = lastValues[(size_t) other - 1][(size_t) kind];
        const auto target = juce::jlimit (rule.minimum, rule.maximum, otherLast + (rule.mirrored ? -delta : delta));
        linkedSlider (other, kind).setValue (target, juce::sendNotificationAsync);

        // The other line's notification may come after further moves of this knob;
        // each of them starts from the value just set.
        otherLast = target;
    }

    // Stored after the link, so the next change is measured from this value.
    last = (int) value;
}

void PluginAudioProcessorEditor::radioStep (ModeButton& first, ModeButton& second, bool selectsTripan)
{
    // The counter is 1 only in the outermost call.
    ++modeChangeDepth;

    // Switching the others off runs their handlers nested in this one; only the
    // outermost handler acts.
    if (modeChangeDepth == 1)
    {
        for (auto* other : { &first, &second })
        {
            // Each other button is switched off and made clickable again.
            other->switchOff();
            other->button->setEnabled (true);
        }

        // Times are copied only when tri-pan is chosen with no restore pending, because tri-pan
        // links the times.
        if (selectsTripan && ! audioProcessor.isRestorePending())
            copyLineOneTimesForTripan();
    }

    --modeChangeDepth;
}

void PluginAudioProcessorEditor::copyLineOneTimesForTripan()
{
    delayEditor2->syncButton->button->setToggleState (delayEditor1->syncButton->button->getToggleState(), juce::sendNotification);
    linkedSlider (2, timeFree).setValue (linkedSlider (1, timeFree).getValue(), juce::sendNotificationAsync);
    linkedSlider (2, timeSync).setValue (linkedSlider (1, timeSync).getValue(), juce::sendNotificationAsync);
}

void PluginAudioProcessorEditor::completePendingTimeCopies()
{
    dropCopiesMadeBeforeARestore();

    // Pending copies are kept while the times are unlinked.
    if (! timesLinked())
        return;

    for (auto kind : timeKinds)
    {
        auto& pending = pendingCopy[(size_t) kind];

        // Waits while either line drags that kind. The synchronous notification reaches the other
        // line's handler with dragLine at 0, so that handler only records the copied value.
        if (pending > 0 && dragLine[(size_t) kind] == 0)
        {
            linkedSlider (otherLine (pending), kind).setValue (linkedSlider (pending, kind).getValue(), juce::sendNotification);
            pending = 0;
        }
    }
}

void PluginAudioProcessorEditor::dropCopiesMadeBeforeARestore()
{
    // A replaced state holds both lines' times as they were saved, and a copy made
    // from before it, or made while its values are still arriving, would overwrite one.
    const auto generation = audioProcessor.getRestoreGeneration();

    // A new generation since the last check, or a restore still in progress, clears every pending
    // copy.
    if (generation != copiesRestoreGeneration || audioProcessor.isRestorePending())
        pendingCopy = {};

    // The next check compares against this generation.
    copiesRestoreGeneration = generation;
}

DelayEditor& PluginAudioProcessorEditor::delayEditor (int line) const
{
    return line == 1 ? *delayEditor1 : *delayEditor2;
}

juce::Slider& PluginAudioProcessorEditor::linkedSlider (int line, LinkKind kind) const
{
    // The member pointer is indexed by kind, so kind must be below linkKindCount.
    return *(delayEditor (line).*linkedKnobs[kind])->slider;
}

bool PluginAudioProcessorEditor::isOn (const char* parameterId) const
{
    // Any nonzero stored value counts as on.
    return valueTreeState->getRawParameterValue (parameterId)->load() != 0.0f;
}

int PluginAudioProcessorEditor::readInt (const char* parameterId) const
{
    // The stored float is truncated toward zero.
    return (int) valueTreeState->getRawParameterValue (parameterId)->load();
}

bool PluginAudioProcessorEditor::timesLinked() const
{
    // timeFree and timeSync share link_Time and isTime, so checking one answers for both.
    return isLinked (timeFree);
}

bool PluginAudioProcessorEditor::isLinked (LinkKind kind) const
{
    const auto& rule = linkRules[kind];
    // The time kinds count as linked in tri-pan even with their toggle off.
    return isOn (rule.linkParameterId) || (rule.isTime && getDelayMode() == tripanMode);
}
