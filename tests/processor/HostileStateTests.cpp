/*
 * Feeds crafted state blobs to setStateInformation and checks that each one is either taken whole
 * or refused with nothing changed. Every check starts from prepareForRestore, which sets
 * delay_Mix1 to 77 and clears the preset manager's stateRestored flag. A restore that reads the
 * body's value of 3 and raises the flag can then be told apart from one that left the processor
 * alone. expectRefused compares the whole saved state before and after. expectAccepted also saves
 * what was read and restores it again, proving the round trip. The remaining tests probe the size
 * limit, deep nesting on a small stack and escaped characters carried between two instances.
 */
#include "ProcessorTestSupport.h"

#include "HostileXmlTexts.h"
#include "presets/OutsideXmlReader.h"
#include "presets/PresetManager.h"

#include <functional>
#include <pthread.h>

namespace
{
// One mebibyte, 1 << 20 = 1,048,576 bytes; the test below shows a text of exactly this many bytes
// loads and one byte more is refused.
constexpr size_t stateSizeLimit = (size_t) 1 << 20;
// The same number used as a thread stack size, so deeply nested input is read with no more stack
// than this.
constexpr size_t windowsDefaultStackSize = (size_t) 1 << 20;

// Body put into every crafted text; its value 3 differs from the 77 set by prepareForRestore, so
// reading back 3 proves the body was taken.
const juce::String parameterElement ("<PARAM id=\"delay_Mix1\" value=\"3\"/>");
const juce::String stateRoot ("parametros");

/** Runs the step on a new thread with the given stack size and waits for it. */
void runWithStackSize (size_t stackSize, std::function<void()> step)
{
    pthread_attr_t attributes;
    pthread_attr_init (&attributes);
    pthread_attr_setstacksize (&attributes, stackSize);

    pthread_t thread;
    // The lambda captures nothing, so it converts to the plain function pointer pthread_create
    // needs; step is passed by address, which stays valid because pthread_join below waits before
    // step goes out of scope.
    const auto created = pthread_create (&thread, &attributes, [] (void* argument) -> void*
    {
        (*static_cast<std::function<void()>*> (argument))();
        return nullptr;
    }, &step);

    // Destroying the attributes after creation does not affect the thread already started with
    // them.
    pthread_attr_destroy (&attributes);
    // On failure ASSERT_EQ returns from this function, so the join is skipped when no thread
    // exists.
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

        // Comparing the whole saved blob catches a change to any parameter or to the path, not
        // just delay_Mix1.
        EXPECT_EQ (currentBlob(), before) << "the state is left untouched";
        EXPECT_FALSE (processor->presetManager->stateRestored.load());
        // A refused restore must also not leave the processor marked as still restoring.
        EXPECT_FALSE (processor->restoringState.load());
    }

    void expectAccepted (const juce::MemoryBlock& blob, const juce::String& what)
    {
        SCOPED_TRACE (what);
        prepareForRestore();

        restore (blob);

        EXPECT_EQ (rawParameter (*processor, "delay_Mix1"), 3.0f) << "the delay mix comes from the restored state";
        EXPECT_TRUE (processor->presetManager->stateRestored.load());

        // Saving and restoring again checks that anything the reader accepted is written in a form
        // it accepts too.
        const auto saved = currentBlob();
        restore (saved);
        EXPECT_EQ (currentBlob(), saved) << "what was accepted saves a state that reads back";
    }

    void expectAccepted (const juce::String& text)
    {
        // The description is cut to the first 100 characters to keep the trace short for the long
        // texts.
        expectAccepted (stateBlobOf (text), text.substring (0, 100));
    }
};

TEST_F (HostileStateTest, EveryHostileTextIsReadWithinBoundsOrRefusedLeavingTheStateUntouched)
{
    for (const auto& hostile : hostileXmlTexts (stateRoot.toStdString(), parameterElement.toStdString(), stateSizeLimit))
    {
        if (hostile.isWellFormed)
            expectAccepted (stateBlobOf (hostile.text), hostile.description);
        else
            expectRefused (stateBlobOf (hostile.text), hostile.description);
    }
}

TEST_F (HostileStateTest, FourThousandNestedElementsAreRefusedOnAThreadWithAOneMebibyteStack)
{
    // 4,000 opened elements that are never closed, so the text is malformed and also deep enough
    // to exhaust a small stack if read by recursion.
    const auto blob = stateBlobOf ("<parametros>" + juce::String::repeatedString ("<a>", 4000));
    prepareForRestore();
    const auto before = currentBlob();

    // The restore runs on a thread with a one-mebibyte stack; a reader that uses stack per nesting
    // level would crash here before refusing.
    runWithStackSize (windowsDefaultStackSize, [&] { restore (blob); });

    EXPECT_EQ (currentBlob(), before) << "the state is left untouched";
    EXPECT_FALSE (processor->presetManager->stateRestored.load());
}

TEST_F (HostileStateTest, AStateTextOfOneMebibyteLoadsAndOneByteMoreIsRefused)
{
    const juce::String open ("<parametros>");
    const juce::String close ("</parametros>");
    // All characters are ASCII, so length equals bytes: 12 + 34 + 13 = 59 bytes of markup, so the
    // padding is 1,048,576 - 59 = 1,048,517 spaces.
    const auto paddingToTheLimit = (int) stateSizeLimit - (open + parameterElement + close).length();
    const auto atTheLimit = open + parameterElement + juce::String::repeatedString (" ", paddingToTheLimit) + close;
    ASSERT_EQ (atTheLimit.getNumBytesAsUTF8(), stateSizeLimit);

    expectAccepted (atTheLimit);
    // One more space gives 1,048,577 bytes, one over the limit.
    expectRefused (stateBlobOf (open + parameterElement + juce::String::repeatedString (" ", paddingToTheLimit + 1) + close), "one byte over");
}

TEST_F (HostileStateTest, WellFormedTextsWithReferencesCommentsNestingOrBytesAfterTheRootStillLoad)
{
    // Declarations and comments before the root, every predefined entity with decimal and hex
    // references, CDATA and comments inside the root, 31 nested elements, and trailing bytes after
    // the root end must all be read.
    const juce::String acceptedTexts[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <!-- saved --> <parametros>" + parameterElement + "</parametros>",
        "<parametros path='R&amp;B &lt;&gt;&quot;&apos; &#233;&#xE9;&#x1F600;'>" + parameterElement + "</parametros>",
        "<parametros>" + parameterElement + "<![CDATA[ <a> & ]]><!-- note -->text &#10;</parametros>",
        "<parametros>" + parameterElement + juce::String::repeatedString ("<a>", 31) + juce::String::repeatedString ("</a>", 31) + "</parametros>",
        "<parametros>" + parameterElement + "</parametros> bytes after the root are never read: <!DOCTYPE & <",
    };

    for (const auto& text : acceptedTexts)
        expectAccepted (text);
}

TEST_F (HostileStateTest, WhatARestoreAcceptsAlwaysSavesAStateThatReadsBack)
{
    // U+10FFFD takes four bytes in the text read and ten ("&#1114109;") in the text written.
    const std::string widest ("\xf4\x8f\xbf\xbd");
    // Each path character takes four bytes here, so the path reaches its maximum length in
    // characters with the most bytes possible.
    const auto longestPath = repeated (widest, OutsideXmlReader::maximumPathLength);
    const auto longestValue = "1" + repeated (widest, OutsideXmlReader::maximumParameterTextLength - 1);
    std::string laterParameters;

    for (int i = 0; i < 256; ++i)
    {
        // The ids 1000 to 1255 take four characters each, so adding maximumParameterTextLength - 4
        // wide characters makes each id exactly the maximum length.
        const auto number = std::to_string (1000 + i);
        laterParameters += "<PARAM id=\"" + number + repeated (widest, OutsideXmlReader::maximumParameterTextLength - 4)
                         + "\" value=\"" + longestValue + "\"/>";
    }

    const auto largest = "<parametros path=\"" + longestPath + "\">" + laterParameters + parameterElement.toStdString() + "</parametros>";
    expectAccepted (stateBlobOf (largest), "the longest path and the most and longest parameters");
    // Even with every character growing from four to ten bytes on save, the saved state stays
    // under the read limit.
    EXPECT_LT (currentBlob().getSize(), stateSizeLimit);

    // 200 bytes are left for the markup around the path, which adds 18 + 2 + 34 + 13 = 67 bytes,
    // so the text stays under the limit.
    const auto pathFillingTheLimit = std::string (stateSizeLimit - 200, 'p');

    for (const auto& path : { longestPath + "p", pathFillingTheLimit })
    {
        const auto blob = stateBlobOf ("<parametros path=\"" + path + "\">" + parameterElement.toStdString() + "</parametros>");
        prepareForRestore();
        restore (blob);

        // These paths may be refused; only when one is taken must its saved form read back.
        if (processor->presetManager->stateRestored.load())
        {
            const auto saved = currentBlob();
            // Clearing the flag lets the second restore's success show on its own.
            processor->presetManager->stateRestored = false;
            restore (saved);
            EXPECT_TRUE (processor->presetManager->stateRestored.load()) << "a state of " << saved.getSize() << " bytes was saved that cannot be read back";
        }
    }
}

TEST_F (HostileStateTest, ATextWithAByteOrderMarkCommentsAndWindowsLineEndsLoads)
{
    expectAccepted (stateBlobOf ("\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- c -->\r\n<parametros>\r\n  "
                                 + parameterElement.toStdString() + "\r\n</parametros>\r\n"),
                    "a byte-order mark, CRLF and a comment");
}

TEST_F (HostileStateTest, APathWithEveryKindOfEscapedCharacterSurvivesARoundTrip)
{
    // The path mixes every character that needs escaping in an attribute with multi-byte UTF-8
    // characters, a tab and apostrophes.
    const auto path = juce::String::fromUTF8 ("/presets/R&B <\"Cr\xc3\xa8me\"> \xf0\x9f\x8e\xb8\t'x'.preset");
    processor->valueTreeState.state.setProperty ("path", path, nullptr);
    const auto saved = currentBlob();

    // A second instance with its own temporary folders reads the state, so the result cannot come
    // from anything the first instance still holds.
    TemporaryAppData otherFolders;
    PluginAudioProcessor other;
    other.setStateInformation (saved.getData(), (int) saved.getSize());

    EXPECT_EQ (other.valueTreeState.state["path"].toString(), path);
    juce::MemoryBlock again;
    other.getStateInformation (again);
    EXPECT_EQ (again, saved) << "get, set, get gives the same bytes";
}
} // namespace
