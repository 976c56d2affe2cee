#include "processor/PluginAudioProcessor.h"
#include "presets/PresetManager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <string>

// Building a processor scans the whole preset library and rewrites "files.xml". Its cost
// is measured against a bare recursive listing of the same folders in the same run, and
// reported as that ratio; the bar is three times the listing. A large hostile
// "files.xml" must cost next to nothing more than a small out-of-date one, since only
// its root's name is read and either is then written again: each is reported as a ratio
// to the construction with an out-of-date index. (An index that already holds the
// scan's text is not written again, so a construction over the plug-in's own index would
// leave out the write that both of these do.)
namespace
{
constexpr int topFolders = 4;
constexpr int foldersPerTopFolder = 4;
constexpr int foldersPerMiddleFolder = 5;
constexpr int presetsPerFolder = 50;
constexpr double ratioBar = 3.0;
constexpr double hostileIndexRatioBar = 1.2;

constexpr const char* listingName = "BareRecursiveListing";
constexpr const char* constructionName = "ProcessorConstruction";
constexpr const char* staleIndexName = "ConstructionWithAnOutOfDateIndex";

std::string repeated (const std::string& text, int times)
{
    std::string result;
    result.reserve (text.size() * (size_t) times);

    for (int i = 0; i < times; ++i)
        result += text;

    return result;
}

struct HostileIndex
{
    const char* benchmarkName;
    const char* description;
    std::string (*make)();
};

// Valid, but listing none of the presets: the construction rewrites it.
const HostileIndex outOfDateIndex { staleIndexName, "an out-of-date index", [] { return std::string ("<Files/>"); } };

constexpr HostileIndex hostileIndexes[] = {
    { "ConstructionWithSixteenMebibytesOfElementsInTheIndex", "16 MiB of empty elements",
      [] { return "<Files>" + repeated ("<a/>", 4 << 20) + "</Files>"; } },
    { "ConstructionWithAnEightMebibyteAttributeInTheIndex", "one attribute of 8 MiB of references",
      [] { return "<Files a=\"" + repeated ("&lt;", 2 << 20) + "\"/>"; } },
};

juce::File libraryRoot;

juce::File factoryFolder()
{
    return libraryRoot.getChildFile ("common/Quendal/VORQ/Presets/Factory");
}

juce::File indexFile()
{
    return libraryRoot.getChildFile ("common/Quendal/VORQ/files.xml");
}

juce::File userFolder()
{
    return libraryRoot.getChildFile ("user/Quendal/VORQ/Presets/User");
}

juce::MemoryBlock defaultsBlob()
{
    PluginAudioProcessor processor;
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

void fillFolder (const juce::File& folder, const juce::MemoryBlock& blob)
{
    folder.createDirectory();

    for (int preset = 0; preset < presetsPerFolder; ++preset)
        folder.getChildFile ("Preset " + juce::String (preset + 1) + ".preset").replaceWithData (blob.getData(), blob.getSize());
}

// 4 + 16 + 80 = 100 folders, 50 presets in each: 5,000 presets three levels deep, and
// the default preset, which the construction loads.
void buildLibrary()
{
    libraryRoot = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("vorq-preset-benchmark", {}, false);

    setenv ("VORQ_COMMON_APPDATA", libraryRoot.getChildFile ("common").getFullPathName().toRawUTF8(), 1);
    setenv ("VORQ_USER_APPDATA", libraryRoot.getChildFile ("user").getFullPathName().toRawUTF8(), 1);

    const auto blob = defaultsBlob();

    for (int top = 0; top < topFolders; ++top)
    {
        const auto topFolder = factoryFolder().getChildFile ("Bank " + juce::String (top + 1));
        fillFolder (topFolder, blob);

        for (int middle = 0; middle < foldersPerTopFolder; ++middle)
        {
            const auto middleFolder = topFolder.getChildFile ("Group " + juce::String (middle + 1));
            fillFolder (middleFolder, blob);

            for (int bottom = 0; bottom < foldersPerMiddleFolder; ++bottom)
                fillFolder (middleFolder.getChildFile ("Set " + juce::String (bottom + 1)), blob);
        }
    }

    factoryFolder().getChildFile ("Brisalto.preset").replaceWithData (blob.getData(), blob.getSize());
    userFolder().createDirectory();
}

void BareRecursiveListing (benchmark::State& state)
{
    const juce::File categoryFolders[] = { factoryFolder(), factoryFolder().getSiblingFile ("Artists"), userFolder() };

    for (auto _ : state)
    {
        int entries = 0;

        for (const auto& folder : categoryFolders)
            for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
            {
                benchmark::DoNotOptimize (entry.getFile());
                ++entries;
            }

        benchmark::DoNotOptimize (entries);
    }
}

void ProcessorConstruction (benchmark::State& state)
{
    for (auto _ : state)
    {
        PluginAudioProcessor processor;
        benchmark::DoNotOptimize (processor.presetManager->index.getNumChildren());
    }
}

/** Each construction reads the index given and rewrites it, so it is written again,
    untimed, before each one.
*/
void ConstructionWithIndex (benchmark::State& state, const HostileIndex& hostile)
{
    const auto text = hostile.make();

    for (auto _ : state)
    {
        state.PauseTiming();
        indexFile().replaceWithData (text.data(), text.size());
        state.ResumeTiming();

        PluginAudioProcessor processor;
        benchmark::DoNotOptimize (processor.presetManager->index.getNumChildren());
    }
}

/** Prints the runs as usual, then the construction time as a ratio to the listing
    (with repetitions, the ratio of the medians).
*/
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);

        for (const auto& run : runs)
        {
            const auto isMedian = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";

            if (run.run_type == Run::RT_Iteration || isMedian)
            {
                realTimes[run.run_name.function_name] = run.GetAdjustedRealTime();
                cpuTimes[run.run_name.function_name] = run.GetAdjustedCPUTime();
            }
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();

        if (realTimes.count (listingName) == 0 || realTimes.count (constructionName) == 0)
            return;

        const auto ratio = realTimes[constructionName] / realTimes[listingName];
        std::cout << "Processor construction / bare listing: " << ratio
                  << " (bar: at most " << ratioBar << ")" << std::endl;

        for (const auto& hostile : hostileIndexes)
        {
            if (cpuTimes.count (hostile.benchmarkName) == 0 || cpuTimes.count (staleIndexName) == 0)
                continue;

            // In CPU time: the wall time also holds the disk's work of writing the large
            // file back, which the construction does not do.
            std::cout << "Construction with " << hostile.description << " in files.xml / with " << outOfDateIndex.description
                      << ", in CPU time: " << cpuTimes[hostile.benchmarkName] / cpuTimes[staleIndexName]
                      << " (bar: at most " << hostileIndexRatioBar << ")" << std::endl;
        }
    }

private:
    std::map<std::string, double> realTimes;
    std::map<std::string, double> cpuTimes;
};
} // namespace

BENCHMARK (BareRecursiveListing)->Unit (benchmark::kMillisecond);
BENCHMARK (ProcessorConstruction)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    buildLibrary();

    benchmark::RegisterBenchmark (staleIndexName, ConstructionWithIndex, outOfDateIndex)->Unit (benchmark::kMillisecond);

    for (const auto& hostile : hostileIndexes)
        benchmark::RegisterBenchmark (hostile.benchmarkName, ConstructionWithIndex, hostile)->Unit (benchmark::kMillisecond);

    benchmark::Initialize (&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();

    libraryRoot.deleteRecursively();
    return 0;
}
