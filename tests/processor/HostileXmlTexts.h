/*
 * Builds the list of crafted XML texts and wraps any text as a state blob for setStateInformation.
 * hostileXmlTexts assembles each case from the caller's root name and body and marks whether a
 * conforming reader must take it. repeated produces the long runs of elements and padding. The
 * three stateBlobOf overloads all funnel into the std::string version, so the same bytes reach the
 * blob.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

/** XML texts that a hostile host or a careless user can hand the plug-in, each built
    around the given root element and body, and the state blob that carries a text. The
    texts are bytes, not juce::Strings, since some are not valid UTF-8. A text that is
    well-formed XML must be read within bounds (its body taken); every other one refused.
*/
struct HostileXmlText
{
    /* Shown through SCOPED_TRACE when a case fails. */
    std::string description;
    std::string text;
    /* Chooses between expectAccepted and expectRefused in the hostile-text test. */
    bool isWellFormed;
};

/** The overlong two-byte forms of '<', '"', '&' and '>', which a lenient decoder reads
    as markup.
*/
constexpr const char* overlongLessThan = "\xc0\xbc";
constexpr const char* overlongQuote = "\xc0\xa2";
constexpr const char* overlongAmpersand = "\xc0\xa6";
constexpr const char* overlongGreaterThan = "\xc0\xbe";

/* Appends text the given number of times after reserving the whole size up front; a count of zero
   gives an empty string. */
inline std::string repeated (const std::string& text, int times)
{
    std::string result;
    result.reserve (text.size() * (size_t) times);

    for (int i = 0; i < times; ++i)
        result += text;

    return result;
}

inline std::vector<HostileXmlText> hostileXmlTexts (const std::string& root, const std::string& body, size_t sizeLimit)
{
    const auto open = "<" + root + ">";
    const auto close = "</" + root + ">";
    /* A document type whose entity a expands to x followed by itself, used in the root's path
       attribute, so its expansion never ends for a reader that follows it. */
    const auto entityLoop = "<!DOCTYPE " + root + " [<!ENTITY a \"x&a;\">]><" + root + " path=\"&a;\">";
    const std::string lt (overlongLessThan), quote (overlongQuote), amp (overlongAmpersand), gt (overlongGreaterThan);
    /* Built once and shared by three cases, each carrying 200,000 × 3 = 600,000 bytes of open
       tags. */
    const auto deepNesting = repeated ("<a>", 200000);

    /* Only two cases are well-formed: a processing instruction followed by text inside the root,
       and a comment opened as <!--> that runs on to the later --> and so hides <x/> in front of
       the one real root. */
    return {
        { "a self-referencing entity", entityLoop, false },
        { "30,000 unclosed elements", open + repeated ("<a>", 30000), false },
        { "a character reference cut off by the end", open + "&#x", false },
        { "a document type", "<!DOCTYPE " + root + ">" + open + body + close, false },
        { "70 nested elements", open + body + repeated ("<a>", 70) + repeated ("</a>", 70) + close, false },
        { "an ampersand that starts no reference", "<" + root + " path=\"R&B\">" + body + close, false },
        { "an entity that is not predefined", "<" + root + " path=\"&nbsp;\">" + body + close, false },
        { "a predefined entity in capitals", "<" + root + " path=\"&AMP;\">" + body + close, false },
        { "a character number beyond Unicode", "<" + root + " path=\"&#x110000;\">" + body + close, false },
        { "an attribute given twice", "<" + root + " path=\"a\" path=\"b\">" + body + close, false },
        { "a processing instruction that text follows", open + body + "<?x?>text" + close, true },
        { "a text over the size limit", open + body + std::string (sizeLimit, ' ') + close, false },
        { "a comment opened as <!--> in front of the root", "<!--><x/>-->" + open + "t<?p?>x" + body + close, true },
        { "a processing instruction opened as <?> in front of the root", "<?><x/>?>" + open + "t<?p?>x" + body + close, false },
        { "200,000 nested elements behind <!--><?-->", "<!--><?-->" + open + body + deepNesting + "?>", false },
        { "200,000 nested elements behind <!--><![CDATA[--> in the root", open + body + "<!--><![CDATA[-->" + deepNesting + "]]>" + close, false },
        { "200,000 nested elements behind an overlong quote", "<" + root + " path=\"" + quote + ">" + deepNesting + "\">" + body + close, false },
        { "a self-referencing entity behind <!--><?-->", "<!--><?-->" + entityLoop + "?>", false },
        { "a self-referencing entity spelled with overlong characters",
          "<" + root + " path=\"" + quote + lt + "!DOCTYPE r [" + lt + "!ENTITY a " + quote + "x" + amp + "a;" + quote + gt + "]" + gt
              + lt + "r path=" + quote + amp + "a;" + quote + gt + "\">" + body + close, false },
        { "a character reference cut off after a root end inside <!-->", open + body + "<!--></" + root + ">-->&#x", false },
        { "an overlong '<' in the text", open + body + lt + "a" + gt + close, false },
    };
}

/* Writes a fixed header word, the text's byte count, the text bytes and a trailing zero byte that
   the count leaves out. */
inline juce::MemoryBlock stateBlobOf (const std::string& text)
{
    juce::MemoryBlock blob;

    {
        /* The stream lives in its own block so it is destroyed, finishing its writes into blob,
           before blob is returned. */
        juce::MemoryOutputStream out (blob, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) text.size());
        out.write (text.data(), text.size());
        out.writeByte (0);
    }

    return blob;
}

inline juce::MemoryBlock stateBlobOf (const juce::String& text)
{
    return stateBlobOf (text.toStdString());
}

inline juce::MemoryBlock stateBlobOf (const char* text)
{
    return stateBlobOf (std::string (text));
}
