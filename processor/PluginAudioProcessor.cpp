#include "processor/PluginAudioProcessor.h"

#include "dsp/SilenceNonFinite.h"
#include "editor/PluginAudioProcessorEditor.h"
#include "presets/AppDataFolders.h"
#include "presets/OutsideXmlReader.h"
#include "presets/PresetManager.h"

#include <cmath>

namespace
{
struct ParameterDefinition
{
    const char* id;
    const char* name;
    bool isBool;
    int minimum;
    int maximum;
    int defaultValue;
};

// Host order: the host numbers the parameters 0 to 33 in this order, and the IDs are
// the keys of the stored state, so neither may ever change.
constexpr ParameterDefinition parameterTable[] = {
    { "gain_Input",      "Gain_Input",      false,   0, 100,  50 },
    { "gain_Output",     "Gain_Output",     false,   0, 100,  50 },
    { "chorus_Rate",     "Chorus_Rate",     false,   0, 100,  50 },
    { "chorus_Depth",    "Chorus_Depth",    false,   0, 100,  50 },
    { "chorus_Tone",     "Chorus_Tone",     false, -50,  50,   0 },
    { "chorus_Mix",      "Chorus_Mix",      false,   0, 100,  50 },
    { "chorus_Sync",     "Chorus_Sync",     true,    0,   1,   0 },
    { "chorus_Mute",     "Chorus_Mute",     true,    0,   1,   0 },
    { "chorus_SerPar",   "Chorus_SerPar",   true,    0,   1,   0 },
    { "chorus_PrePost",  "Chorus_PrePost",  true,    0,   1,   0 },
    { "delay_TimeFree1", "Delay_TimeFree1", false,   0, 100,  50 },
    { "delay_Repeat1",   "Delay_Repeat1",   false,   0, 100,  50 },
    { "delay_Mix1",      "Delay_Mix1",      false,   0, 100,  50 },
    { "delay_Pan1",      "Delay_Pan1",      false, -50,  50,   0 },
    { "delay_TimeSync1", "Delay_TimeSync1", false,   0,  10,   5 },
    { "delay_Sync1",     "Delay_Sync1",     true,    0,   1,   0 },
    { "delay_Mute1",     "Delay_Mute1",     true,    0,   1,   0 },
    { "link_Time",       "Link_Time",       true,    0,   1,   0 },
    { "link_Repeat",     "Link_Repeat",     true,    0,   1,   0 },
    { "link_Pan",        "Link_Pan",        true,    0,   1,   0 },
    { "link_Mix",        "Link_Mix",        true,    0,   1,   0 },
    { "mode_Link",       "Mode_Link",       true,    0,   1,   0 },
    { "mode_Stereo",     "Mode_Stereo",     true,    0,   1,   1 },
    { "mode_Pingpong",   "Mode_Pingpong",   true,    0,   1,   0 },
    { "mode_Tripan",     "Mode_Tripan",     true,    0,   1,   0 },
    { "delay_Filter",    "Delay_Filter",    false,   0, 100, 100 },
    { "delay_TimeFree2", "Delay_TimeFree2", false,   0, 100,  50 },
    { "delay_Repeat2",   "Delay_Repeat2",   false,   0, 100,  50 },
    { "delay_Mix2",      "Delay_Mix2",      false,   0, 100,  50 },
    { "delay_Pan2",      "Delay_Pan2",      false, -50,  50,   0 },
    { "delay_TimeSync2", "Delay_TimeSync2", false,   0,  10,   5 },
    { "delay_Sync2",     "Delay_Sync2",     true,    0,   1,   0 },
    { "delay_Mute2",     "Delay_Mute2",     true,    0,   1,   0 },
    { "power",           "Power",           true,    0,   1,   1 },
};

constexpr int parameterVersionHint = 1;
constexpr float decibelsPerStep = 0.12f;
constexpr float decibelsAtZero = -6.0f;
constexpr float tempoWithoutHostReport = 120.0f;

// The one program stands for the current settings; hosts that list programs show its name.
constexpr const char* programName = "Default";

// The engine processes one or two channels; a wider input would pass through untouched.
constexpr int mostInputChannels = 2;

// PARAMs of parameters that a later version added are kept through a load and a save,
// up to this many.
constexpr int maximumUnknownParameters = 256;

const juce::String gainInputId { "gain_Input" };
const juce::String gainOutputId { "gain_Output" };
const juce::String powerId { "power" };

// The state's type, named once: the host may swap the state tree on its own thread, so
// it is never read back from there.
const juce::Identifier stateType { "parametros" };
const juce::Identifier pathProperty { "path" };
const juce::Identifier paramType { "PARAM" };
const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };
} // namespace

PluginAudioProcessor::PluginAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      quendal::MenuAudioProcessor ("Brisalto", "vorq", &valueTreeState),
      valueTreeState (*this, nullptr, stateType, createParameterLayout())
{
    // The state's timer, started before its parameters were added, may run from here on.
    stateConstructionHold.release();

    createPresetManager();
    presetManager->copyStateToBothSlots();
    presetManager->infoTextPosition = { 370, 63 };
    presetManager->powerParameterId = powerId;
    presetManager->selectDefaultPreset();

    valueTreeState.addParameterListener (gainInputId, this);
    engine = std::make_unique<ChorusDelayEngine> (&valueTreeState);
    valueTreeState.addParameterListener (gainOutputId, this);

    inputGainDecibels.store (decibelsOfParameter (gainInputId));
    outputGainDecibels.store (decibelsOfParameter (gainOutputId));
}

PluginAudioProcessor::~PluginAudioProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout PluginAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& parameter : parameterTable)
    {
        const juce::ParameterID id { parameter.id, parameterVersionHint };

        if (parameter.isBool)
            layout.add (std::make_unique<juce::AudioParameterBool> (id, parameter.name, parameter.defaultValue != 0));
        else
            layout.add (std::make_unique<juce::AudioParameterInt> (id, parameter.name, parameter.minimum, parameter.maximum, parameter.defaultValue));
    }

    return layout;
}

const juce::String PluginAudioProcessor::getName() const
{
    return "VORQ";
}

void PluginAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    currentSampleRate = sampleRate;
    lastBlockSize = (double) samplesPerBlock;

    const juce::dsp::ProcessSpec processSpec { sampleRate,
                                        (juce::uint32) samplesPerBlock,
                                        (juce::uint32) getTotalNumInputChannels() };

    inputGain.reset();
    inputGain.prepare (processSpec);
    inputGain.setGainDecibels (inputGainDecibels.load());

    engine->prepare (processSpec);

    outputGain.reset();
    outputGain.prepare (processSpec);
    outputGain.setGainDecibels (outputGainDecibels.load());
}

void PluginAudioProcessor::releaseResources()
{
}

void PluginAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if ((double) buffer.getNumSamples() != lastBlockSize)
    {
        lastBlockSize = (double) buffer.getNumSamples();
        prepareToPlay (currentSampleRate, buffer.getNumSamples());
    }

    juce::ScopedNoDenormals noDenormals;

    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    if (valueTreeState.getRawParameterValue (powerId)->load() != 0.0f)
        processWithPowerOn (buffer);

    // The output gain can carry finite samples near the largest float past it, and with the
    // power off the input leaves as it came: what is no finite number is heard as silence
    // here, as inside the engine, so that no NaN or infinity ever reaches the host.
    silenceNonFinite (buffer, buffer.getNumSamples());
}

void PluginAudioProcessor::processWithPowerOn (juce::AudioBuffer<float>& buffer)
{
    if (auto* hostPlayHead = getPlayHead())
    {
        const auto position = hostPlayHead->getPosition();
        bpm = (float) (position.hasValue() ? position->getBpm().orFallback (tempoWithoutHostReport)
                                           : tempoWithoutHostReport);
    }

    engine->bpm = bpm;

    inputGain.setGainDecibels (inputGainDecibels.load());
    outputGain.setGainDecibels (outputGainDecibels.load());

    applyGain (inputGain, buffer);
    engine->process (buffer);
    applyGain (outputGain, buffer);
}

double PluginAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool PluginAudioProcessor::acceptsMidi() const { return false; }
bool PluginAudioProcessor::producesMidi() const { return false; }
bool PluginAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* PluginAudioProcessor::createEditor()
{
    return new PluginAudioProcessorEditor (*this, &valueTreeState);
}

bool PluginAudioProcessor::hasEditor() const { return true; }
int PluginAudioProcessor::getNumPrograms() { return 1; }
int PluginAudioProcessor::getCurrentProgram() { return 0; }
void PluginAudioProcessor::setCurrentProgram (int) {}
const juce::String PluginAudioProcessor::getProgramName (int) { return programName; }
void PluginAudioProcessor::changeProgramName (int, const juce::String&) {}

void PluginAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // A save names the state in place on the message thread while a host may copy it on
    // its own.
    const juce::ScopedLock lock (stateReplacementLock);
    writeStateBlob (valueTreeState.copyState(), destData);
}

void PluginAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    restoreState (data, sizeInBytes, {});
}

bool PluginAudioProcessor::restoreStateFromPreset (const void* data, int sizeInBytes, const juce::String& presetPath)
{
    return restoreState (data, sizeInBytes, presetPath);
}

bool PluginAudioProcessor::restoreState (const void* data, int sizeInBytes, const juce::String& presetPath)
{
    restoringState.exchange (true);
    pendingRestores->fetch_add (1);
    restoreGeneration.fetch_add (1);
    auto replaced = false;

    if (const auto stored = OutsideXmlReader::readStateBlob (data, sizeInBytes);
        stored.has_value() && stored->type.equalsIgnoreCase (stateType.toString()))
    {
        auto restored = stateOwnedByThePlugin (*stored);

        if (presetPath.isNotEmpty())
            restored.setProperty (pathProperty, presetPath, nullptr);

        keepParametersMissingFrom (restored);

        // The host may replace the state on its own thread while a preset loads on the
        // message thread: each replacement and the path that the menu bar is told of
        // happen together, so the last one in place is the one that the bar shows.
        const juce::ScopedLock lock (stateReplacementLock);
        valueTreeState.replaceState (restored);
        putParametersOnTheirRestoredValues();
        presetManager->publishRestoredPath (restored[pathProperty].toString());
        presetManager->stateRestored.exchange (true);
        replaced = true;
    }

    restoringState.exchange (false);

    // Off the message thread the controls receive the replaced values from messages
    // that replaceState has queued; the queue delivers this one after them. Without a
    // message loop to take it there are no controls to wait for.
    if (juce::MessageManager::existsAndIsCurrentThread()
        || ! juce::MessageManager::callAsync ([pending = pendingRestores] { pending->fetch_sub (1); }))
        pendingRestores->fetch_sub (1);

    return replaced;
}

bool PluginAudioProcessor::isRestorePending() const
{
    return pendingRestores->load() > 0;
}

juce::uint32 PluginAudioProcessor::getRestoreGeneration() const
{
    return restoreGeneration.load();
}

juce::ValueTree PluginAudioProcessor::stateOwnedByThePlugin (const OutsideXmlReader::StoredState& stored) const
{
    // A stored state comes from outside: only the root's "path" and the first PARAM of
    // each ID are taken, so nothing else foreign travels on into later saves, and a
    // value that is no finite number never reaches a parameter (that PARAM counts as
    // missing). The PARAM of a parameter this version does not know stays, so that a
    // session saved by a later version keeps it through a load and a save here.
    // Accepted values keep their text, so a restored blob saves unchanged.
    juce::ValueTree restored (stateType);

    if (stored.path.has_value())
        restored.setProperty (pathProperty, *stored.path, nullptr);

    int unknownParameters = 0;

    for (const auto& param : stored.parameters)
    {
        if (param.id.isEmpty() || restored.getChildWithProperty (idProperty, param.id).isValid())
            continue;

        if (param.value.has_value() && ! std::isfinite ((float) param.value->getDoubleValue()))
            continue;

        if (valueTreeState.getParameter (param.id) == nullptr && ++unknownParameters > maximumUnknownParameters)
            continue;

        juce::ValueTree child (paramType, { { idProperty, param.id } });

        if (param.value.has_value())
            child.setProperty (valueProperty, *param.value, nullptr);

        restored.appendChild (child, nullptr);
    }

    return restored;
}

void PluginAudioProcessor::keepParametersMissingFrom (juce::ValueTree& restored)
{
    // A stored state without a parameter's entry (an older or hand-made preset) leaves
    // that parameter where it is, rather than letting the replaced tree reset it.
    for (auto* parameter : getParameters())
    {
        const auto& id = dynamic_cast<juce::AudioProcessorParameterWithID&> (*parameter).paramID;

        if (! restored.getChildWithProperty (idProperty, id).isValid())
            restored.appendChild (juce::ValueTree (paramType, { { idProperty, id },
                                                                { valueProperty, valueTreeState.getRawParameterValue (id)->load() } }),
                                  nullptr);
    }
}

void PluginAudioProcessor::putParametersOnTheirRestoredValues()
{
    // An on/off parameter keeps whatever normalised value a host last set (0.31 for off,
    // say), and replaceState leaves a parameter alone whose value already means the
    // restored one. Each is put on the normalised value of its restored value, so that a
    // host reads back the same value for the same state; a parameter already there is
    // left alone, and nothing of the state tree changes.
    for (auto* parameter : getParameters())
    {
        auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*parameter);
        const auto restored = ranged.convertTo0to1 (valueTreeState.getRawParameterValue (ranged.paramID)->load());

        if (ranged.getValue() != restored)
            ranged.setValueNotifyingHost (restored);
    }
}

bool PluginAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    return (output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo())
        && layouts.getMainInputChannels() <= mostInputChannels;
}

void PluginAudioProcessor::getStateInformationAsPreset (juce::MemoryBlock& destData, const juce::String& presetPath)
{
    const juce::ScopedLock lock (stateReplacementLock);
    writeStateBlob (valueTreeState.copyState().setProperty (pathProperty, presetPath, nullptr), destData);
}

void PluginAudioProcessor::writeStateBlob (const juce::ValueTree& state, juce::MemoryBlock& destData)
{
    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void PluginAudioProcessor::nameStateAfterPreset (const juce::String& presetPath, juce::uint64 publishedPathCount)
{
    const juce::ScopedLock lock (stateReplacementLock);

    if (presetManager->getPublishedPathCount() != publishedPathCount)
        return;

    valueTreeState.state.setProperty (pathProperty, presetPath, nullptr);
    presetManager->publishRestoredPath (presetPath);
}

juce::AudioProcessorValueTreeState* PluginAudioProcessor::getValueTreeState()
{
    return &valueTreeState;
}

juce::File PluginAudioProcessor::getDataFolder()
{
    // Without a common folder there is no data folder, rather than one at the root of
    // the disk.
    const auto commonData = commonAppDataFolder();

    if (commonData == juce::File())
        return {};

    return commonData.getChildFile ("Quendal").getChildFile ("VORQ");
}

juce::File PluginAudioProcessor::getUserPresetFolder()
{
    // Without a user folder there is no user-preset folder, rather than one below the
    // root of the disk.
    const auto userData = userAppDataFolder();

    if (userData == juce::File())
        return {};

    return userData.getChildFile ("Quendal")
                   .getChildFile ("VORQ")
                   .getChildFile ("Presets")
                   .getChildFile ("User");
}

void PluginAudioProcessor::parameterChanged (const juce::String& parameterID, float)
{
    // Any thread may call this while a block is processed: the gain stages take their
    // new targets at the start of the next block.
    if (parameterID == gainInputId)
        inputGainDecibels.store (decibelsOfParameter (gainInputId));
    else if (parameterID == gainOutputId)
        outputGainDecibels.store (decibelsOfParameter (gainOutputId));
}

float PluginAudioProcessor::decibelsOfParameter (const juce::String& parameterID) const
{
    return valueTreeState.getRawParameterValue (parameterID)->load() * decibelsPerStep + decibelsAtZero;
}

void PluginAudioProcessor::applyGain (juce::dsp::Gain<float>& stage, juce::AudioBuffer<float>& buffer)
{
    juce::dsp::AudioBlock<float> block (buffer);
    stage.process (juce::dsp::ProcessContextReplacing<float> (block));
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PluginAudioProcessor();
}
