/*
 * Runs a two-voice chorus and two delay lines on each audio block, either in parallel, where each
 * section writes to its own output buffer and the results are mixed, or in series, in place and in
 * either order. Each route ends with its own output trim. prepare sizes every line and buffer from
 * the sample rate and block size and starts the ramps at the current parameter values; process
 * relies on those sizes. Each process call first rereads every parameter, then runs its sample
 * loops over the first maximumBlockSize samples of a mono or stereo block. The delays run in
 * Stereo, Ping-pong or Tri-pan mode, and each mode takes its feedback from its own piecewise curve
 * of the repeat setting.
 */
#include "processor/ChorusDelayEngine.h"

namespace
{
constexpr int triangleWaveform = 2;
constexpr int filterChannels = 2;

constexpr float chorusBufferSeconds = 2.0f;
constexpr float delayLineSeconds = 5.0f;

// Each chorus voice writes its input at this weight back into its line, plus voiceFeedback times
// its own delayed read.
constexpr float voiceInputWeight = 0.99f;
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

// These values are what delayMode holds; updateParameters prefers Stereo over Ping-pong and falls
// back to Tri-pan when neither switch is on.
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

// The curve is continuous at each joint: 0.1 at repeat 5, 0.25 at 15, 0.9 at 80 and 1.0 at 100.
// For example, repeat 10 gives (10 - 5) * 0.015 + 0.1 = 0.175.
constexpr FeedbackPiece stereoFeedbackCurve[] = {
    { 5,   0,  0.02f,  0.0f },
    { 15,  5,  0.015f, 0.1f },
    { 80,  15, 0.01f,  0.25f },
    { 100, 80, 0.005f, 0.9f },
};

// Ping-pong rises from 0.2 at repeat 0 to 0.8 at 60 and 0.96 at 100.
constexpr FeedbackPiece pingpongFeedbackCurve[] = {
    { 60,  0,  0.01f,  0.2f },
    { 100, 60, 0.004f, 0.8f },
};

// Tri-pan rises from 0.4 at repeat 0 to 0.6 at 20 and 0.92 at 100.
constexpr FeedbackPiece tripanFeedbackCurve[] = {
    { 20,  0,  0.01f,  0.4f },
    { 100, 20, 0.004f, 0.6f },
};

// Picks the first piece whose lastRepeat is at least repeat. A repeat past every piece extends the
// last piece's line, and a repeat below zero extends the first.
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

// The highest valid index. getSyncedDelayTime casts the index to unsigned, so a negative index
// lands here too.
constexpr unsigned lastNoteIndex = 10;

/** floor (seconds * sampleRate) + 1, computed as the engine sizes its buffers. */
int samplesPlusOne (float seconds, double sampleRate)
{
    // The cast truncates toward zero, so negating first yields the floor: at 44100 Hz, 2 s gives
    // 88201 samples and 5 s gives 220501.
    return juce::jmax (1, 1 - (int) (-seconds * (float) sampleRate));
}

void resizeAndClear (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
{
    buffer.setSize (numChannels, numSamples);
    // Clearing after the resize leaves each line and output buffer silent after prepare, whatever
    // the resize left behind.
    buffer.clear();
}

/** The read position `delay` samples behind the write index w, for 0 <= delay <= length.
    (w - delay) + length then lies in [0, 2 * length), where one subtraction gives exactly
    the remainder of fmodf: x - length is exact for length <= x < 2 * length.
*/
float readPosition (int writeIndex, float delay, float length)
{
    // Examples with length 100: w 3 and delay 10 give 93; w 50 and delay 10 give 140, which is
    // reduced to 40; a delay of 0 reads index w itself.
    const auto position = ((float) writeIndex - delay) + length;
    return position >= length ? position - length : position;
}

/** A linearly interpolated read of one delay buffer channel at a read position. */
struct DelayTap
{
    // The position must lie in [0, length). next wraps past the last index to 0: position 99.25 in
    // a line of 100 gives index 99, next 0 and fraction 0.25.
    DelayTap (float position, int length)
        : index ((int) std::floor (position)),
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

    // Example: 22050.7 delay samples give a period of 22050, so the period counter moves on once
    // every 22050 calls, and the remainder carries into the next period.
    if (++sampleCount >= period)
    {
        sampleCount -= period;
        ++periodCount;
    }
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
    // The chorus line holds twice the block size plus one second: a block of 512 at 44100 Hz gives
    // 89224 samples.
    chorusLineLength = (int) (((double) maximumBlockSize + sampleRate) * 2.0);

    for (auto& line : chorusLines)
        line.prepare (chorusLineLength);

    const auto rate = getChorusRate();

    for (auto& lfo : lfos)
    {
        lfo.sampleRate = (float) processSpec.sampleRate;
        // The increment is in table positions per sample, which is the rate in cycles per second
        // times tableSize, divided by the sample rate.
        lfo.increment = rate / lfo.sampleRate * (float) WavetableLfo::tableSize;
        lfo.phaseOffsetDegrees = 0.0f;
        lfo.waveform = triangleWaveform;
        lfo.unipolar = true;
    }

    // These lengths set both the buffer sizes and the longest reachable delay, since
    // toDelaySamples and getSyncedDelayTime clamp to delayLineLength.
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
    // All four delay lines share this one write index, so they restart together.
    delayWriteIndex = 0;
    resizeAndClear (delayOutputBuffer, 2, delayOutputLength);

    // Each ramp is reset with the block size and given a single value read from the parameters
    // now, so the first block starts from the current settings.
    const auto resetRamp = [this] (LinearRamp& ramp, float value)
    {
        ramp.reset (maximumBlockSize);
        ramp.setCurrentAndTargetValue (value);
    };

    // The chorus mix percentage becomes a wet level from 0 to 1, and the dry level is always its
    // complement.
    const auto chorusWetValue = (float) readInt ("chorus_Mix") / 100.0f;
    resetRamp (chorusWet, chorusWetValue);
    resetRamp (chorusDry, 1.0f - chorusWetValue);

    // The delay mix is divided by 101, so a setting of 100 gives a wet of about 0.990 and a dry of
    // about 0.010.
    const auto delayWetValue1 = (float) readInt ("delay_Mix1") / 101.0f;
    const auto delayWetValue2 = (float) readInt ("delay_Mix2") / 101.0f;
    // getFeedback picks its curve by delayMode, which here is whatever the last update left.
    resetRamp (feedback1, getFeedback1());
    resetRamp (delayWet1, delayWetValue1);
    resetRamp (delayDry1, 1.0f - delayWetValue1);
    resetRamp (feedback2, getFeedback2());
    resetRamp (delayWet2, delayWetValue2);
    resetRamp (delayDry2, 1.0f - delayWetValue2);

    // All four filters run two channels, one per side.
    const juce::dsp::ProcessSpec filterSetup { processSpec.sampleRate, processSpec.maximumBlockSize, filterChannels };

    for (auto* filter : { &chorusHighPass, &chorusLowPass, &delayFilterA, &delayFilterB })
    {
        filter->prepare (filterSetup);
        filter->reset();
    }

    chorusHighPass.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    chorusLowPass.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    delayFilterA.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    delayFilterB.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
}

void ChorusDelayEngine::process (juce::AudioBuffer<float>& buffer)
{
    // Parameters are reread even for blocks that then pass through untouched.
    updateParameters();

    const auto numChannels = buffer.getNumChannels();

    // Only a mono or stereo block of the prepared length is processed; anything else
    // passes untouched.
    if (numChannels < 1 || numChannels > 2 || buffer.getNumSamples() < maximumBlockSize)
        return;

    auto* left = buffer.getWritePointer (0);
    // In a mono block both pointers name channel 0. Each sample's right result is written after
    // its left one, so the right result is what stays.
    auto* right = buffer.getWritePointer (numChannels - 1);

    // A nonzero chorus_SerPar selects the parallel route.
    if (isOn ("chorus_SerPar"))
        processInParallel (buffer, left, right);
    else
        processInSeries (buffer, left, right);
}

void ChorusDelayEngine::processInParallel (juce::AudioBuffer<float>& buffer, float* left, float* right)
{
    // Both always run, so their lines, ramps and LFOs keep moving whatever is heard.
    processChorus (left, right, left, right, false);
    // Neither call writes to left or right here, so the delays receive the same dry input as the
    // chorus.
    processDelays (left, right, left, right, false);

    // The route is 1, plus 1 for the chorus, plus 2 for the delays: 1 is neither, 2 chorus only, 3
    // delays only, 4 both. It indexes both parallelTrims and the switch below.
    parallelRoute = 1 + (chorusMuted ? 0 : 1) + (activeLines != 0 ? 2 : 0);

    const auto* chorusLeft = chorusOutputBuffer.getReadPointer (0);
    const auto* chorusRight = chorusOutputBuffer.getReadPointer (1);
    const auto* delayLeft = delayOutputBuffer.getReadPointer (0);
    const auto* delayRight = delayOutputBuffer.getReadPointer (1);

    for (int i = 0; i < maximumBlockSize; ++i)
    {
        switch (parallelRoute)
        {
            case 2:
                left[i] = chorusLeft[i];
                right[i] = chorusRight[i];
                break;
            case 3:
                left[i] = delayLeft[i];
                right[i] = delayRight[i];
                break;
            case 4:
                left[i] = (delayLeft[i] + chorusLeft[i]) * 0.5f;
                right[i] = (chorusRight[i] + delayRight[i]) * 0.5f;
                break;
            // Route 1 leaves the dry input as it was, with a trim of 1.
            default:
                break;
        }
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
        // Each section's trim scales the whole buffer, so the second section in a series receives
        // the first section's trimmed output.
        buffer.applyGain (chorusTrim);
    };

    const auto runDelays = [&]
    {
        if (activeLines == 0)
            return;

        processDelays (left, right, left, right, true);
        buffer.applyGain (delayTrim);
    };

    // A nonzero chorus_PrePost puts the delays before the chorus.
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
    // Depth 0 gives 0.9 and depth 100 about 2.64, growing exponentially in between. Each side's
    // sweep starts half a depth below its centre.
    chorusDepth = std::exp (std::log (2.9333336f) * depth / 100.0f) * 0.9f;
    sweepStartLeft = centreLeft - chorusDepth * 0.5f;
    sweepStartRight = centreRight - chorusDepth * 0.5f;

    delayTimeMs1 = getDelayTime ("delay_Sync1", "delay_TimeSync1", "delay_TimeFree1");
    delayTimeMs2 = getDelayTime ("delay_Sync2", "delay_TimeSync2", "delay_TimeFree2");
    // Delay times in ms become delay lengths in samples, capped at the delay line length.
    delaySamples1 = toDelaySamples (delayTimeMs1);
    delaySamples2 = toDelaySamples (delayTimeMs2);

    const auto rate = getChorusRate();

    // Tempo and rate changes reach the LFOs at the start of the next block.
    for (auto& lfo : lfos)
        lfo.increment = rate / lfo.sampleRate * (float) WavetableLfo::tableSize;

    chorusMuted = isOn ("chorus_Mute");
    setChorusMixTargets (chorusMuted);

    // delayMode must be set before the feedback targets below, because getFeedback chooses its
    // curve by it.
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

    // Dividing by 50 maps a raw value of 50 to 1 and -50 to -1, which the pan gains in
    // processDelays treat as fully right and fully left.
    pan1 = readRawValue ("delay_Pan1") / 50.0f;
    pan2 = readRawValue ("delay_Pan2") / 50.0f;
    chorusTone = readInt ("chorus_Tone");

    const auto filter = (float) readInt ("delay_Filter");
    // Filter 0 gives 200 Hz, 50 gives 2000 Hz and 100 gives 20000 Hz; each step of 50 multiplies
    // the cutoff by 10.
    delayCutoff = (double) (std::exp (std::log (100.0f) * filter / 100.0f) * 200.0f);
}

float ChorusDelayEngine::getChorusRate() const
{
    if (isOn ("chorus_Sync"))
    {
        // A host tempo of 0 or below holds the LFO; the increment never exceeds one period
        // per sample, so the phase wraps with a single subtraction.
        const auto tempo = bpm > 0.0f ? bpm : 0.0f;
        // One LFO cycle lasts 240 / tempo seconds, so 120 bpm gives 0.5 cycles per second.
        return juce::jmin (tempo / 240.0f, (float) sampleRate);
    }

    const auto rate = (float) readInt ("chorus_Rate");
    // Rate 0 gives 0.3748 cycles per second and rate 100 about 2.669, growing exponentially in
    // between.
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
    // A negative index becomes a large unsigned value, so it is clamped to index 10 just as an
    // index above 10 is.
    const auto factor = syncedDelayFactors[(unsigned) noteIndex <= lastNoteIndex ? (unsigned) noteIndex
                                                                                 : lastNoteIndex];
    // The longest time a line holds; a tempo so slow (or 0, or below) that the note would
    // last longer is given this, so no read position leaves the line.
    const auto longestMs = (float) delayLineLength / (float) sampleRate * 1000.0f;

    // The negated test also catches a tempo of 0 or below, and NaN. Example at 44100 Hz: the
    // longest time is about 5000.02 ms, so a whole note (240000) at 47 bpm or slower gets the
    // longest time instead.
    if (! (bpm * longestMs > factor))
        return longestMs;

    // Example: at 120 bpm a quarter note gives 60000 / 120 = 500 ms.
    return factor / bpm;
}

void ChorusDelayEngine::processChorus (const float* inL, const float* inR, float* outL, float* outR, bool inPlace)
{
    auto* voiceLeft = chorusVoiceBuffer.getWritePointer (0);
    auto* voiceRight = chorusVoiceBuffer.getWritePointer (1);

    // Each voice's centre is truncated to a whole number of ms before the sweep is added to it.
    processChorusVoice (inL, voiceLeft, 0, (int) sweepStartLeft);
    processChorusVoice (inR, voiceRight, 1, (int) sweepStartRight);

    // Only the size of chorusTone sets the cutoffs; its sign chooses high-pass, low-pass or no
    // filter below. Tone 0 gives cutoffs of 20 Hz (high-pass) and 20000 Hz (low-pass), and tone 50
    // gives 2500 Hz and 165 Hz.
    const auto tone = std::abs (chorusTone);
    const auto highCut = (float) (20.0 * std::exp (std::log (125.0) * tone / 50.0));
    const auto lowCut = (float) (165.0 * std::exp (std::log (121.21212121212122) * (50 - tone) / 50.0));

    // The coefficients are the same for the whole block.
    chorusHighPass.setCutoffFrequency (limitBelowNyquist (highCut));
    chorusHighPass.setResonance ((float) filterResonance);
    chorusLowPass.setCutoffFrequency (limitBelowNyquist (lowCut));
    chorusLowPass.setResonance ((float) filterResonance);

    // In place, the results overwrite the input; otherwise they go to chorusOutputBuffer for the
    // parallel mix.
    auto* left = inPlace ? outL : chorusOutputBuffer.getWritePointer (0);
    auto* right = inPlace ? outR : chorusOutputBuffer.getWritePointer (1);
    const auto sideWidth = chorusWidth * chorusSideWidth;

    for (int i = 0; i < maximumBlockSize; ++i)
    {
        const auto wet = chorusWet.getNextValue();
        const auto dry = chorusDry.getNextValue();

        const auto voiceL = voiceLeft[i];
        const auto voiceR = voiceRight[i];
        // Both filters run on every sample, whichever one the tone selects, so a change of tone
        // finds each filter's state current.
        const auto highL = chorusHighPass.processSample (0, voiceL);
        const auto highR = chorusHighPass.processSample (1, voiceR);
        const auto lowL = chorusLowPass.processSample (0, voiceL);
        const auto lowR = chorusLowPass.processSample (1, voiceR);

        const auto toneL = chorusTone > 0 ? highL : chorusTone < 0 ? lowL : voiceL;
        const auto toneR = chorusTone > 0 ? highR : chorusTone < 0 ? lowR : voiceR;

        const auto mixL = wet * toneL + dry * inL[i];
        const auto mixR = wet * toneR + dry * inR[i];
        // With chorusWidth at 1, side is weighted 1.9 times as much as mid, and both are scaled by
        // 0.65; left is mid minus side and right is mid plus side.
        const auto mid = (mixR + mixL) * chorusWidth * chorusOutputGain;
        const auto side = (mixR - mixL) * sideWidth * chorusOutputGain;

        left[i] = mid - side;
        right[i] = side + mid;
    }

    // The filter states are snapped to zero once per block, after the loop.
    chorusHighPass.snapToZero();
    chorusLowPass.snapToZero();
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
    // The phase stays in a local for the block and is stored once at the end.
    auto phase = lfo.phase.load (std::memory_order_relaxed);

    for (int i = 0; i < maximumBlockSize; ++i)
    {
        // The value is read before the phase advances, so each block starts exactly at the phase
        // the previous block stored.
        const auto value = lfo.getValueAtPosition (offset + phase);

        phase += increment;

        while (phase > period)
            phase -= period;

        const auto delayMs = value * depth + centreMs;
        // The delay in ms becomes samples, split into a whole part and a fraction for the line's
        // interpolated read.
        const auto delay = (float) ((double) (delayMs / 1000.0f) * sampleRate);
        const auto whole = (int) delay;
        const auto fraction = delay - (float) whole;

        // The read comes before the write, so the delayed sample never contains this sample's
        // input.
        const auto delayed = line.readDelayed (whole, fraction);
        line.write (input[i] * voiceInputWeight + delayed * voiceFeedback);
        output[i] = delayed;
    }

    lfo.phase.store (phase, std::memory_order_relaxed);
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

    // The cutoff is capped at 0.49 times the sample rate, which is about 21609 Hz at 44100 Hz.
    const auto cutoff = limitBelowNyquist ((float) delayCutoff);

    for (auto* filter : { &delayFilterA, &delayFilterB })
    {
        filter->setCutoffFrequency (cutoff);
        filter->setResonance ((float) filterResonance);
    }

    const auto length = delayLineLength;
    const auto lengthAsFloat = (float) length;
    // The write index and both period counts stay in locals for the block and are stored after the
    // loop.
    auto w = delayWriteIndex;
    auto periods1 = periodCount1.load (std::memory_order_relaxed);
    auto periods2 = periodCount2.load (std::memory_order_relaxed);

    for (int i = 0; i < maximumBlockSize; ++i)
    {
        auto fb1 = feedback1.getNextValue();
        auto wet1 = delayWet1.getNextValue();
        auto dry1 = delayDry1.getNextValue();
        auto fb2 = feedback2.getNextValue();
        auto wet2 = delayWet2.getNextValue();
        auto dry2 = delayDry2.getNextValue();
        auto fbAvg = (fb2 + fb1) * 0.5f;
        auto dryAvg = (dry2 + dry1) * 0.5f;
        auto wetAvg = (wet2 + wet1) * 0.5f;

        // With one line muted, its dry level copies the active line's. In Stereo mode its wet
        // becomes 0; in the other modes its wet and feedback, and all three averages, follow the
        // active line.
        if (activeLines == 1)
        {
            dry2 = dry1;

            if (delayMode == stereoMode)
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
        else if (activeLines == 2)
        {
            dry1 = dry2;

            if (delayMode == stereoMode)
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

        // The taps are placed before the write at w, so a delay of 0 reads the sample written one
        // full line length ago.
        const DelayTap tap1 (readPosition (w, delaySamples1, lengthAsFloat), length);
        const DelayTap tap2 (readPosition (w, delaySamples2, lengthAsFloat), length);

        // The period counters step once per sample for each line, whether or not that line is
        // heard.
        countPeriod (sampleCount1, periods1, delaySamples1);
        countPeriod (sampleCount2, periods2, delaySamples2);

        const auto a1L = tap1.read (line1L);
        const auto a1R = tap1.read (line1R);
        const auto a2L = tap2.read (line2L);
        const auto a2R = tap2.read (line2R);
        const auto pL = (activeLines == 2 ? tap2 : tap1).read (pingL);
        const auto pR = (activeLines == 1 ? tap1 : tap2).read (pingR);
        const auto tL = tap1.read (triL);
        const auto tR = tap1.read (triR);
        const auto tC = tap1.read (triC);

        // A pan of -1 sends all of a line's wet to the left, 1 sends all of it to the right, and 0
        // sends half to each side.
        const auto gL1 = (0.5f - pan1 * 0.5f) * wet1;
        const auto gR1 = (pan1 * 0.5f + 0.5f) * wet1;
        const auto gL2 = (0.5f - pan2 * 0.5f) * wet2;
        const auto gR2 = (pan2 * 0.5f + 0.5f) * wet2;
        const auto x = inL[i];
        const auto z = inR[i];
        const auto mono = (z + x) * 0.5f;

        float outLeft, outRight;

        if (delayMode == stereoMode)
        {
            const auto yL1 = delayFilterA.processSample (0, a1L);
            const auto yR1 = delayFilterA.processSample (1, a1R);
            const auto yL2 = delayFilterB.processSample (0, a2L);
            const auto yR2 = delayFilterB.processSample (1, a2R);
            // Each wet term subtracts its own gain times the dry input from the filtered tap, then
            // scales the result by that gain again; dry1 weights the left input and dry2 the
            // right.
            outLeft = gL2 * (yL2 - gL2 * x) + gL1 * (yL1 - gL1 * x) + dry1 * x;
            outRight = gR2 * (yR2 - gR2 * z) + gR1 * (yR1 - gR1 * z) + dry2 * z;
        }
        else if (delayMode == pingpongMode)
        {
            const auto yL = delayFilterA.processSample (0, pL);
            const auto yR = delayFilterA.processSample (1, pR);
            outLeft = gL2 * (yL - gL2 * x) + gL1 * (yL - gL1 * x) + dry1 * x;
            outRight = gR2 * (yR - gR2 * z) + gR1 * (yR - gR1 * z) + dry2 * z;
        }
        else
        {
            const auto yL = delayFilterA.processSample (0, tL);
            const auto yR = delayFilterA.processSample (1, tR);
            const auto yC = delayFilterB.processSample (0, tC);
            // The centre term is added to both sides and is weighted by the average wet.
            const auto centre = (yC - wetAvg * 0.5f * mono) * wetAvg;
            outLeft = gL2 * (yL - gL2 * x) + gL1 * (yL - gL1 * x) + dryAvg * x + centre;
            outRight = gR2 * (yR - gR2 * z) + gR1 * (yR - gR1 * z) + dryAvg * z + centre;
        }

        // Each stereo line feeds back its own read, scaled by its feedback, plus the dry input.
        line1L[w] = (a1L * fb1 + x) * writeGain;
        line1R[w] = (a1R * fb1 + z) * writeGain;
        line2L[w] = (a2L * fb2 + x) * writeGain;
        line2R[w] = (a2R * fb2 + z) * writeGain;
        // Ping-pong crosses sides: the left channel is written from the right read and the right
        // from the left, so successive repeats alternate sides.
        pingL[w] = pR * fb1 * writeGain + x * inputWeightLeft;
        pingR[w] = pL * fb2 * writeGain + z * inputWeightRight;
        // Tri-pan rotates: left is written from the centre read, right from the left read and
        // centre from the right read; the centre's feedback is the average of both lines'.
        triL[w] = tC * fb1 * writeGain + x * inputWeightLeft;
        triR[w] = tL * fb2 * writeGain + z * inputWeightRight;
        triC[w] = tR * fbAvg * writeGain + mono * inputWeightCentre;

        w = w + 1 == length ? 0 : w + 1;

        left[i] = outLeft * delayOutputGain;
        right[i] = outRight * delayOutputGain;
    }

    delayWriteIndex = w;

    // The editor reads only bit 0; reducing modulo 2 also turns a count of 2 back to 0 and
    // keeps the counters from overflowing.
    periodCount1.store (periods1 % 2, std::memory_order_relaxed);
    periodCount2.store (periods2 % 2, std::memory_order_relaxed);

    delayFilterA.snapToZero();
    delayFilterB.snapToZero();
}

float ChorusDelayEngine::readRawValue (const char* parameterID) const
{
    return valueTreeState->getRawParameterValue (parameterID)->load();
}

int ChorusDelayEngine::readInt (const char* parameterID) const
{
    // The value is truncated toward zero: 2.7 gives 2 and -2.7 gives -2.
    return (int) readRawValue (parameterID);
}

bool ChorusDelayEngine::isOn (const char* parameterID) const
{
    // Any value other than exactly 0 counts as on.
    return readRawValue (parameterID) != 0.0f;
}

float ChorusDelayEngine::getFeedback (const char* repeatID) const
{
    const auto repeat = readInt (repeatID);

    // Stereo uses its own curve through getStereoFeedback; any mode other than 1 or 2 uses the
    // Tri-pan curve.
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
    // Free times come in steps of 20 ms, so 25 gives 500 ms; a setting of 0 gives 0.9 ms rather
    // than no delay.
    return freeTime == 0 ? 0.9f : (float) freeTime * 20.0f;
}

float ChorusDelayEngine::toDelaySamples (float timeMs) const
{
    const auto lengthAsFloat = (float) delayLineLength;
    // At 44100 Hz, 500 ms gives 22050 samples; the result never exceeds the line length of 220501.
    return juce::jmin (timeMs / 1000.0f * (float) sampleRate, lengthAsFloat);
}

float ChorusDelayEngine::limitBelowNyquist (float cutoff) const
{
    return juce::jmin (cutoff, highestCutoffRatio * (float) sampleRate);
}

void ChorusDelayEngine::setChorusMixTargets (bool muted)
{
    // The dry target is always 1 minus the wet target, muted or not.
    const auto wet = muted ? 0.0f : (float) readInt ("chorus_Mix") / 100.0f;
    chorusWet.setTargetValue (wet);
    chorusDry.setTargetValue (1.0f - wet);
}
