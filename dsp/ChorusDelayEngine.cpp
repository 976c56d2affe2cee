#include "dsp/ChorusDelayEngine.h"

#include "dsp/SilenceNonFinite.h"

#include <algorithm>
#include <type_traits>

namespace
{
using Floats = TptFilterLanes::Floats;

constexpr int triangleWaveform = 2;
constexpr int filterChannels = 2;

constexpr float chorusBufferSeconds = 2.0f;
constexpr float delayLineSeconds = 5.0f;

constexpr float voiceInputWeight = 0.99f;
constexpr int voiceChunkLength = 64;
constexpr float voiceFeedback = 0.3f;
constexpr float chorusOutputGain = 0.65f;
constexpr float chorusSideWidth = 1.9f;
constexpr float delayOutputGain = 0.55f;

constexpr float chorusTrim = 2.2f;
constexpr float delayTrim = 1.8f;
constexpr float bothTrim = 2.0f;

// Output trim of each parallel route: 1 dry (none), 2 chorus, 3 delays, 4 both.
constexpr float parallelTrims[] = { 1.0f, chorusTrim, delayTrim, bothTrim };

// Cutoffs stay below the Nyquist frequency, so that the filters stay stable at any rate.
constexpr float highestCutoffRatio = 0.49f;

enum DelayMode
{
    stereoMode = 1,
    pingpongMode = 2,
    tripanMode = 3
};

/** One piece of a feedback curve: for repeats up to lastRepeat,
    (float) (repeat - offset) * slope + base.
*/
struct FeedbackPiece
{
    int lastRepeat;
    int offset;
    float slope;
    float base;
};

constexpr FeedbackPiece stereoFeedbackCurve[] = {
    { 5,   0,  0.02f,  0.0f },
    { 15,  5,  0.015f, 0.1f },
    { 80,  15, 0.01f,  0.25f },
    { 100, 80, 0.005f, 0.9f },
};

constexpr FeedbackPiece pingpongFeedbackCurve[] = {
    { 60,  0,  0.01f,  0.2f },
    { 100, 60, 0.004f, 0.8f },
};

constexpr FeedbackPiece tripanFeedbackCurve[] = {
    { 20,  0,  0.01f,  0.4f },
    { 100, 20, 0.004f, 0.6f },
};

template <std::size_t numPieces>
float evaluateCurve (const FeedbackPiece (&curve)[numPieces], int repeat)
{
    std::size_t p = 0;

    while (p + 1 < numPieces && repeat > curve[p].lastRepeat)
        ++p;

    return (float) (repeat - curve[p].offset) * curve[p].slope + curve[p].base;
}

// Milliseconds times beats per minute of each synced note value, index 0 to 10.
constexpr float syncedDelayFactors[] = {
    15000.0f,  // sixteenth
    20000.0f,  // eighth triplet
    30000.0f,  // eighth
    45000.0f,  // dotted eighth
    40000.0f,  // quarter triplet
    60000.0f,  // quarter
    90000.0f,  // dotted quarter
    80000.0f,  // half triplet
    120000.0f, // half
    180000.0f, // dotted half
    240000.0f, // whole
};

constexpr unsigned lastNoteIndex = 10;

/** floor (seconds * sampleRate) + 1, computed as the engine sizes its buffers. */
int samplesPlusOne (float seconds, double sampleRate)
{
    return juce::jmax (1, 1 - (int) (-seconds * (float) sampleRate));
}

/** Silences the NaNs and infinities among count samples of a ring of length samples,
    from start on and wrapping round once.
*/
void silenceNonFiniteInRing (float* ring, int length, int start, int count)
{
    const auto beforeWrap = juce::jmin (count, length - start);
    silenceNonFinite (ring + start, beforeWrap);
    silenceNonFinite (ring, juce::jmin (count - beforeWrap, start));
}

void resizeAndClear (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
{
    buffer.setSize (numChannels, numSamples);
    buffer.clear();
}

/** The read position `delay` samples behind the write index w, for 0 <= delay <= length.
    (w - delay) + length then lies in [0, 2 * length), where one subtraction gives exactly
    the remainder of fmodf: x - length is exact for length <= x < 2 * length.
*/
float readPosition (int writeIndex, float delay, float length)
{
    const auto position = ((float) writeIndex - delay) + length;
    return position >= length ? position - length : position;
}

/** A linearly interpolated read of one delay buffer channel at a read position. Read
    positions are never negative, so truncation gives their floor.
*/
struct DelayTap
{
    DelayTap (float position, int length)
        : index ((int) position),
          next (index + 1 == length ? 0 : index + 1),
          fraction (position - (float) index)
    {
    }

    float read (const float* channel) const
    {
        return (channel[next] - channel[index]) * fraction + channel[index];
    }

    int index, next;
    float fraction;
};

/** Counts one sample of a delay line; each elapsed period moves the period counter on. */
void countPeriod (int& sampleCount, int& periodCount, float delaySamples)
{
    // A delay shorter than one sample still counts one period per sample.
    const auto period = juce::jmax (1, (int) delaySamples);

    if (++sampleCount >= period)
    {
        sampleCount -= period;
        ++periodCount;
    }
}

/** value in all four lanes. */
Floats splat (float value)
{
    return Floats { value, value, value, value };
}

/** The six per-line gains of one sample. */
struct DelayGains
{
    float feedback1, wet1, dry1, feedback2, wet2, dry2;
};

/** The delay filter lanes each mode reads: A left and right, then B left and right in the
    Stereo mode, B left alone in the Tripan mode.
*/
int delayFilterLanesInUse (int mode)
{
    return mode == stereoMode ? 4 : mode == tripanMode ? 3 : 2;
}
} // namespace

ChorusDelayEngine::ChorusDelayEngine (juce::AudioProcessorValueTreeState* state)
    : valueTreeState (state)
{
}

void ChorusDelayEngine::prepare (const juce::dsp::ProcessSpec& processSpec)
{
    sampleRate = processSpec.sampleRate;
    maximumBlockSize = (int) processSpec.maximumBlockSize;
    chorusLineLength = (int) (((double) maximumBlockSize + sampleRate) * 2.0);

    for (auto& line : chorusLines)
        line.prepare (chorusLineLength);

    const auto rate = getChorusRate();

    for (auto& lfo : lfos)
    {
        lfo.sampleRate = (float) processSpec.sampleRate;
        lfo.increment = rate / lfo.sampleRate * (float) WavetableLfo::tableSize;
        lfo.phaseOffsetDegrees = 0.0f;
        lfo.waveform = triangleWaveform;
        lfo.unipolar = true;
    }

    chorusBufferLength = samplesPlusOne (chorusBufferSeconds, sampleRate);
    delayLineLength = samplesPlusOne (delayLineSeconds, sampleRate);

    // The per-block outputs must hold a whole block, even one longer than the buffers.
    const auto chorusOutputLength = juce::jmax (chorusBufferLength, maximumBlockSize);
    const auto delayOutputLength = juce::jmax (delayLineLength, maximumBlockSize);

    resizeAndClear (chorusVoiceBuffer, 2, chorusOutputLength);
    resizeAndClear (chorusOutputBuffer, 2, chorusOutputLength);
    resizeAndClear (delayLine1, 2, delayLineLength);
    resizeAndClear (delayLine2, 2, delayLineLength);
    resizeAndClear (pingPongLine, 2, delayLineLength);
    resizeAndClear (triPanLine, 3, delayLineLength);
    delayWriteIndex = 0;
    resizeAndClear (delayOutputBuffer, 2, delayOutputLength);

    const auto resetRamp = [this] (LinearRamp& ramp, float value)
    {
        ramp.reset (maximumBlockSize);
        ramp.setCurrentAndTargetValue (value);
    };

    const auto chorusWetValue = (float) readInt ("chorus_Mix") / 100.0f;
    resetRamp (chorusWet, chorusWetValue);
    resetRamp (chorusDry, 1.0f - chorusWetValue);

    const auto delayWetValue1 = (float) readInt ("delay_Mix1") / 101.0f;
    const auto delayWetValue2 = (float) readInt ("delay_Mix2") / 101.0f;
    resetRamp (feedback1, getFeedback1());
    resetRamp (delayWet1, delayWetValue1);
    resetRamp (delayDry1, 1.0f - delayWetValue1);
    resetRamp (feedback2, getFeedback2());
    resetRamp (delayWet2, delayWetValue2);
    resetRamp (delayDry2, 1.0f - delayWetValue2);

    const juce::dsp::ProcessSpec filterSetup { processSpec.sampleRate, processSpec.maximumBlockSize, filterChannels };

    for (auto* filter : { &chorusHighPass, &chorusLowPass, &delayFilterA, &delayFilterB })
    {
        filter->prepare (filterSetup);
        filter->reset();
    }

    chorusFilterLanes.reset();
    delayFilterLanes.reset();

    chorusHighPass.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    chorusLowPass.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    delayFilterA.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    delayFilterB.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
}

void ChorusDelayEngine::process (juce::AudioBuffer<float>& buffer)
{
    updateParameters();

    const auto numChannels = buffer.getNumChannels();

    // Only a mono or stereo block of the prepared length is processed; anything else
    // passes untouched.
    if (numChannels < 1 || numChannels > 2 || buffer.getNumSamples() < maximumBlockSize)
        return;

    // A NaN or infinity fed to the lines would circulate in their feedback for ever.
    silenceNonFinite (buffer, maximumBlockSize);

    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (numChannels - 1);

    if (isOn ("chorus_SerPar"))
        processInParallel (buffer, left, right);
    else
        processInSeries (buffer, left, right);

    // Finite input near the largest float can overflow on its way through; what overflowed
    // is heard as silence.
    silenceNonFinite (buffer, maximumBlockSize);
}

void ChorusDelayEngine::processInParallel (juce::AudioBuffer<float>& buffer, float* left, float* right)
{
    // Both always run, so their lines, ramps and LFOs keep moving whatever is heard.
    processChorus (left, right, left, right, false);
    processDelays (left, right, left, right, false);

    parallelRoute = 1 + (chorusMuted ? 0 : 1) + (activeLines != 0 ? 2 : 0);

    const auto* chorusLeft = chorusOutputBuffer.getReadPointer (0);
    const auto* chorusRight = chorusOutputBuffer.getReadPointer (1);
    const auto* delayLeft = delayOutputBuffer.getReadPointer (0);
    const auto* delayRight = delayOutputBuffer.getReadPointer (1);

    const auto numSamples = maximumBlockSize;

    switch (parallelRoute)
    {
        case 2:
            for (int i = 0; i < numSamples; ++i)
            {
                left[i] = chorusLeft[i];
                right[i] = chorusRight[i];
            }
            break;
        case 3:
            for (int i = 0; i < numSamples; ++i)
            {
                left[i] = delayLeft[i];
                right[i] = delayRight[i];
            }
            break;
        case 4:
            for (int i = 0; i < numSamples; ++i)
            {
                left[i] = (delayLeft[i] + chorusLeft[i]) * 0.5f;
                right[i] = (chorusRight[i] + delayRight[i]) * 0.5f;
            }
            break;
        default:
            break;
    }

    buffer.applyGain (parallelTrims[parallelRoute - 1]);
}

void ChorusDelayEngine::processInSeries (juce::AudioBuffer<float>& buffer, float* left, float* right)
{
    // A muted chorus or a pair of muted lines is skipped entirely: it keeps its lines,
    // ramps, LFOs, filters and period counters as they are and resumes from them.
    const auto runChorus = [&]
    {
        if (chorusMuted)
            return;

        processChorus (left, right, left, right, true);
        buffer.applyGain (chorusTrim);
    };

    const auto runDelays = [&]
    {
        if (activeLines == 0)
            return;

        processDelays (left, right, left, right, true);
        buffer.applyGain (delayTrim);
    };

    if (isOn ("chorus_PrePost"))
    {
        runDelays();
        runChorus();
    }
    else
    {
        runChorus();
        runDelays();
    }
}

void ChorusDelayEngine::updateParameters()
{
    const auto depth = (float) readInt ("chorus_Depth");
    chorusDepth = std::exp (std::log (2.9333336f) * depth / 100.0f) * 0.9f;
    sweepStartLeft = centreLeft - chorusDepth * 0.5f;
    sweepStartRight = centreRight - chorusDepth * 0.5f;

    delayTimeMs1 = getDelayTime ("delay_Sync1", "delay_TimeSync1", "delay_TimeFree1");
    delayTimeMs2 = getDelayTime ("delay_Sync2", "delay_TimeSync2", "delay_TimeFree2");
    delaySamples1 = toDelaySamples (delayTimeMs1);
    delaySamples2 = toDelaySamples (delayTimeMs2);

    const auto rate = getChorusRate();

    for (auto& lfo : lfos)
        lfo.increment = rate / lfo.sampleRate * (float) WavetableLfo::tableSize;

    chorusMuted = isOn ("chorus_Mute");
    setChorusMixTargets (chorusMuted);

    delayMode = isOn ("mode_Stereo") ? stereoMode : isOn ("mode_Pingpong") ? pingpongMode : tripanMode;

    const auto line1Muted = isOn ("delay_Mute1");
    const auto line2Muted = isOn ("delay_Mute2");
    activeLines = (line1Muted ? 0 : 1) + (line2Muted ? 0 : 2);

    const auto delayWetValue1 = (float) readInt ("delay_Mix1") / 101.0f;
    const auto delayWetValue2 = (float) readInt ("delay_Mix2") / 101.0f;
    feedback1.setTargetValue (getFeedback1());
    delayWet1.setTargetValue (delayWetValue1);
    delayDry1.setTargetValue (1.0f - delayWetValue1);
    feedback2.setTargetValue (getFeedback2());
    delayWet2.setTargetValue (delayWetValue2);
    delayDry2.setTargetValue (1.0f - delayWetValue2);

    pan1 = readRawValue ("delay_Pan1") / 50.0f;
    pan2 = readRawValue ("delay_Pan2") / 50.0f;
    chorusTone = readInt ("chorus_Tone");

    const auto filter = (float) readInt ("delay_Filter");
    delayCutoff = (double) (std::exp (std::log (100.0f) * filter / 100.0f) * 200.0f);
}

float ChorusDelayEngine::getChorusRate() const
{
    if (isOn ("chorus_Sync"))
    {
        // A host tempo of 0 or below holds the LFO; the increment never exceeds one period
        // per sample, so the phase wraps with a single subtraction.
        const auto tempo = bpm > 0.0f ? bpm : 0.0f;
        return juce::jmin (tempo / 240.0f, (float) sampleRate);
    }

    const auto rate = (float) readInt ("chorus_Rate");
    return std::exp (std::log (7.121131f) * rate / 100.0f) * 0.3748f;
}

float ChorusDelayEngine::getFeedback1() const
{
    return getFeedback ("delay_Repeat1");
}

float ChorusDelayEngine::getFeedback2() const
{
    return getFeedback ("delay_Repeat2");
}

float ChorusDelayEngine::getStereoFeedback (int repeat) const
{
    return evaluateCurve (stereoFeedbackCurve, repeat);
}

float ChorusDelayEngine::getSyncedDelayTime (int noteIndex) const
{
    const auto factor = syncedDelayFactors[(unsigned) noteIndex <= lastNoteIndex ? (unsigned) noteIndex
                                                                                 : lastNoteIndex];
    // The longest time a line holds; a tempo so slow (or 0, or below) that the note would
    // last longer is given this, so no read position leaves the line.
    const auto longestMs = (float) delayLineLength / (float) sampleRate * 1000.0f;

    if (! (bpm * longestMs > factor))
        return longestMs;

    return factor / bpm;
}

void ChorusDelayEngine::processChorus (const float* inL, const float* inR, float* outL, float* outR, bool inPlace)
{
    auto* voiceLeft = chorusVoiceBuffer.getWritePointer (0);
    auto* voiceRight = chorusVoiceBuffer.getWritePointer (1);

    processChorusVoice (inL, voiceLeft, 0, (int) sweepStartLeft);
    processChorusVoice (inR, voiceRight, 1, (int) sweepStartRight);

    const auto tone = std::abs (chorusTone);
    const auto highCut = (float) (20.0 * std::exp (std::log (125.0) * tone / 50.0));
    const auto lowCut = (float) (165.0 * std::exp (std::log (121.21212121212122) * (50 - tone) / 50.0));

    // The coefficients are the same for the whole block.
    chorusHighPass.setCutoffFrequency (limitBelowNyquist (highCut));
    chorusHighPass.setResonance ((float) filterResonance);
    chorusLowPass.setCutoffFrequency (limitBelowNyquist (lowCut));
    chorusLowPass.setResonance ((float) filterResonance);

    chorusFilterLanes.setLane (0, chorusHighPass, sampleRate);
    chorusFilterLanes.setLane (1, chorusHighPass, sampleRate);
    chorusFilterLanes.setLane (2, chorusLowPass, sampleRate);
    chorusFilterLanes.setLane (3, chorusLowPass, sampleRate);

    auto* left = inPlace ? outL : chorusOutputBuffer.getWritePointer (0);
    auto* right = inPlace ? outR : chorusOutputBuffer.getWritePointer (1);
    const auto numSamples = maximumBlockSize;
    const auto toneSign = chorusTone;
    const auto width = chorusWidth;
    const auto sideWidth = chorusWidth * chorusSideWidth;

    // The loop works on copies, which the compiler can keep in registers: the output
    // pointers may point anywhere, so it has to assume each store may change a member.
    auto filters = chorusFilterLanes;
    auto wetRamp = chorusWet;
    auto dryRamp = chorusDry;

    const auto mix = [&] (auto nextWet, auto nextDry)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto wet = nextWet();
            const auto dry = nextDry();

            const auto voiceL = voiceLeft[i];
            const auto voiceR = voiceRight[i];
            const auto filtered = filters.processSample (Floats { voiceL, voiceR, voiceL, voiceR });

            const auto toneL = toneSign > 0 ? filtered[0] : toneSign < 0 ? filtered[2] : voiceL;
            const auto toneR = toneSign > 0 ? filtered[1] : toneSign < 0 ? filtered[3] : voiceR;

            const auto mixL = wet * toneL + dry * inL[i];
            const auto mixR = wet * toneR + dry * inR[i];
            const auto mid = (mixR + mixL) * width * chorusOutputGain;
            const auto side = (mixR - mixL) * sideWidth * chorusOutputGain;

            left[i] = mid - side;
            right[i] = side + mid;
        }
    };

    if (wetRamp.isSmoothing() || dryRamp.isSmoothing())
    {
        mix ([&] { return wetRamp.getNextValue(); }, [&] { return dryRamp.getNextValue(); });
    }
    else
    {
        const auto wet = wetRamp.getTargetValue();
        const auto dry = dryRamp.getTargetValue();
        mix ([wet] { return wet; }, [dry] { return dry; });
    }

    chorusWet = wetRamp;
    chorusDry = dryRamp;
    chorusFilterLanes = filters;
    chorusFilterLanes.snapToZero();
    chorusFilterLanes.silenceNonFiniteState();
}

void ChorusDelayEngine::processChorusVoice (const float* input, float* output, int channel, int centre)
{
    auto& lfo = lfos[(std::size_t) channel];
    auto& line = chorusLines[(std::size_t) channel];
    const auto period = (float) WavetableLfo::tableSize;
    const auto offset = lfo.getOffsetPosition();
    const auto increment = lfo.increment;
    const auto depth = chorusDepth;
    const auto centreMs = (float) centre;
    const auto rate = sampleRate;
    const auto numSamples = maximumBlockSize;
    auto phase = lfo.phase.load (std::memory_order_relaxed);

    // Each chunk first works out all its read delays from the LFO, then reads and writes
    // the line: apart from the phase, no delay depends on the one before, so the processor
    // works on many of them at once instead of one long chain of steps per sample.
    std::array<int, voiceChunkLength> wholes;
    std::array<float, voiceChunkLength> fractions;

    for (int start = 0; start < numSamples; start += voiceChunkLength)
    {
        const auto chunkLength = juce::jmin (voiceChunkLength, numSamples - start);

        for (int n = 0; n < chunkLength; ++n)
        {
            const auto value = lfo.getValueAtPosition (offset + phase);

            phase += increment;

            while (phase > period)
                phase -= period;

            const auto delayMs = value * depth + centreMs;
            const auto delay = (float) ((double) (delayMs / 1000.0f) * rate);
            const auto whole = (int) delay;
            wholes[(std::size_t) n] = whole;
            fractions[(std::size_t) n] = delay - (float) whole;
        }

        for (int n = 0; n < chunkLength; ++n)
        {
            const auto delayed = line.readDelayed (wholes[(std::size_t) n], fractions[(std::size_t) n]);
            line.write (input[start + n] * voiceInputWeight + delayed * voiceFeedback);
            output[start + n] = delayed;
        }
    }

    lfo.phase.store (phase, std::memory_order_relaxed);

    // What overflowed on its way into the line would circulate in its feedback for ever.
    const auto length = (int) line.samples.size();
    const auto oldestWrite = (int) line.writeIndex + 1;
    silenceNonFiniteInRing (line.samples.data(), length, oldestWrite == length ? 0 : oldestWrite, numSamples);
}

void ChorusDelayEngine::processDelays (const float* inL, const float* inR, float* outL, float* outR, bool inPlace)
{
    auto* line1L = delayLine1.getWritePointer (0);
    auto* line1R = delayLine1.getWritePointer (1);
    auto* line2L = delayLine2.getWritePointer (0);
    auto* line2R = delayLine2.getWritePointer (1);
    auto* pingL = pingPongLine.getWritePointer (0);
    auto* pingR = pingPongLine.getWritePointer (1);
    auto* triL = triPanLine.getWritePointer (0);
    auto* triR = triPanLine.getWritePointer (1);
    auto* triC = triPanLine.getWritePointer (2);
    auto* left = inPlace ? outL : delayOutputBuffer.getWritePointer (0);
    auto* right = inPlace ? outR : delayOutputBuffer.getWritePointer (1);

    // With one line muted outside the Stereo mode, both pan terms use the other line's
    // settings.
    if (delayMode != stereoMode && activeLines == 1)
        pan2 = pan1;
    else if (delayMode != stereoMode && activeLines == 2)
        pan1 = pan2;

    const auto cutoff = limitBelowNyquist ((float) delayCutoff);

    for (auto* filter : { &delayFilterA, &delayFilterB })
    {
        filter->setCutoffFrequency (cutoff);
        filter->setResonance ((float) filterResonance);
    }

    delayFilterLanes.setLane (0, delayFilterA, sampleRate);
    delayFilterLanes.setLane (1, delayFilterA, sampleRate);
    delayFilterLanes.setLane (2, delayFilterB, sampleRate);
    delayFilterLanes.setLane (3, delayFilterB, sampleRate);

    // The loop works on copies, which the compiler can keep in registers: the output
    // pointers may point anywhere, so it has to assume each store may change a member.
    const auto numSamples = maximumBlockSize;
    const auto length = delayLineLength;
    const auto lengthAsFloat = (float) length;
    const auto mode = delayMode;
    const auto lines = activeLines;
    const auto panL1 = 0.5f - pan1 * 0.5f, panR1 = pan1 * 0.5f + 0.5f;
    const auto panL2 = 0.5f - pan2 * 0.5f, panR2 = pan2 * 0.5f + 0.5f;
    const auto pans1 = Floats { panL1, panR1, panL1, panR1 };
    const auto pans2 = Floats { panL2, panR2, panL2, panR2 };
    const auto delay1 = delaySamples1, delay2 = delaySamples2;
    const auto gain = writeGain;
    const auto weightLeft = inputWeightLeft, weightRight = inputWeightRight, weightCentre = inputWeightCentre;
    auto w = delayWriteIndex;
    auto count1 = sampleCount1, count2 = sampleCount2;
    auto periods1 = periodCount1.load (std::memory_order_relaxed);
    auto periods2 = periodCount2.load (std::memory_order_relaxed);
    auto ramps = std::array<LinearRamp, 6> { feedback1, delayWet1, delayDry1, feedback2, delayWet2, delayDry2 };

    // Lanes the mode does not read keep their state: they run from silence and get it
    // back after the block.
    const auto heldState = delayFilterLanes;
    const auto lanesInUse = delayFilterLanesInUse (mode);
    auto filters = delayFilterLanes;

    for (int lane = lanesInUse; lane < 4; ++lane)
    {
        filters.s1[lane] = 0.0f;
        filters.s2[lane] = 0.0f;
    }

    const auto run = [&] (auto modeTag, auto allLowPassTag, auto nextGains)
    {
        constexpr int thisMode = decltype (modeTag)::value;

        const auto filterStep = [&filters] (Floats input)
        {
            if constexpr (decltype (allLowPassTag)::value)
                return filters.step (input).lowPass;
            else
                return filters.processSample (input);
        };

        for (int i = 0; i < numSamples; ++i)
        {
            const DelayGains gains = nextGains();
            auto fb1 = gains.feedback1;
            auto wet1 = gains.wet1;
            auto dry1 = gains.dry1;
            auto fb2 = gains.feedback2;
            auto wet2 = gains.wet2;
            auto dry2 = gains.dry2;
            auto fbAvg = (fb2 + fb1) * 0.5f;
            auto dryAvg = (dry2 + dry1) * 0.5f;
            auto wetAvg = (wet2 + wet1) * 0.5f;

            if (lines == 1)
            {
                dry2 = dry1;

                if (thisMode == stereoMode)
                {
                    wet2 = 0.0f;
                }
                else
                {
                    wet2 = wet1;
                    fb2 = fb1;
                    fbAvg = fb1;
                    dryAvg = dry1;
                    wetAvg = wet1;
                }
            }
            else if (lines == 2)
            {
                dry1 = dry2;

                if (thisMode == stereoMode)
                {
                    wet1 = 0.0f;
                }
                else
                {
                    wet1 = wet2;
                    fb1 = fb2;
                    fbAvg = fb2;
                    dryAvg = dry2;
                    wetAvg = wet2;
                }
            }

            const DelayTap tap1 (readPosition (w, delay1, lengthAsFloat), length);
            const DelayTap tap2 (readPosition (w, delay2, lengthAsFloat), length);

            countPeriod (count1, periods1, delay1);
            countPeriod (count2, periods2, delay2);

            const auto a1L = tap1.read (line1L);
            const auto a1R = tap1.read (line1R);
            const auto a2L = tap2.read (line2L);
            const auto a2R = tap2.read (line2R);
            const auto pL = (lines == 2 ? tap2 : tap1).read (pingL);
            const auto pR = (lines == 1 ? tap1 : tap2).read (pingR);
            const auto tL = tap1.read (triL);
            const auto tR = tap1.read (triR);
            const auto tC = tap1.read (triC);

            const auto x = inL[i];
            const auto z = inR[i];
            const auto mono = (z + x) * 0.5f;

            // The output's left channel in lane 0 and its right in lane 1, each with the
            // operations of a channel on its own; lanes 2 and 3 go unused.
            const auto input = Floats { x, z, x, z };
            const auto gains1 = pans1 * splat (wet1);
            const auto gains2 = pans2 * splat (wet2);
            Floats output;

            if (thisMode == stereoMode)
            {
                const auto y = filterStep (Floats { a1L, a1R, a2L, a2R });
                const auto y2 = Floats { y[2], y[3], y[2], y[3] };
                output = gains2 * (y2 - gains2 * input) + gains1 * (y - gains1 * input) + Floats { dry1, dry2, dry1, dry2 } * input;
            }
            else if (thisMode == pingpongMode)
            {
                const auto y = filterStep (Floats { pL, pR, 0.0f, 0.0f });
                output = gains2 * (y - gains2 * input) + gains1 * (y - gains1 * input) + Floats { dry1, dry2, dry1, dry2 } * input;
            }
            else
            {
                const auto y = filterStep (Floats { tL, tR, tC, 0.0f });
                const auto centre = (y[2] - wetAvg * 0.5f * mono) * wetAvg;
                output = gains2 * (y - gains2 * input) + gains1 * (y - gains1 * input) + splat (dryAvg) * input + splat (centre);
            }

            line1L[w] = (a1L * fb1 + x) * gain;
            line1R[w] = (a1R * fb1 + z) * gain;
            line2L[w] = (a2L * fb2 + x) * gain;
            line2R[w] = (a2R * fb2 + z) * gain;
            pingL[w] = pR * fb1 * gain + x * weightLeft;
            pingR[w] = pL * fb2 * gain + z * weightRight;
            triL[w] = tC * fb1 * gain + x * weightLeft;
            triR[w] = tL * fb2 * gain + z * weightRight;
            triC[w] = tR * fbAvg * gain + mono * weightCentre;

            w = w + 1 == length ? 0 : w + 1;

            const auto scaled = output * splat (delayOutputGain);
            left[i] = scaled[0];
            right[i] = scaled[1];
        }
    };

    const auto runType = [&] (auto modeTag, auto nextGains)
    {
        // Both filters are low-passes unless set otherwise; then no lane needs choosing.
        if (delayFilterA.getType() == juce::dsp::StateVariableTPTFilterType::lowpass
            && delayFilterB.getType() == juce::dsp::StateVariableTPTFilterType::lowpass)
            run (modeTag, std::true_type(), nextGains);
        else
            run (modeTag, std::false_type(), nextGains);
    };

    const auto runMode = [&] (auto nextGains)
    {
        if (mode == stereoMode)
            runType (std::integral_constant<int, stereoMode>(), nextGains);
        else if (mode == pingpongMode)
            runType (std::integral_constant<int, pingpongMode>(), nextGains);
        else
            runType (std::integral_constant<int, tripanMode>(), nextGains);
    };

    if (std::any_of (ramps.begin(), ramps.end(), [] (const auto& ramp) { return ramp.isSmoothing(); }))
    {
        runMode ([&]
                 {
                     return DelayGains { ramps[0].getNextValue(), ramps[1].getNextValue(), ramps[2].getNextValue(),
                                         ramps[3].getNextValue(), ramps[4].getNextValue(), ramps[5].getNextValue() };
                 });
    }
    else
    {
        const DelayGains still { ramps[0].getTargetValue(), ramps[1].getTargetValue(), ramps[2].getTargetValue(),
                                 ramps[3].getTargetValue(), ramps[4].getTargetValue(), ramps[5].getTargetValue() };
        runMode ([still] { return still; });
    }

    feedback1 = ramps[0];
    delayWet1 = ramps[1];
    delayDry1 = ramps[2];
    feedback2 = ramps[3];
    delayWet2 = ramps[4];
    delayDry2 = ramps[5];

    for (int lane = lanesInUse; lane < 4; ++lane)
    {
        filters.s1[lane] = heldState.s1[lane];
        filters.s2[lane] = heldState.s2[lane];
    }

    delayFilterLanes = filters;
    delayFilterLanes.snapToZero();
    delayFilterLanes.silenceNonFiniteState();

    // What overflowed on its way into a line would circulate in its feedback for ever.
    const auto written = juce::jmin (numSamples, length);

    for (auto* line : { &delayLine1, &delayLine2, &pingPongLine, &triPanLine })
        for (int channel = 0; channel < line->getNumChannels(); ++channel)
            silenceNonFiniteInRing (line->getWritePointer (channel), length, delayWriteIndex, written);

    delayWriteIndex = w;
    sampleCount1 = count1;
    sampleCount2 = count2;

    // The editor reads only bit 0; reducing modulo 2 also turns a count of 2 back to 0 and
    // keeps the counters from overflowing.
    periodCount1.store (periods1 % 2, std::memory_order_relaxed);
    periodCount2.store (periods2 % 2, std::memory_order_relaxed);
}

float ChorusDelayEngine::readRawValue (const char* parameterID) const
{
    return valueTreeState->getRawParameterValue (parameterID)->load();
}

int ChorusDelayEngine::readInt (const char* parameterID) const
{
    return (int) readRawValue (parameterID);
}

bool ChorusDelayEngine::isOn (const char* parameterID) const
{
    return readRawValue (parameterID) != 0.0f;
}

float ChorusDelayEngine::getFeedback (const char* repeatID) const
{
    const auto repeat = readInt (repeatID);

    switch (delayMode)
    {
        case stereoMode:   return getStereoFeedback (repeat);
        case pingpongMode: return evaluateCurve (pingpongFeedbackCurve, repeat);
        default:           return evaluateCurve (tripanFeedbackCurve, repeat);
    }
}

float ChorusDelayEngine::getDelayTime (const char* syncID, const char* noteID, const char* freeTimeID) const
{
    if (isOn (syncID))
        return getSyncedDelayTime (readInt (noteID));

    const auto freeTime = readInt (freeTimeID);
    return freeTime == 0 ? 0.9f : (float) freeTime * 20.0f;
}

float ChorusDelayEngine::toDelaySamples (float timeMs) const
{
    const auto lengthAsFloat = (float) delayLineLength;
    return juce::jmin (timeMs / 1000.0f * (float) sampleRate, lengthAsFloat);
}

float ChorusDelayEngine::limitBelowNyquist (float cutoff) const
{
    return juce::jmin (cutoff, highestCutoffRatio * (float) sampleRate);
}

void ChorusDelayEngine::setChorusMixTargets (bool muted)
{
    const auto wet = muted ? 0.0f : (float) readInt ("chorus_Mix") / 100.0f;
    chorusWet.setTargetValue (wet);
    chorusDry.setTargetValue (1.0f - wet);
}
