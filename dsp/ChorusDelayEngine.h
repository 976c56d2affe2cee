#pragma once

#include "dsp/CircularBuffer.h"
#include "dsp/TptFilterLanes.h"
#include "dsp/WavetableLfo.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cmath>

/** The effect proper: a stereo chorus and two tempo-syncable delay lines in the Stereo,
    Pingpong or Tripan mode, run in series (chorus before or after the delays) or in
    parallel. It reads its parameters once per block from the processor's state.
*/
class ChorusDelayEngine
{
public:
    using LinearRamp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;
    using Filter = juce::dsp::StateVariableTPTFilter<float>;

    explicit ChorusDelayEngine (juce::AudioProcessorValueTreeState* state);

    void prepare (const juce::dsp::ProcessSpec& processSpec);
    void process (juce::AudioBuffer<float>& buffer);

    void updateParameters();
    float getChorusRate() const;
    float getFeedback1() const;
    float getFeedback2() const;
    float getStereoFeedback (int repeat) const;
    float getSyncedDelayTime (int noteIndex) const;

    void processChorus (const float* inL, const float* inR, float* outL, float* outR, bool inPlace);
    void processChorusVoice (const float* input, float* output, int channel, int centre);
    void processDelays (const float* inL, const float* inR, float* outL, float* outR, bool inPlace);

    /** The chorus filters' channels: high-pass left and right, low-pass left and right. */
    TptFilterLanes chorusFilterLanes;

    /** The delay filters' channels: A left and right, B left and right. */
    TptFilterLanes delayFilterLanes;

    std::array<CircularBuffer, 2> chorusLines;
    double sampleRate = 44100.0;
    int maximumBlockSize = 512;
    int chorusLineLength = 0;
    std::array<WavetableLfo, 2> lfos;
    LinearRamp chorusDry, chorusWet;
    LinearRamp delayDry1, delayDry2;
    LinearRamp delayWet1, delayWet2;
    LinearRamp feedback1, feedback2;
    Filter chorusHighPass, chorusLowPass;
    Filter delayFilterA, delayFilterB;
    float centreLeft = 27.0f, centreRight = 33.0f;
    float sweepStartLeft = 0.0f, sweepStartRight = 0.0f;
    float chorusDepth = 0.0f;
    float delayTimeMs1 = 1000.0f, delayTimeMs2 = 1000.0f;
    bool chorusMuted = false;
    int activeLines = -1;
    float pan1 = -1.0f, pan2 = 1.0f;
    int delayMode = 0;
    int chorusTone = 0;
    double delayCutoff = 632.46;
    const double filterResonance = 1.0 / std::sqrt (2.0);
    const float chorusWidth = 0.34482756f;
    int chorusBufferLength = 512;
    juce::AudioBuffer<float> chorusVoiceBuffer;
    juce::AudioBuffer<float> chorusOutputBuffer;
    int delayLineLength = 512;
    int delayWriteIndex = 0;
    juce::AudioBuffer<float> delayLine1, delayLine2;
    juce::AudioBuffer<float> pingPongLine;
    juce::AudioBuffer<float> triPanLine;

    /** The period counters flip bit 0 each time a delay period of their line elapses; the
        editor reads them on the message thread, hence relaxed atomics.
    */
    int sampleCount1 = 0;
    std::atomic<int> periodCount1 { 0 };
    int sampleCount2 = 0;
    std::atomic<int> periodCount2 { 0 };

    int parallelRoute = 0;
    float delaySamples1 = 0.0f, delaySamples2 = 0.0f;
    juce::AudioBuffer<float> delayOutputBuffer;
    juce::AudioProcessorValueTreeState* valueTreeState = nullptr;
    float bpm = 120.0f;
    const float inputWeightLeft = 0.99f;
    const float inputWeightRight = 0.01f;
    const float inputWeightCentre = 0.01f;
    const float writeGain = 0.9f;

private:
    void processInParallel (juce::AudioBuffer<float>& buffer, float* left, float* right);
    void processInSeries (juce::AudioBuffer<float>& buffer, float* left, float* right);

    float readRawValue (const char* parameterID) const;
    int readInt (const char* parameterID) const;
    bool isOn (const char* parameterID) const;

    float getFeedback (const char* repeatID) const;
    float getDelayTime (const char* syncID, const char* noteID, const char* freeTimeID) const;
    float toDelaySamples (float timeMs) const;
    float limitBelowNyquist (float cutoff) const;
    void setChorusMixTargets (bool muted);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChorusDelayEngine)
};
