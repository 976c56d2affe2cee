// The whole plug-in's processBlock at 48 kHz, stereo, 512-sample blocks, for every delay
// mode and routing, against a chain of JUCE's stock modules doing the same job, measured in
// the same run. Every figure is printed as a ratio to that chain, never as a bare time.

#include "processor/PluginAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace
{
// One 512-sample block at 48 kHz lasts 512 / 48000 s, about 10,667 microseconds; the real-time
// factors below derive from these two values.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int repetitions = 5;

// Both the label stockChain sets and the key printRatios looks up, so the two must stay equal.
const char* const stockLabel = "JUCE stock chain";
// The name of the custom aggregate; RatioReporter keeps only aggregates whose name matches it.
const char* const minimumName = "min";

double minimum (const std::vector<double>& values)
{
    // Expects at least one value: it dereferences the smallest element of the per-repetition
    // times.
    return *std::min_element (values.begin(), values.end());
}

/** Five repetitions each, reported as their mean, median, deviation and minimum; the
    closing table uses the minimum time, the repetition least disturbed by other work.
*/
benchmark::internal::Benchmark* withRepetitions (benchmark::internal::Benchmark* benchmark)
{
    // Returns the same benchmark, so it can wrap a registration call in place.
    return benchmark->Unit (benchmark::kMicrosecond)
                    ->Repetitions (repetitions)
                    ->ComputeStatistics (minimumName, minimum)
                    ->DisplayAggregatesOnly (true);
}

// Indexed by the mode argument 1 to 3; index 0 only keeps the indexes aligned.
const char* const modeNames[] = { "", "Stereo", "Pingpong", "Tripan" };
// Index 0 leaves both chorus switches off, 1 sets chorus_PrePost and 2 sets chorus_SerPar.
const char* const routingNames[] = { "chorus before delays", "chorus after delays", "parallel" };

juce::AudioBuffer<float> makeNoise()
{
    juce::AudioBuffer<float> noise (2, blockSize);
    // A fixed seed gives identical noise on every call, so the plug-in and the stock chain process
    // the same input, all samples in [-1, 1).
    juce::Random random (1);

    for (int channel = 0; channel < 2; ++channel)
        for (int n = 0; n < blockSize; ++n)
            noise.setSample (channel, n, random.nextFloat() * 2.0f - 1.0f);

    return noise;
}

void setParameter (PluginAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.valueTreeState.getParameter (id);
    // The value is given in the parameter's own units and mapped to 0 to 1 through its range
    // before it is set.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void reportRealTimeFactor (benchmark::State& state)
{
    const auto blocks = (double) state.iterations();
    state.SetItemsProcessed (state.iterations() * blockSize);
    // A rate counter divides by elapsed time, giving seconds of audio per second of run. Example:
    // 1,000 blocks hold 10.67 s of audio; at 0.1 s elapsed that is about 107 times real time.
    state.counters["realtime_x"] = benchmark::Counter (blocks * blockSize / sampleRate, benchmark::Counter::kIsRate);
}

void processBlockOfThePlugIn (benchmark::State& state)
{
    // Both ranges come from the Args call in main.
    const auto mode = (int) state.range (0);
    const auto routing = (int) state.range (1);

    PluginAudioProcessor processor;
    // For any mode from 1 to 3 exactly one of the three mode switches is on.
    setParameter (processor, "mode_Stereo", mode == 1 ? 1.0f : 0.0f);
    setParameter (processor, "mode_Pingpong", mode == 2 ? 1.0f : 0.0f);
    setParameter (processor, "mode_Tripan", mode == 3 ? 1.0f : 0.0f);
    setParameter (processor, "chorus_SerPar", routing == 2 ? 1.0f : 0.0f);
    setParameter (processor, "chorus_PrePost", routing == 1 ? 1.0f : 0.0f);
    setParameter (processor, "chorus_Tone", -10.0f);
    // Everything before the loop is untimed; only the copy and processBlock are measured.
    processor.prepareToPlay (sampleRate, blockSize);

    const auto noise = makeNoise();
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        // Fresh noise each block, so output never feeds the next input; the stock chain copies
        // too, so the copy weighs on both sides of the ratio.
        buffer.makeCopyOf (noise, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    // RatioReporter keys on this label, so each of the nine mode and routing pairs gets a distinct
    // one.
    state.SetLabel (std::string (modeNames[mode]) + ", " + routingNames[routing]);
    reportRealTimeFactor (state);
}

/** JUCE's stock modules doing the plug-in's job: a chorus, then two stereo delay lines
    with linear interpolation, feedback and a state-variable low-pass each.
*/
struct StockChain
{
    StockChain()
    {
        const juce::dsp::ProcessSpec processSpec { sampleRate, (juce::uint32) blockSize, 2 };
        chorus.prepare (processSpec);
        chorus.setRate (1.0f);
        chorus.setDepth (0.3f);
        chorus.setCentreDelay (27.0f);
        chorus.setFeedback (0.3f);
        chorus.setMix (0.5f);

        for (auto& line : lines)
        {
            line.prepare (processSpec);
            // Five seconds plus one sample, 240,001 samples, holds both delays below.
            line.setMaximumDelayInSamples ((int) (5.0 * sampleRate) + 1);
        }

        lines[0].setDelay (48000.0f);
        // The half sample makes each read interpolate between two stored samples.
        lines[1].setDelay (36000.5f);

        for (auto& filter : filters)
        {
            filter.prepare (processSpec);
            filter.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
            filter.setCutoffFrequency (2000.0f);
        }
    }

    void process (juce::AudioBuffer<float>& buffer)
    {
        juce::dsp::AudioBlock<float> block (buffer);
        // The chorus runs over the whole block first, then both delay lines run per channel and
        // sample.
        chorus.process (juce::dsp::ProcessContextReplacing<float> (block));

        for (int channel = 0; channel < 2; ++channel)
        {
            auto* samples = buffer.getWritePointer (channel);

            for (int n = 0; n < blockSize; ++n)
            {
                const auto x = samples[n];
                auto wet = 0.0f;

                for (size_t line = 0; line < 2; ++line)
                {
                    // Read and filter before writing, so the feedback path passes through the
                    // low-pass. Example: x = 1, echo 0.5 writes 1.3.
                    const auto echo = filters[line].processSample (channel, lines[line].popSample (channel));
                    lines[line].pushSample (channel, x + echo * feedback);
                    wet += echo;
                }

                // Half dry plus half the sum of both echoes: x = 1 with silent lines gives 0.5.
                samples[n] = x * 0.5f + wet * 0.5f;
            }
        }
    }

    juce::dsp::Chorus<float> chorus;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> lines[2];
    juce::dsp::StateVariableTPTFilter<float> filters[2];
    float feedback = 0.6f;
};

void stockChain (benchmark::State& state)
{
    StockChain chain;
    const auto noise = makeNoise();
    juce::AudioBuffer<float> buffer (2, blockSize);

    for (auto _ : state)
    {
        // Denormals are flushed for this iteration's processing and the prior mode is restored at
        // scope end.
        const juce::ScopedNoDenormals noDenormals;
        buffer.makeCopyOf (noise, true);
        chain.process (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetLabel (stockLabel);
    reportRealTimeFactor (state);
}

/** Prints the usual console report and keeps each benchmark's fastest repetition for the
    closing table of ratios.
*/
struct RatioReporter : benchmark::ConsoleReporter
{
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);

        // Only the min aggregate is kept, as adjusted CPU time per block, keyed by label.
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == minimumName)
                fastestTimes[run.report_label] = run.GetAdjustedCPUTime();
    }

    // A std::map, so the closing table is printed in label order.
    std::map<std::string, double> fastestTimes;
};

void printRatios (const RatioReporter& reporter)
{
    const auto stock = reporter.fastestTimes.find (stockLabel);

    // Without the stock chain, for instance when a filter skips it, no table is printed.
    if (stock == reporter.fastestTimes.end())
        return;

    // Every benchmark reports microseconds of CPU time per block, on one core.
    const auto blockMicroseconds = blockSize / sampleRate * 1.0e6;
    std::printf ("\n%-44s %14s %12s\n", "48 kHz, stereo, 512-sample blocks", "cost / stock", "real time x");

    for (const auto& [label, time] : reporter.fastestTimes)
        std::printf ("%-44s %14.3f %12.0f\n", label.c_str(), time / stock->second, blockMicroseconds / time);
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    // The processor opens its preset folders; keep them away from the user's own.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vorq-benchmarks");
    // The value 1 overwrites any existing variable.
    setenv ("VORQ_COMMON_APPDATA", folder.getChildFile ("common").getFullPathName().toRawUTF8(), 1);
    setenv ("VORQ_USER_APPDATA", folder.getChildFile ("user").getFullPathName().toRawUTF8(), 1);

    withRepetitions (benchmark::RegisterBenchmark ("stockChain", stockChain));

    // Three modes times three routings: nine plug-in benchmarks after the stock chain.
    for (int mode = 1; mode <= 3; ++mode)
        for (int routing = 0; routing < 3; ++routing)
            withRepetitions (benchmark::RegisterBenchmark ("processBlock", processBlockOfThePlugIn)->Args ({ mode, routing }));

    // Parses the benchmark flags after registration, so filters can select among them.
    benchmark::Initialize (&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    // Called after every run has been reported, so fastestTimes is complete.
    printRatios (reporter);
    benchmark::Shutdown();
    // Removes the temporary preset folders made for this run.
    folder.deleteRecursively();
    return 0;
}
