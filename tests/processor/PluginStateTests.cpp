/*
 * Tests the processor's saved-state blob: a four-byte magic, a little-endian length, one line of
 * XML and a trailing zero byte. PluginStateTest wraps getStateInformation and setStateInformation
 * and takes byte snapshots, so most tests compare bytes before and after a restore and check the
 * presetManager's stateRestored flag and the processor's restoringState flag. HostNotifications
 * records what a host would be told during a restore. The later tests feed malformed, foreign,
 * non-finite and randomly mutated input. Each blob must be refused whole with the state unchanged,
 * or accepted with finite in-range values that save back to the same bytes.
 */
#include "HostileXmlTexts.h"
#include "ProcessorTestSupport.h"

#include "presets/PresetManager.h"

#include <algorithm>
#include <functional>
#include <random>
#include <thread>
#include <utility>
#include <vector>

namespace
{
// Builds a well-formed blob, then overwrites its second 32-bit word, the length field, so the
// header can claim a length the text does not have. The swap keeps the field little-endian on
// big-endian hosts, and a negative argument such as -20 becomes a very large unsigned count.
juce::MemoryBlock blobWithLengthField (int lengthField, const juce::String& xmlText)
{
    auto blob = stateBlobOf (xmlText);
    static_cast<juce::uint32*> (blob.getData())[1] = juce::ByteOrder::swapIfBigEndian ((juce::uint32) lengthField);
    return blob;
}

juce::String textOf (const juce::MemoryBlock& blob)
{
    // Reads the XML between the eight header bytes and the trailing zero, so a blob of 100 bytes
    // yields 91 bytes of text.
    return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int) blob.getSize() - 9);
}

class PluginStateTest : public ProcessorTest
{
protected:
    juce::MemoryBlock currentBlob()
    {
        // A fresh block on each call, so two snapshots compare by value.
        juce::MemoryBlock blob;
        processor->getStateInformation (blob);
        return blob;
    }

    void restore (const juce::MemoryBlock& blob)
    {
        processor->setStateInformation (blob.getData(), (int) blob.getSize());
    }

    void expectRestoreIsIgnored (const void* data, int size, const juce::String& what)
    {
        SCOPED_TRACE (what);
        // Moves delay_Mix1 to 77 first so the snapshot differs from a default state. Clearing
        // stateRestored means a restore that slipped through would show as a set flag. A refused
        // blob must leave the bytes equal, the flag false and restoringState cleared.
        setRawParameter (*processor, "delay_Mix1", 77.0f);
        const auto before = currentBlob();
        processor->presetManager->stateRestored = false;

        processor->setStateInformation (data, size);

        EXPECT_EQ (currentBlob(), before) << "the state is left untouched";
        EXPECT_FALSE (processor->presetManager->stateRestored.load());
        EXPECT_FALSE (processor->restoringState.load());
    }

    std::vector<juce::RangedAudioParameter*> switches()
    {
        std::vector<juce::RangedAudioParameter*> found;

        // Collects the boolean parameters. The reference form of dynamic_cast throws std::bad_cast
        // if one is not a RangedAudioParameter, so the test fails instead of going on with a null
        // pointer.
        for (auto* parameter : processor->getParameters())
            if (parameter->isBoolean())
                found.push_back (&dynamic_cast<juce::RangedAudioParameter&> (*parameter));

        return found;
    }
};

/** Records every parameter change a host is told of, on whichever thread it comes. */
struct HostNotifications : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override
    {
        // Locked because one restore path in the switch test runs on a separate thread, so
        // notifications may arrive off the message thread.
        const juce::ScopedLock lock (mutex);
        changes.push_back ({ index, newValue });
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    /** The changes told since the last call, by parameter index. */
    std::vector<std::pair<int, float>> taken()
    {
        const juce::ScopedLock lock (mutex);
        // Empties the list under the lock and sorts by index, then value, so the comparison does
        // not depend on the order in which notifications came.
        auto told = std::exchange (changes, {});
        std::sort (told.begin(), told.end());
        return told;
    }

    juce::CriticalSection mutex;
    std::vector<std::pair<int, float>> changes;
};

TEST_F (PluginStateTest, TheBlobIsMagicLengthSingleLineXmlAndATrailingZero)
{
    const auto blob = currentBlob();
    const auto* bytes = static_cast<const unsigned char*> (blob.getData());
    // Nine is the smallest size with any text: eight header bytes plus the trailing zero.
    ASSERT_GT (blob.getSize(), 9u);

    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes, 4), "VC2!");
    // The length field counts only the XML text, not the header or the trailing zero.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    const auto text = juce::String::fromUTF8 ((const char*) bytes + 8, (int) blob.getSize() - 9);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <parametros>")) << text;
    EXPECT_FALSE (text.containsAnyOf ("\r\n")) << "the XML stands on one line";
    EXPECT_TRUE (text.endsWith ("</parametros>"));
    EXPECT_TRUE (text.contains ("<PARAM id=\"delay_Pan2\" value=\"0.0\"/>")) << text;
    // A state with no preset path carries no path attribute at all.
    EXPECT_FALSE (text.contains ("path="));
}

TEST_F (PluginStateTest, GettingAnotherBlobReplacesWhatTheBlockHeld)
{
    juce::MemoryBlock blob;
    // Prefilling 100000 bytes of 0xAB shows that the block ends up exactly the blob's size, with
    // no leftover bytes after it.
    blob.setSize (100000, false);
    blob.fillWith (0xAB);
    processor->getStateInformation (blob);
    EXPECT_EQ (blob, currentBlob());
}

TEST_F (PluginStateTest, ARoundTripRestoresEveryParameterAndThePathAndReportsTheRestore)
{
    juce::Random random (42);
    juce::StringArray ids;

    for (auto* parameter : processor->getParameters())
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
        ids.add (withId->paramID);
        const auto steps = withId->getNumSteps();
        // Picks a value on each parameter's step grid. With 3 steps, nextInt gives 0, 1 or 2 and
        // the value sent is 0, 0.5 or 1.
        withId->setValueNotifyingHost ((float) random.nextInt (steps) / (float) (steps - 1));
    }

    // The path is set before saving so the round trip must carry it as well as the parameters.
    processor->valueTreeState.state.setProperty ("path", "/presets/Some Preset.preset", nullptr);
    const auto saved = currentBlob();

    std::map<juce::String, float> expected;
    for (const auto& id : ids)
        expected[id] = rawParameter (*processor, id);

    // The second processor gets its own temporary folders. Declared first, they outlive it because
    // locals are destroyed in reverse order.
    TemporaryAppData otherFolders;
    PluginAudioProcessor other;
    // Cleared so that only this restore can set it.
    other.presetManager->stateRestored = false;
    other.setStateInformation (saved.getData(), (int) saved.getSize());

    for (const auto& id : ids)
        EXPECT_EQ (rawParameter (other, id), expected[id]) << id;

    EXPECT_EQ (other.valueTreeState.state["path"].toString(), "/presets/Some Preset.preset");
    EXPECT_TRUE (other.presetManager->stateRestored.load());
    EXPECT_FALSE (other.restoringState.load());

    juce::MemoryBlock again;
    other.getStateInformation (again);
    // The second save must match the first byte for byte, so a load loses and reformats nothing.
    EXPECT_EQ (again, saved) << "get, set, get gives the same bytes";
}

TEST_F (PluginStateTest, AfterARestoreEverySwitchReadsBackExactlyItsRestoredValueWhateverAHostSetBefore)
{
    struct Path
    {
        const char* name;
        std::function<void (const juce::MemoryBlock&)> restore;
    };

    const auto presetFile = appData.root.getChildFile ("switches.preset");

    // Three ways a state reaches the processor: a host restore on the message thread, one on a
    // separate thread joined at once, and a preset file written with the blob's bytes and loaded
    // through the preset manager.
    const Path paths[] = {
        { "a host state restored on the message thread",
          [this] (const juce::MemoryBlock& blob) { restore (blob); } },
        { "a host state restored on a thread of the host's",
          [this] (const juce::MemoryBlock& blob) { std::thread ([&] { restore (blob); }).join(); } },
        { "a preset load",
          [this, presetFile] (const juce::MemoryBlock& blob)
          {
              ASSERT_TRUE (presetFile.replaceWithData (blob.getData(), blob.getSize()));
              ASSERT_TRUE (processor->presetManager->loadPresetFile (presetFile.getFullPathName()));
          } },
    };

    // A host may leave a switch at any normalised value that means the same: 0.31 is
    // off, 0.69 on.
    struct Case
    {
        float hostValue;
        bool restoredOn;
    };

    // Each host value is paired with both restored states. Host 0.31 against a restored off state
    // is the same setting in different numbers, yet the parameter must still read back exactly 0.
    constexpr Case cases[] = { { 0.31f, false }, { 0.31f, true }, { 0.69f, false }, { 0.69f, true },
                               { 0.0f, false }, { 1.0f, true } };

    HostNotifications notifications;

    for (const auto& path : paths)
    {
        for (const auto& c : cases)
        {
            const auto restored = c.restoredOn ? 1.0f : 0.0f;
            SCOPED_TRACE (juce::String (path.name) + ", the host's value " + juce::String (c.hostValue)
                          + " before, the state's switches " + (c.restoredOn ? "on" : "off"));

            // Sets every switch to the state to be saved, then takes the blob, then moves the
            // switches to the host's value. The restore must then overwrite a value that differs
            // in number even where it agrees in meaning.
            for (auto* parameter : switches())
                parameter->setValueNotifyingHost (restored);

            const auto blob = currentBlob();

            for (auto* parameter : switches())
                parameter->setValueNotifyingHost (c.hostValue);

            // The listener is attached only around the restore, so the setup changes above are not
            // recorded.
            processor->addListener (&notifications);
            path.restore (blob);
            processor->removeListener (&notifications);

            std::vector<std::pair<int, float>> expected;

            for (auto* parameter : switches())
            {
                EXPECT_EQ (parameter->getValue(), restored)
                    << "a host reads back " << parameter->getValue() << " for " << parameter->paramID
                    << ", whose restored state is " << (c.restoredOn ? "on" : "off");

                // Example: host value 0.31 with the state off differs from 0, so one notification
                // carrying 0 is expected; host value 0 with the state off expects none.
                if (c.hostValue != restored)
                    expected.push_back ({ parameter->getParameterIndex(), restored });
            }

            EXPECT_EQ (notifications.taken(), expected)
                << "the host is told once of each switch that moved, with its restored value, and of nothing else";
        }
    }
}

TEST_F (PluginStateTest, RestoringStateIsSetForTheWholeRestoreAndClearedAfterIt)
{
    // Reads restoringState at the moment the tree-state listener fires. This shows the flag is set
    // while parameter values are being written, not only before or after.
    struct Watcher : juce::AudioProcessorValueTreeState::Listener
    {
        explicit Watcher (PluginAudioProcessor& p) : processor (p) {}
        void parameterChanged (const juce::String&, float) override { sawRestoring = processor.restoringState.load(); }
        PluginAudioProcessor& processor;
        bool sawRestoring = false;
    } watcher (*processor);

    const auto blob = stateBlobOf ("<parametros><PARAM id=\"delay_Mix2\" value=\"12\"/></parametros>");
    processor->valueTreeState.addParameterListener ("delay_Mix2", &watcher);
    restore (blob);
    processor->valueTreeState.removeParameterListener ("delay_Mix2", &watcher);

    EXPECT_TRUE (watcher.sawRestoring);
    EXPECT_FALSE (processor->restoringState.load());
    EXPECT_EQ (rawParameter (*processor, "delay_Mix2"), 12.0f);
}

TEST_F (PluginStateTest, ARootTagInOtherLetterCaseIsAcceptedAndMissingParamChildrenKeepTheirValues)
{
    // chorus_Rate gets a value the blob does not mention, to show that it survives.
    setRawParameter (*processor, "chorus_Rate", 3.0f);
    restore (stateBlobOf ("<PARAMETROS><PARAM id=\"delay_Filter\" value=\"25\"/></PARAMETROS>"));

    EXPECT_EQ (rawParameter (*processor, "delay_Filter"), 25.0f);
    EXPECT_EQ (rawParameter (*processor, "chorus_Rate"), 3.0f) << "a parameter without a PARAM child keeps its value";
    EXPECT_TRUE (processor->presetManager->stateRestored.load());
}

TEST_F (PluginStateTest, TheInputGainFollowsARestoreAtOnce)
{
    // Only the processor's own stages act on the buffer, so the input gain is the one thing
    // scaling the sample.
    bypassEngine();
    processor->prepareToPlay (48000.0, 64);
    // Restored before any processing. The first sample of the first block must already be scaled
    // by the +6 dB this test expects for a raw input gain of 100; the 1e-6 tolerance leaves no
    // room for a ramp from the earlier gain.
    restore (stateBlobOf ("<parametros><PARAM id=\"gain_Input\" value=\"100\"/></parametros>"));

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    buffer.setSample (0, 0, 0.25f);
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);
    EXPECT_NEAR (buffer.getSample (0, 0), 0.25f * juce::Decibels::decibelsToGain (6.0f), 1.0e-6f);
}

TEST_F (PluginStateTest, BadBlobsLeaveTheStateUntouchedAndAreNotReportedAsRestores)
{
    const juce::String goodXml = "<parametros><PARAM id=\"delay_Mix1\" value=\"3\"/></parametros>";
    const auto good = stateBlobOf (goodXml);

    expectRestoreIsIgnored (nullptr, 0, "empty");
    // Eight bytes hold only the header, with no room for text or the trailing zero.
    expectRestoreIsIgnored (good.getData(), 8, "exactly eight bytes");
    // A negative size must be refused like an empty one.
    expectRestoreIsIgnored (good.getData(), -5, "negative size");

    auto wrongMagic = good;
    static_cast<char*> (wrongMagic.getData())[0] = 'W';
    expectRestoreIsIgnored (wrongMagic.getData(), (int) wrongMagic.getSize(), "wrong magic");

    const auto zeroLength = blobWithLengthField (0, goodXml);
    expectRestoreIsIgnored (zeroLength.getData(), (int) zeroLength.getSize(), "length field 0");

    // -20 stored unsigned becomes a length far beyond the data.
    const auto negativeLength = blobWithLengthField (-20, goodXml);
    expectRestoreIsIgnored (negativeLength.getData(), (int) negativeLength.getSize(), "negative length field");

    const auto truncated = good;
    // The header still states the full length while the size passed is 20 bytes short, so the
    // declared text runs past the end.
    expectRestoreIsIgnored (truncated.getData(), (int) truncated.getSize() - 20, "length larger than the data");

    const auto unparsable = stateBlobOf ("<parametros><PARAM id=");
    expectRestoreIsIgnored (unparsable.getData(), (int) unparsable.getSize(), "unparsable XML");

    const auto notXml = stateBlobOf ("just some words");
    expectRestoreIsIgnored (notXml.getData(), (int) notXml.getSize(), "not XML");

    // The root tag is matched regardless of letter case, but a different word is refused.
    const auto wrongRoot = stateBlobOf ("<parameters><PARAM id=\"delay_Mix1\" value=\"3\"/></parameters>");
    expectRestoreIsIgnored (wrongRoot.getData(), (int) wrongRoot.getSize(), "wrong root");
}

TEST_F (PluginStateTest, ABlobWithoutParamChildrenReplacesTheTreeButKeepsEveryParameter)
{
    setRawParameter (*processor, "delay_Pan1", -50.0f);
    // An empty root is still accepted: values stay, and the tree is rebuilt with the 34 PARAM
    // children the test expects.
    restore (stateBlobOf ("<parametros/>"));

    EXPECT_EQ (rawParameter (*processor, "delay_Pan1"), -50.0f);
    EXPECT_EQ (processor->valueTreeState.copyState().getNumChildren(), 34)
        << "every parameter gets its PARAM child back";
    EXPECT_TRUE (processor->presetManager->stateRestored.load());
}

TEST_F (PluginStateTest, HundredThousandCorruptedAndTruncatedBlobsNeverCrashAndAlwaysClearTheFlag)
{
    // delay_Mix1 at 77 makes the original blob differ from a default state.
    setRawParameter (*processor, "delay_Mix1", 77.0f);
    const auto original = currentBlob();
    std::mt19937 generator (20261212);

    for (int round = 0; round < 100000; ++round)
    {
        auto blob = original;
        auto* bytes = static_cast<unsigned char*> (blob.getData());
        const auto size = (int) blob.getSize();

        // Chooses one of four kinds of damage, each in roughly a quarter of the rounds.
        switch (generator() % 4)
        {
            case 0: // a few random bytes
                // Runs one to four times, overwriting random bytes anywhere, header included.
                for (int n = 1 + (int) (generator() % 4); --n >= 0;)
                    bytes[generator() % (unsigned) size] = (unsigned char) generator();
                break;
            case 1: // the length field
                // Puts any 32-bit value into the length field.
                static_cast<juce::uint32*> (blob.getData())[1] = (juce::uint32) generator();
                break;
            case 2: // bit flips in the text
                for (int n = 1 + (int) (generator() % 8); --n >= 0;)
                    bytes[8 + generator() % (unsigned) (size - 8)] ^= (unsigned char) (1u << (generator() % 8));
                break;
            default: // nothing changed, only cut short
                break;
        }

        // In about one round of three, the size passed is cut to anywhere from 0 to the full size,
        // on top of any other damage; otherwise the full size is passed.
        const auto length = (generator() % 3 == 0) ? (int) (generator() % (unsigned) (size + 1)) : size;
        processor->setStateInformation (blob.getData(), length);
        // Whatever happened to the blob, the restoring flag must be clear once setStateInformation
        // returns.
        ASSERT_FALSE (processor->restoringState.load()) << "round " << round;
    }

    // After every round, the original blob must still be accepted and reproduce itself exactly.
    processor->presetManager->stateRestored = false;
    restore (original);
    EXPECT_EQ (currentBlob(), original) << "the processor still takes a good blob after all that";
    EXPECT_TRUE (processor->presetManager->stateRestored.load());
}
TEST_F (PluginStateTest, AValueThatIsNoFiniteNumberNeverReachesAParameter)
{
    struct Case
    {
        const char* id;
        const char* text;
    };

    // "1e999" overflows even a double, and "-1e40" is finite as a double but beyond the range of
    // float, so every text here would become a non-finite float.
    const Case cases[] = {
        { "power", "nan" },
        { "chorus_Mute", "NaN" },
        { "delay_Mute1", "inf" },
        { "delay_Mix1", "-inf" },
        { "gain_Input", "1e999" },
        { "delay_Pan2", "-1e40" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + "=" + c.text);
        // Starts each case at raw 1, so a rejected value visibly leaves 1 in place.
        setRawParameter (*processor, c.id, 1.0f);
        // delay_Filter starts at 40 and the blob asks for 25, showing that the rest of the same
        // blob is still applied.
        setRawParameter (*processor, "delay_Filter", 40.0f);

        restore (stateBlobOf (juce::String ("<parametros><PARAM id=\"") + c.id + "\" value=\"" + c.text
                              + "\"/><PARAM id=\"delay_Filter\" value=\"25\"/></parametros>"));

        EXPECT_EQ (rawParameter (*processor, c.id), 1.0f) << "the parameter keeps its value";
        EXPECT_EQ (rawParameter (*processor, "delay_Filter"), 25.0f) << "the rest of the state is restored";
        EXPECT_TRUE (processor->presetManager->stateRestored.load());
        // Searches the saved text in any letter case, so no spelling of the rejected text, such as
        // NaN, reaches the host.
        EXPECT_FALSE (textOf (currentBlob()).containsIgnoreCase (c.text)) << "the host is never sent the value";
    }
}

TEST_F (PluginStateTest, ARestoredStateKeepsOnlyWhatThePluginOwns)
{
    // The blob mixes foreign attributes, a duplicate PARAM, a PARAM nested in an unknown element,
    // a comment, a processing instruction and loose text.
    restore (stateBlobOf ("<parametros path=\"/presets/A.preset\" colour=\"red\">"
                          "<PARAM id=\"delay_Mix1\" value=\"10\" note=\"x\"/>"
                          "<PARAM id=\"delay_Mix2\" value=\"30\"/>"
                          "<PARAM id=\"delay_Mix2\" value=\"40\"/>"
                          "<extra><PARAM id=\"chorus_Rate\" value=\"1\"/></extra>"
                          "<!-- comment --><?note text?>text"
                          "</parametros>"));

    EXPECT_EQ (rawParameter (*processor, "delay_Mix1"), 10.0f);
    EXPECT_EQ (rawParameter (*processor, "delay_Mix2"), 30.0f) << "the first PARAM of an ID is used";
    // chorus_Rate stays at 50, its value before the restore, because only direct children of the
    // root are read.
    EXPECT_EQ (rawParameter (*processor, "chorus_Rate"), 50.0f) << "a PARAM outside the root's children is foreign";

    const auto saved = currentBlob();
    const auto text = textOf (saved);

    // None of the foreign names or contents may appear in the next save.
    for (const auto* foreign : { "colour", "note", "extra", "comment", "text" })
        EXPECT_FALSE (text.contains (foreign)) << foreign << " travelled into the next save: " << text;

    EXPECT_EQ (processor->valueTreeState.state["path"].toString(), "/presets/A.preset");
    EXPECT_EQ (processor->valueTreeState.state.getNumChildren(), 34);
    // path is the only attribute the root keeps.
    EXPECT_EQ (processor->valueTreeState.state.getNumProperties(), 1);

    // Restoring the cleaned save must give the same bytes again.
    restore (saved);
    EXPECT_EQ (currentBlob(), saved) << "saving and reloading changes no value";
}

TEST_F (PluginStateTest, AParameterOfALaterVersionSurvivesARestoreAndASave)
{
    restore (stateBlobOf ("<parametros>"
                          "<PARAM id=\"delay_Mix1\" value=\"10\"/>"
                          "<PARAM id=\"later_Drive\" value=\"0.25\" note=\"x\"/>"
                          "<PARAM id=\"later_Drive\" value=\"0.5\"/>"
                          "<PARAM id=\"later_Width\" value=\"nan\"/>"
                          "</parametros>"));

    const auto saved = currentBlob();
    const auto text = textOf (saved);

    // The first later_Drive is kept with its value text as written and without its note attribute.
    EXPECT_TRUE (text.contains ("<PARAM id=\"later_Drive\" value=\"0.25\"/>")) << "the unknown parameter is kept with its id and value only: " << text;
    EXPECT_FALSE (text.contains ("0.5\"")) << "only the first PARAM of an ID is kept";
    // A non-finite value drops an unknown parameter entirely.
    EXPECT_FALSE (text.contains ("later_Width")) << "a value that is no finite number stays missing";
    EXPECT_EQ (rawParameter (*processor, "delay_Mix1"), 10.0f);

    TemporaryAppData otherFolders;
    PluginAudioProcessor other;
    // A fresh processor loading the save must write it back unchanged, unknown parameter included.
    other.setStateInformation (saved.getData(), (int) saved.getSize());
    juce::MemoryBlock again;
    other.getStateInformation (again);
    EXPECT_EQ (again, saved) << "a second load and save keeps it too";
}

TEST_F (PluginStateTest, OnlyTheFirstTwoHundredFiftySixUnknownParametersAreKept)
{
    std::string text = "<parametros>";

    // Puts 1000 unknown PARAM children before one known one.
    for (int i = 0; i < 1000; ++i)
        text += "<PARAM id=\"later_" + std::to_string (i) + "\" value=\"1\"/>";

    restore (stateBlobOf (text + "<PARAM id=\"delay_Mix1\" value=\"10\"/></parametros>"));

    // Unknown children are kept in order up to 256: later_0 to later_255 stay and later_256 onward
    // are dropped, giving 34 + 256 children.
    EXPECT_EQ (processor->valueTreeState.state.getNumChildren(), 34 + 256);
    EXPECT_TRUE (processor->valueTreeState.state.getChildWithProperty ("id", "later_255").isValid());
    EXPECT_FALSE (processor->valueTreeState.state.getChildWithProperty ("id", "later_256").isValid());
    EXPECT_EQ (rawParameter (*processor, "delay_Mix1"), 10.0f) << "a known parameter after them is still read";
}

TEST_F (PluginStateTest, ARootTagInOtherLetterCaseIsSavedAgainAsThePluginsOwn)
{
    // The upper-case root is accepted, and the next save writes the lower-case root.
    restore (stateBlobOf ("<PARAMETROS><PARAM id=\"delay_Filter\" value=\"25\"/></PARAMETROS>"));

    EXPECT_TRUE (textOf (currentBlob()).contains ("<parametros>"));
    EXPECT_EQ (rawParameter (*processor, "delay_Filter"), 25.0f);
}

TEST_F (PluginStateTest, MutatedStatesAreRefusedWholeOrAcceptedWithFiniteValuesInRangeThatSaveStably)
{
    setRawParameter (*processor, "delay_Mix1", 77.0f);
    const auto valid = currentBlob();
    const auto validText = textOf (valid).toStdString();

    // Replacement value texts: non-finite, overflowing, non-numeric, empty, padded, out-of-range,
    // hexadecimal, tiny and trailing-garbage forms.
    const char* const values[] = { "nan", "-inf", "inf", "1e39", "-1e39", "1e999", "abc", "", " 12", "7.5",
                                   "-300", "300", "0x10", "1e-45", "-0", "12abc" };
    // Fragments inserted at random positions: whole elements and attributes, an entity, pieces of
    // CDATA, comments and processing instructions, and the four texts from HostileXmlTexts.h.
    const char* const inserts[] = { "<PARAM id=\"delay_Mix1\" value=\"3\"/>", "<junk a=\"1\"/>", " value=\"9\"",
                                    " path=\"/p.preset\"", "<PARAM id=\"power\"/>", "&amp;", "<![CDATA[x]]>", "<!-- c -->",
                                    "<!-->", "<?>", "<!--", "-->", "<?", "?>", "<![CDATA[", "]]>", "&#x",
                                    overlongLessThan, overlongQuote, overlongAmpersand, overlongGreaterThan };
    std::mt19937 generator (121226);
    // Returns a pseudo-random index from 0 to count - 1.
    const auto pick = [&generator] (size_t count) { return (size_t) generator() % count; };
    int accepted = 0;

    for (int round = 0; round < 3000; ++round)
    {
        auto text = validText;

        // Applies one to three edits to a copy of the valid text.
        for (int edits = 1 + (int) pick (3); --edits >= 0;)
        {
            // A position from 0 up to the text's length inclusive, so an insert can land at the
            // very end.
            const auto at = pick (text.size() + 1);

            switch (pick (4))
            {
                case 0:
                {
                    // Finds the first value attribute at or after a random position and replaces
                    // what lies between its quotes. With no closing quote, everything after the
                    // opening quote is replaced.
                    const auto valueAt = text.find ("value=\"", pick (text.size()));

                    if (valueAt != std::string::npos)
                    {
                        const auto start = valueAt + 7;
                        const auto end = text.find ('"', start);
                        text.replace (start, end == std::string::npos ? std::string::npos : end - start, values[pick (std::size (values))]);
                    }
                    break;
                }
                case 1: text.insert (at, inserts[pick (std::size (inserts))]); break;
                // Erases one to four characters; std::string::erase stops at the end, so a cut
                // near the end removes fewer.
                case 2: text.erase (juce::jmin (at, text.size()), 1 + pick (4)); break;
                // Inserts one printable ASCII character, codes 32 to 126.
                default: text.insert (at, 1, (char) (32 + pick (95))); break;
            }
        }

        const auto before = currentBlob();
        // Cleared so that the flag alone shows whether this blob was accepted.
        processor->presetManager->stateRestored = false;
        restore (stateBlobOf (text));

        if (! processor->presetManager->stateRestored.load())
        {
            // A refused blob must leave the state byte-identical.
            ASSERT_EQ (currentBlob(), before) << "a refused state leaves the state untouched: " << text;
            continue;
        }

        ++accepted;

        // An accepted blob must leave every parameter's raw value finite and inside its
        // normalisable range.
        for (auto* parameter : processor->getParameters())
        {
            const auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*parameter);
            const auto raw = rawParameter (*processor, ranged.paramID);
            ASSERT_TRUE (std::isfinite (raw)) << ranged.paramID << " after " << text;
            ASSERT_GE (raw, ranged.getNormalisableRange().start) << ranged.paramID << " after " << text;
            ASSERT_LE (raw, ranged.getNormalisableRange().end) << ranged.paramID << " after " << text;
        }

        // An accepted state must also be stable: saving, restoring and saving again gives the same
        // bytes.
        const auto saved = currentBlob();
        restore (saved);
        ASSERT_EQ (currentBlob(), saved) << "get, set, get gives the same bytes after " << text;
    }

    // More than 300 of the 3000 rounds, one in ten, must be accepted so that the accepted-path
    // checks are really exercised.
    EXPECT_GT (accepted, 300) << "the mutations reach the accepted path often enough to mean something";
}
} // namespace
