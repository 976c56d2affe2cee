#include "processor/ChorusDelayEngine.h"

ChorusDelayEngine::ChorusDelayEngine (juce::AudioProcessorValueTreeState* state)
    : valueTreeState (state)
{
}

void ChorusDelayEngine::prepare (const juce::dsp::ProcessSpec&)
{
}

void ChorusDelayEngine::process (juce::AudioBuffer<float>&)
{
}
