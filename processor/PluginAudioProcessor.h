#pragma once

#include "dsp/ChorusDelayEngine.h"
#include "presets/OutsideXmlReader.h"
#include "processor/MenuAudioProcessor.h"
#include "processor/MessageThreadHold.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <memory>

/** The processor that the format wrappers create for every plug-in instance: the 34
    host parameters, the gain stages around the effect engine, the power switch, the
    host tempo and the state blob.
*/
class PluginAudioProcessor : public quendal::MenuAudioProcessor,
                             public juce::AudioProcessorValueTreeState::Listener
{
public:
    PluginAudioProcessor();
    ~PluginAudioProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool restoreStateFromPreset (const void* data, int sizeInBytes, const juce::String& presetPath) override;
    void getStateInformationAsPreset (juce::MemoryBlock& destData, const juce::String& presetPath) override;
    void nameStateAfterPreset (const juce::String& presetPath, juce::uint64 publishedPathCount) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    juce::AudioProcessorValueTreeState* getValueTreeState() override;
    juce::File getDataFolder() override;
    juce::File getUserPresetFolder() override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** True from the start of a state replacement until the editor's controls have
        received every replaced value: a replacement made off the message thread
        reaches them later, through the message queue.
    */
    bool isRestorePending() const;

    /** The number of state replacements begun so far. */
    juce::uint32 getRestoreGeneration() const;

    std::atomic<bool> restoringState { false };

private:
    // Made before the parameters' state and released once it is whole.
    MessageThreadHold stateConstructionHold;

public:
    juce::AudioProcessorValueTreeState valueTreeState;
    juce::dsp::Gain<float> inputGain;
    std::unique_ptr<ChorusDelayEngine> engine;
    juce::dsp::Gain<float> outputGain;
    float bpm = 120.0f;
    double lastBlockSize = 1024.0;
    double currentSampleRate = 44100.0;

private:
    void processWithPowerOn (juce::AudioBuffer<float>& buffer);
    float decibelsOfParameter (const juce::String& parameterID) const;
    void applyGain (juce::dsp::Gain<float>& stage, juce::AudioBuffer<float>& buffer);
    bool restoreState (const void* data, int sizeInBytes, const juce::String& presetPath);
    juce::ValueTree stateOwnedByThePlugin (const OutsideXmlReader::StoredState& stored) const;
    void keepParametersMissingFrom (juce::ValueTree& restored);
    void putParametersOnTheirRestoredValues();
    static void writeStateBlob (const juce::ValueTree& state, juce::MemoryBlock& destData);

    juce::CriticalSection stateReplacementLock;

    // Shared with the message that lowers it after a replacement off the message
    // thread, which may run after this processor is gone.
    const std::shared_ptr<std::atomic<int>> pendingRestores = std::make_shared<std::atomic<int>> (0);
    std::atomic<juce::uint32> restoreGeneration { 0 };
    std::atomic<float> inputGainDecibels { 0.0f };
    std::atomic<float> outputGainDecibels { 0.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginAudioProcessor)
};
