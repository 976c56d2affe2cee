#include "ProcessorTestSupport.h"

#include "HostileXmlTexts.h"
#include "presets/PresetManager.h"

#include <functional>
#include <pthread.h>

namespace
{
constexpr size_t stateSizeLimit = (size_t) 1 << 20;
constexpr size_t windowsDefaultStackSize = (size_t) 1 << 20;

const juce::String parameterElement ("<PARAM id=\"delay_Mix1\" value=\"3\"/>");

/** Runs the step on a new thread with the given stack size and waits for it. */
void runWithStackSize (size_t stackSize, std::function<void()> step)
{
    pthread_attr_t attributes;
    pthread_attr_init (&attributes);
    pthread_attr_setstacksize (&attributes, stackSize);

    pthread_t thread;
    const auto created = pthread_create (&thread, &attributes, [] (void* argument) -> void*
    {
        (*static_cast<std::function<void()>*> (argument))();
        return nullptr;
    }, &step);

    pthread_attr_destroy (&attributes);
    ASSERT_EQ (created, 0);
    pthread_join (thread, nullptr);
}

class HostileStateTest : public ProcessorTest
{
protected:
    juce::MemoryBlock currentBlob()
    {
        juce::MemoryBlock blob;
        processor->getStateInformation (blob);
        return blob;
    }

    void prepareForRestore()
    {
        setRawParameter (*processor, "delay_Mix1", 77.0f);
        processor->presetManager->stateRestored = false;
    }

    void restore (const juce::MemoryBlock& blob)
    {
        processor->setStateInformation (blob.getData(), (int) blob.getSize());
    }

    void expectRefused (const juce::MemoryBlock& blob, const juce::String& what)
    {
        SCOPED_TRACE (what);
        prepareForRestore();
        const auto before = currentBlob();

        restore (blob);

        EXPECT_EQ (currentBlob(), before) << "the state is left untouched";
        EXPECT_FALSE (processor->presetManager->stateRestored.load());
        EXPECT_FALSE (processor->restoringState.load());
    }

    void expectAccepted (const juce::String& text)
    {
        SCOPED_TRACE (text.substring (0, 100));
        prepareForRestore();

        restore (stateBlobOf (text));

        EXPECT_EQ (rawParameter (*processor, "delay_Mix1"), 3.0f) << "the delay mix comes from the restored state";
        EXPECT_TRUE (processor->presetManager->stateRestored.load());
    }
};

TEST_F (HostileStateTest, EveryHostileTextIsRefusedAndLeavesTheStateUntouched)
{
    for (const auto& hostile : hostileXmlTexts ("parametros", parameterElement, stateSizeLimit))
        expectRefused (stateBlobOf (hostile.text), hostile.description);
}

TEST_F (HostileStateTest, FourThousandNestedElementsAreRefusedOnAThreadWithAOneMebibyteStack)
{
    const auto blob = stateBlobOf ("<parametros>" + juce::String::repeatedString ("<a>", 4000));
    prepareForRestore();
    const auto before = currentBlob();

    runWithStackSize (windowsDefaultStackSize, [&] { restore (blob); });

    EXPECT_EQ (currentBlob(), before) << "the state is left untouched";
    EXPECT_FALSE (processor->presetManager->stateRestored.load());
}

TEST_F (HostileStateTest, AStateTextOfOneMebibyteLoadsAndOneByteMoreIsRefused)
{
    const juce::String open ("<parametros>");
    const juce::String close ("</parametros>");
    const auto paddingToTheLimit = (int) stateSizeLimit - (open + parameterElement + close).length();
    const auto atTheLimit = open + parameterElement + juce::String::repeatedString (" ", paddingToTheLimit) + close;
    ASSERT_EQ (atTheLimit.getNumBytesAsUTF8(), stateSizeLimit);

    expectAccepted (atTheLimit);
    expectRefused (stateBlobOf (open + parameterElement + juce::String::repeatedString (" ", paddingToTheLimit + 1) + close), "one byte over");
}

TEST_F (HostileStateTest, WellFormedTextsWithReferencesCommentsNestingOrBytesAfterTheRootStillLoad)
{
    const juce::String acceptedTexts[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <!-- saved --> <parametros>" + parameterElement + "</parametros>",
        "<parametros path='R&amp;B &lt;&gt;&quot;&apos; &AMP; &#233;&#xE9;&#X1F600;'>" + parameterElement + "</parametros>",
        "<parametros>" + parameterElement + "<![CDATA[ <a> & ]]><!-- note -->text &#10;</parametros>",
        "<parametros>" + parameterElement + juce::String::repeatedString ("<a>", 31) + juce::String::repeatedString ("</a>", 31) + "</parametros>",
        "<parametros>" + parameterElement + "</parametros> bytes after the root are never read: <!DOCTYPE & <",
    };

    for (const auto& text : acceptedTexts)
        expectAccepted (text);
}

TEST_F (HostileStateTest, APathWithEveryKindOfEscapedCharacterSurvivesARoundTrip)
{
    const auto path = juce::String::fromUTF8 ("/presets/R&B <\"Cr\xc3\xa8me\"> \xf0\x9f\x8e\xb8\t'x'.preset");
    processor->valueTreeState.state.setProperty ("path", path, nullptr);
    const auto saved = currentBlob();

    TemporaryAppData otherFolders;
    PluginAudioProcessor other;
    other.setStateInformation (saved.getData(), (int) saved.getSize());

    EXPECT_EQ (other.valueTreeState.state["path"].toString(), path);
    juce::MemoryBlock again;
    other.getStateInformation (again);
    EXPECT_EQ (again, saved) << "get, set, get gives the same bytes";
}
} // namespace
