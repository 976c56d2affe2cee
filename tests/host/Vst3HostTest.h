/*
 * A GoogleTest fixture for the host tests. Once per suite it points the plug-in's two appdata
 * environment variables at fresh common and user folders; before each test it finds the bundle's
 * one plug-in description; and it creates instances from that description on demand. The variables
 * are set only in SetUpTestSuite, which runs before any instance exists. TearDownTestSuite deletes
 * the folders after the suite's last test.
 */
#pragma once

#include "host/BuiltBundle.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstdlib>

/** Loads the built VORQ.vst3 bundle through JUCE's VST3 hosting, as a host does, with the
    preset library in temporary folders.
*/
class Vst3HostTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folders = std::make_unique<juce::TemporaryFile>();
        folders->getFile().getChildFile ("common").createDirectory();
        folders->getFile().getChildFile ("user").createDirectory();
        setenv ("VORQ_COMMON_APPDATA", folders->getFile().getChildFile ("common").getFullPathName().toRawUTF8(), 1);
        setenv ("VORQ_USER_APPDATA", folders->getFile().getChildFile ("user").getFullPathName().toRawUTF8(), 1);
    }

    static void TearDownTestSuite()
    {
        folders->getFile().deleteRecursively();
        folders.reset();
    }

    void SetUp() override
    {
        const auto bundle = BuiltBundle::path();
        ASSERT_TRUE (bundle.has_value()) << "the bundle's path " << VORQ_VST3_BUNDLE << " is not UTF-8, so a host cannot be given it";

        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, *bundle);
        ASSERT_EQ (found.size(), 1) << "the bundle " << VORQ_VST3_BUNDLE << " describes one plug-in";
        description = *found[0];
    }

    std::unique_ptr<juce::AudioPluginInstance> createInstance (double sampleRate = 48000.0, int blockLength = 512)
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (description, sampleRate, blockLength, error);
        /* An EXPECT lets the helper still return, so a null instance reaches the caller, whose own
           check stops the test. The loader's error has already been printed by then. */
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    static inline std::unique_ptr<juce::TemporaryFile> folders;
    juce::VST3PluginFormat format;
    juce::PluginDescription description;
};
