#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** XML texts that a hostile host or a careless user can hand the plug-in, each built
    around the given root element and body, and the state blob that carries a text.
*/
struct HostileXmlText
{
    juce::String description;
    juce::String text;
};

inline std::vector<HostileXmlText> hostileXmlTexts (const juce::String& root, const juce::String& body, size_t sizeLimit)
{
    const auto open = "<" + root + ">";
    const auto close = "</" + root + ">";
    const auto padding = juce::String::repeatedString (" ", (int) sizeLimit);

    return {
        { "a self-referencing entity", "<!DOCTYPE " + root + " [<!ENTITY a \"x&a;\">]><" + root + " path=\"&a;\">" },
        { "30,000 unclosed elements", open + juce::String::repeatedString ("<a>", 30000) },
        { "a character reference cut off by the end", open + "&#x" },
        { "a document type", "<!DOCTYPE " + root + ">" + open + body + close },
        { "70 nested elements", open + body + juce::String::repeatedString ("<a>", 70) + juce::String::repeatedString ("</a>", 70) + close },
        { "an ampersand that starts no reference", "<" + root + " path=\"R&B\">" + body + close },
        { "an entity that is not predefined", "<" + root + " path=\"&nbsp;\">" + body + close },
        { "a character number beyond Unicode", "<" + root + " path=\"&#x110000;\">" + body + close },
        { "a processing instruction that text follows", open + body + "<?x?>text" + close },
        { "a text over the size limit", open + body + padding + close },
    };
}

inline juce::MemoryBlock stateBlobOf (const juce::String& text)
{
    juce::MemoryBlock blob;

    {
        juce::MemoryOutputStream out (blob, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) text.getNumBytesAsUTF8());
        out << text;
        out.writeByte (0);
    }

    return blob;
}
