/*
 * Tests OutsideXmlReader's reading of a stored state blob and of an index file's root name, and
 * its check of whether text can be stored. The state tests turn XML text into a blob and check the
 * root's type, its path attribute and the root's direct PARAM children. They then push each size
 * bound to its limit and one past it. Further cases cover a zero byte ending the text, a byte
 * order mark, document types and refused characters. They also cover the index reader stopping at
 * its root within a bounded prefix. The canBeStored tests run both overloads, raw bytes and
 * juce::String, over texts expected to pass or to fail.
 */
#include "presets/OutsideXmlReader.h"
#include "processor/HostileXmlTexts.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{
// Going through stateBlobOf means the reader is handed the blob form it reads in use, not the bare
// text.
std::optional<OutsideXmlReader::StoredState> readState (const std::string& text)
{
    const auto blob = stateBlobOf (text);
    return OutsideXmlReader::readStateBlob (blob.getData(), (int) blob.getSize());
}

// The root counts as a level, with depth - 1 levels of a nested inside it, so the argument is the
// document's whole depth.
std::string nested (int depth)
{
    return "<parametros>" + repeated ("<a>", depth - 1) + repeated ("</a>", depth - 1) + "</parametros>";
}

class OutsideXmlReaderFileTest : public ::testing::Test
{
protected:
    // Removing the folder also removes whatever files.xml the test wrote.
    void TearDown() override
    {
        folder.deleteRecursively();
    }

    juce::File write (const std::string& content)
    {
        // Every write replaces the same files.xml, so each read sees only the latest content.
        folder.createDirectory();
        const auto file = folder.getChildFile ("files.xml");
        std::ofstream (file.getFullPathName().toStdString(), std::ios::binary).write (content.data(), (std::streamsize) content.size());
        return file;
    }

    // A fresh Uuid in the name keeps concurrent runs from sharing a folder.
    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getChildFile ("vorq-reader-test-" + juce::Uuid().toString());
};
} // namespace

TEST (OutsideXmlReader, AStateGivesItsRootTypePathAndTheParamChildrenOfTheRootInOrder)
{
    // PARAM matches in any letter case, and only as a direct child of the root: c is inside other
    // and is skipped. Extra attributes are ignored, and text after the root is never read.
    const auto state = readState ("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><parametros path=\"/p/Cr\xc3\xa8me &amp; &#x1F3B8;.preset\" other=\"x\">"
                                  "<PARAM id=\"b\" value=\"2\" note=\"n\"/><param id=\"a\"/><other><PARAM id=\"c\" value=\"3\"/></other>"
                                  "<PARAM value=\"4\"/></parametros> never read: <<<");

    ASSERT_TRUE (state.has_value());
    EXPECT_EQ (state->type, "parametros");
    EXPECT_EQ (state->path, juce::String (juce::CharPointer_UTF8 ("/p/Cr\xc3\xa8me & \xf0\x9f\x8e\xb8.preset")))
        << "the text is UTF-8 whatever its declaration says, as JUCE reads it";
    // Three: b, a and the one with no id, which reads as an empty id; a has no value attribute, so
    // its value is empty.
    ASSERT_EQ (state->parameters.size(), 3u);
    EXPECT_EQ (state->parameters[0].id, "b");
    EXPECT_EQ (state->parameters[0].value, juce::String ("2"));
    EXPECT_EQ (state->parameters[1].id, "a");
    EXPECT_FALSE (state->parameters[1].value.has_value());
    EXPECT_EQ (state->parameters[2].id, "");
    EXPECT_EQ (state->parameters[2].value, juce::String ("4"));
}

TEST (OutsideXmlReader, EveryBoundAcceptsItsLimitAndRefusesOneMore)
{
    const std::string body ("<PARAM id=\"a\" value=\"1\"/>");

    struct Case
    {
        const char* what;
        std::string atTheLimit;
        std::string beyond;
    };

    // Each bound is tried at its exact limit and one past it, so an off-by-one either way fails
    // one of the two checks. For the text's size, the tags take 12 and 13 bytes, so the first text
    // is exactly 1 << 20 = 1,048,576 bytes and the second is one byte longer.
    const Case cases[] = {
        { "nesting", nested (32), nested (33) },
        { "the path", "<parametros path=\"" + std::string (OutsideXmlReader::maximumPathLength, 'p') + "\"/>",
                      "<parametros path=\"" + std::string (OutsideXmlReader::maximumPathLength + 1, 'p') + "\"/>" },
        { "a PARAM's id", "<parametros><PARAM id=\"" + std::string (OutsideXmlReader::maximumParameterTextLength, 'i') + "\"/></parametros>",
                          "<parametros><PARAM id=\"" + std::string (OutsideXmlReader::maximumParameterTextLength + 1, 'i') + "\"/></parametros>" },
        { "a PARAM's value", "<parametros><PARAM value=\"" + std::string (OutsideXmlReader::maximumParameterTextLength, '1') + "\"/></parametros>",
                             "<parametros><PARAM value=\"" + std::string (OutsideXmlReader::maximumParameterTextLength + 1, '1') + "\"/></parametros>" },
        { "the text's size", "<parametros>" + std::string (((size_t) 1 << 20) - 25, ' ') + "</parametros>",
                             "<parametros>" + std::string (((size_t) 1 << 20) - 24, ' ') + "</parametros>" },
    };

    for (const auto& c : cases)
    {
        EXPECT_TRUE (readState (c.atTheLimit).has_value()) << c.what << " at its limit";
        EXPECT_FALSE (readState (c.beyond).has_value()) << c.what << " beyond its limit";
    }

    // Too many PARAMs is not a refusal: the first maximumParameters are kept and the remaining 500
    // dropped.
    const auto manyParameters = readState ("<parametros>" + repeated (body, OutsideXmlReader::maximumParameters + 500) + "</parametros>");
    ASSERT_TRUE (manyParameters.has_value());
    EXPECT_EQ (manyParameters->parameters.size(), (size_t) OutsideXmlReader::maximumParameters) << "later PARAMs are skipped";
}

TEST (OutsideXmlReader, ATextEndsAtItsFirstZeroByteAndMayStartWithAByteOrderMark)
{
    EXPECT_TRUE (readState (std::string ("\xef\xbb\xbf<parametros/>")).has_value());
    // Seventeen bytes: the zero ends the text right after a complete root, so the trailing <<< is
    // never parsed.
    EXPECT_TRUE (readState (std::string ("<parametros/>\0<<<", 17)).has_value());
    // Here the zero falls before the end tag, leaving the root unclosed, so the state is refused.
    EXPECT_FALSE (readState (std::string ("<parametros>\0</parametros>", 26)).has_value());
}

TEST (OutsideXmlReader, ATextWithADocumentTypeOrOverlongCharactersIsRefused)
{
    // A document type is refused even when, as in the first text, it declares nothing. The numeric
    // reference 1114112 is one past the last Unicode code point, 1114111.
    const std::string texts[] = {
        "<!DOCTYPE parametros><parametros/>",
        "<!DOCTYPE parametros [<!ENTITY a \"x\">]><parametros path=\"&a;\"/>",
        std::string ("<parametros path=\"") + overlongLessThan + "\"/>",
        std::string ("<parametros path=\"") + overlongQuote + "\"/>",
        std::string ("<parametros path=\"") + overlongAmpersand + "\"/>",
        std::string ("<parametros path=\"") + overlongGreaterThan + "\"/>",
        "<parametros path=\"\xed\xa0\x80\"/>",
        "<parametros path=\"\xf4\x90\x80\x80\"/>",
        "<parametros path=\"&#1114112;\"/>",
    };

    for (const auto& text : texts)
        EXPECT_FALSE (readState (text).has_value()) << text;
}

TEST_F (OutsideXmlReaderFileTest, TheIndexIsReadOnlyAsFarAsItsRootsName)
{
    // After the root come 4 << 20 = 4,194,304 copies of <a/>, 16 MiB, and a broken tail; neither
    // is read, since reading ends at the root's name.
    EXPECT_EQ (OutsideXmlReader::readIndexRootName (write ("<Library>" + repeated ("<a/>", 4 << 20) + "<<< never read")), "Library");
    EXPECT_EQ (OutsideXmlReader::readIndexRootName (write ("\xef\xbb\xbf<?xml version=\"1.0\"?>\r\n<!-- c -->\r\n<Files>\r\n")), "Files");
    // A document type makes the index yield an empty name as well.
    EXPECT_EQ (OutsideXmlReader::readIndexRootName (write ("<!DOCTYPE Files><Files/>")), "");
    // With 60,000 spaces plus the comment's 7 marker bytes, the root starts at byte 60,007, inside
    // 65,536; with 70,000 it starts at 70,007, outside.
    EXPECT_EQ (OutsideXmlReader::readIndexRootName (write ("<!--" + std::string (60000, ' ') + "--><Files>")), "Files");
    EXPECT_EQ (OutsideXmlReader::readIndexRootName (write ("<!--" + std::string (70000, ' ') + "--><Files>")), "")
        << "a root that does not start within the first 64 KiB is not looked for";
    // An empty file and a missing file both give an empty name rather than an error.
    EXPECT_EQ (OutsideXmlReader::readIndexRootName (write ("")), "");
    EXPECT_EQ (OutsideXmlReader::readIndexRootName (folder.getChildFile ("missing.xml")), "");
}

TEST (OutsideXmlReader, RawBytesCanBeStoredOnlyAsStrictUtf8OfCharactersXmlAllows)
{
    const std::string storable[] = {
        "", "a.preset", "\x7f", "\xc2\x80", "\xdf\xbf", "\xe0\xa0\x80", "\xed\x9f\xbf", "\xee\x80\x80",
        "\xef\xbf\xbd", "\xf0\x90\x80\x80", "\xf4\x8f\xbf\xbd", "Cr\xc3\xa8me \xf0\x9f\x8e\xb8.preset",
    };
    const std::string unstorable[] = {
        "x\xc0\xaf" "a.preset", "x\xe0\x80\xaf" "a.preset", "x\xf0\x80\x80\xaf" "a.preset", "\xc1\xbf",
        "\xe0\x9f\xbf", "\xf0\x8f\xbf\xbf", "\xed\xa0\x80", "\xed\xbf\xbf", "\xf4\x90\x80\x80", "\xf5\x80\x80\x80",
        "\xf8\x88\x80\x80\x80", "\xfe", "\xff", "\x80", "a\xbf", "\xc3", "\xe2\x82", "\xf0\x9f\x8e", "\xc3(",
        "\xe2\x28\xa1", "\xef\xbf\xbe", "\xef\xbf\xbf", "\x01", std::string ("a\0b", 3),
    };

    // Each entry is judged alone, and a failure prints its bytes in hex to name the case.
    for (const auto& bytes : storable)
        EXPECT_TRUE (OutsideXmlReader::canBeStored (bytes.data(), bytes.size())) << juce::String::toHexString (bytes.data(), (int) bytes.size());

    for (const auto& bytes : unstorable)
        EXPECT_FALSE (OutsideXmlReader::canBeStored (bytes.data(), bytes.size())) << juce::String::toHexString (bytes.data(), (int) bytes.size());

    // The length given, not a terminating zero, bounds the check: passing 1 of these 2 bytes
    // leaves an incomplete sequence.
    const std::string truncated ("\xc3\xa8");
    EXPECT_FALSE (OutsideXmlReader::canBeStored (truncated.data(), 1)) << "a sequence cut off by the length given";
}

TEST (OutsideXmlReader, OnlyTextsThatAreUtf8OfCharactersXmlAllowsCanBeStored)
{
    const char* const storable[] = { "", "/presets/Cr\xc3\xa8me \xf0\x9f\x8e\xb8 \xf4\x8f\xbf\xbd.preset", "tab\there", "\xef\xbf\xbd" };
    // Overlong forms are left out: a juce::String made from one holds more bytes than
    // it allocated for.
    const char* const unstorable[] = { "\xe9", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xf7\xbf\xbf\xbf", "\xff", "a\x01",
                                       "\xef\xbf\xbe", "\xc3", "\xe9 with more after it" };

    // The same rules apply through the juce::String overload; the last unstorable text shows that
    // one bad byte refuses the whole string, whatever follows it.
    for (const auto* text : storable)
        EXPECT_TRUE (OutsideXmlReader::canBeStored (juce::String (juce::CharPointer_UTF8 (text)))) << text;

    for (const auto* text : unstorable)
        EXPECT_FALSE (OutsideXmlReader::canBeStored (juce::String (juce::CharPointer_UTF8 (text)))) << text;
}
