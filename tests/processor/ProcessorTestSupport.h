#pragma once

#include "processor/PluginAudioProcessor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

/** Points both application-data bases at a fresh temporary folder for the lifetime
    of the object, so that no test reads or writes the real preset library, and the
    update check at a closed loopback port, so that an editor opened by a test never
    reaches beyond this machine. The folder's name is unique, as test processes run
    side by side.
*/
class TemporaryAppData
{
public:
    TemporaryAppData()
        : root (juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("vorq-test-" + juce::Uuid().toString()))
    {
        root.getChildFile ("common").createDirectory();
        root.getChildFile ("user").createDirectory();
        setenv ("VORQ_COMMON_APPDATA", root.getChildFile ("common").getFullPathName().toRawUTF8(), 1);
        setenv ("VORQ_USER_APPDATA", root.getChildFile ("user").getFullPathName().toRawUTF8(), 1);
        setenv ("VORQ_UPDATE_URL", "http://127.0.0.1:9/", 1);
    }

    ~TemporaryAppData()
    {
        unsetenv ("VORQ_COMMON_APPDATA");
        unsetenv ("VORQ_USER_APPDATA");
        unsetenv ("VORQ_UPDATE_URL");
        root.deleteRecursively();
    }

    const juce::File root;
};

inline void setRawParameter (PluginAudioProcessor& processor, const juce::String& id, float rawValue)
{
    auto* parameter = processor.valueTreeState.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (rawValue));
}

inline float rawParameter (PluginAudioProcessor& processor, const juce::String& id)
{
    return processor.valueTreeState.getRawParameterValue (id)->load();
}

/** A processor over temporary folders whose effect engine is switched out of the
    signal path (series routing, chorus and both delay lines muted), so that only the
    processor's own stages act on the audio.
*/
class ProcessorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<PluginAudioProcessor>();
    }

    void bypassEngine()
    {
        setRawParameter (*processor, "chorus_SerPar", 0.0f);
        setRawParameter (*processor, "chorus_Mute", 1.0f);
        setRawParameter (*processor, "delay_Mute1", 1.0f);
        setRawParameter (*processor, "delay_Mute2", 1.0f);
    }

    TemporaryAppData appData;
    std::unique_ptr<PluginAudioProcessor> processor;
};
