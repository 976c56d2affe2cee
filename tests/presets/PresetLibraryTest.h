#pragma once

#include "processor/PluginAudioProcessor.h"
#include "presets/PresetManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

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

    /** The entry itself, as the folder lists it: a link counts whatever it leads to. */
    static bool entryExists (const juce::File& file);
    static bool isLink (const juce::File& file);

    /** The names in the folder as the system lists them, hidden ones and links included. */
    static std::set<std::string> entriesIn (const juce::File& folder);

    /** Removes the folder and all below it with the system's own calls: JUCE reads a
        link's target as text when it deletes a tree, which a link's target need not be.
    */
    static void removeTree (const juce::File& folder);

    juce::File root;
};
