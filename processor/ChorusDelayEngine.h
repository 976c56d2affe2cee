#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

/** The effect proper: a stereo chorus and two delay lines in series or in parallel. */
class ChorusDelayEngine
{
public:
    explicit ChorusDelayEngine (juce::AudioProcessorValueTreeState* state);

    void prepare (const juce::dsp::ProcessSpec& processSpec);
    void process (juce::AudioBuffer<float>& buffer);

    juce::AudioProcessorValueTreeState* valueTreeState = nullptr;
    float bpm = 120.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChorusDelayEngine)
};
