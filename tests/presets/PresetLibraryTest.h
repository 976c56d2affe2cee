#pragma once

#include "processor/PluginAudioProcessor.h"
#include "presets/PresetManager.h"

#include <gtest/gtest.h>

#include <memory>

/** A preset library in a fresh temporary folder, which the processor finds through the
    two application-data overrides, so that no test touches the real folders.
*/
class PresetLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    juce::File dataFolder() const;
    juce::File factoryFolder() const;
    juce::File artistsFolder() const;
    juce::File userFolder() const;
    juce::File indexFile() const;

    std::unique_ptr<PluginAudioProcessor> makeProcessor() const;

    static juce::MemoryBlock presetBlob (int inputGain);
    static juce::File writePreset (const juce::File& file, int inputGain);
    static float inputGainOf (PluginAudioProcessor& processor);
    static juce::String statePathOf (PluginAudioProcessor& processor);
    static juce::StringArray childNames (const juce::ValueTree& folderNode);
    static juce::String contentOf (const juce::File& file);

    juce::File root;
};
