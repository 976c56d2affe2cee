#include "presets/ExternalXml.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace
{
struct Limits
{
    size_t maximumBytes;
    int maximumNesting;
};

// A state is about 1.4 KB and two elements deep. The index grows with the library; its
// scan lists folders up to 32 levels below a category folder, which lies three elements
// deep.
constexpr Limits stateLimits { (size_t) 1 << 20, 32 };
constexpr Limits indexLimits { (size_t) 64 << 20, 64 };

constexpr juce::uint32 stateBlobMagic = 0x21324356;
constexpr int stateBlobHeaderSize = 8;

// The most digits of a character number that the parser reads.
constexpr int maximumDecimalDigits = 12;
constexpr int maximumHexDigits = 8;
constexpr juce::int64 highestCharacter = 0x10ffff;

constexpr const char* predefinedEntities[] = { "amp;", "lt;", "gt;", "quot;", "apos;" };

const Limits& limitsOf (ExternalXml::Kind kind)
{
    return kind == ExternalXml::Kind::index ? indexLimits : stateLimits;
}

/** Walks a text the way juce::XmlDocument reads a well-formed document and admits only
    what it can follow step for step: start and end tags with quoted attributes, text,
    comments, CDATA sections and processing instructions outside the root. Where the
    parser would go another way (a declaration, a tag it reads differently), the walk
    refuses the text, so that the depth it counts is the depth to which the parser
    recurses. Like the parser, it stops at the end of the root element.
*/
class MarkupWalk
{
public:
    MarkupWalk (const char* text, size_t numBytes, int maximumNesting)
        : position (text), end (text + numBytes), nestingLimit (maximumNesting)
    {
    }

    bool isSafe()
    {
        while (position < end && ! rootEnded)
        {
            if (*position == '<')
            {
                if (! readMarkup())
                    return false;
            }
            else if (*position == '&')
            {
                if (! readReference())
                    return false;
            }
            else
            {
                ++position;
            }
        }

        return true;
    }

private:
    bool startsWith (const char* prefix) const
    {
        const auto length = std::strlen (prefix);
        return (size_t) (end - position) >= length && std::memcmp (position, prefix, length) == 0;
    }

    bool startsWithIgnoringCase (const char* prefix) const
    {
        const auto length = std::strlen (prefix);

        if ((size_t) (end - position) < length)
            return false;

        for (size_t i = 0; i < length; ++i)
            if ((position[i] >= 'A' && position[i] <= 'Z' ? position[i] - 'A' + 'a' : position[i]) != prefix[i])
                return false;

        return true;
    }

    bool skipPast (const char* terminator)
    {
        const auto length = std::strlen (terminator);
        const auto found = std::search (position, end, terminator, terminator + length);

        if (found == end)
            return false;

        position = found + length;
        return true;
    }

    bool readMarkup()
    {
        if (startsWith ("<!--"))
            return skipPast ("-->");

        if (startsWith ("<![CDATA["))
            return skipPast ("]]>");

        // Inside an element the parser loops for ever on a processing instruction that
        // text follows; the plug-in's documents have one only in front of the root.
        if (startsWith ("<?"))
            return depth == 0 && skipPast ("?>");

        if (startsWith ("</"))
        {
            rootEnded = --depth == 0;
            return depth >= 0 && skipPast (">");
        }

        ++position;
        return readStartTag();
    }

    bool readStartTag()
    {
        if (! readName())
            return false;

        for (;;)
        {
            skipSpace();

            if (startsWith ("/>"))
            {
                position += 2;
                rootEnded = depth == 0;
                return true;
            }

            if (startsWith (">"))
            {
                ++position;
                return ++depth <= nestingLimit;
            }

            if (! readAttribute())
                return false;
        }
    }

    bool readAttribute()
    {
        if (! readName())
            return false;

        skipSpace();

        if (position == end || *position != '=')
            return false;

        ++position;
        skipSpace();

        if (position == end || (*position != '"' && *position != '\''))
            return false;

        const auto quote = *position++;

        while (position < end && *position != quote)
        {
            if (*position == '&')
            {
                if (! readReference())
                    return false;
            }
            else
            {
                ++position;
            }
        }

        if (position == end)
            return false;

        ++position;
        return true;
    }

    // Only ASCII name characters: which other characters the parser takes for letters
    // depends on the locale, and the plug-in's own documents use none.
    static bool isNameCharacter (char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '_' || c == '-' || c == ':' || c == '.';
    }

    bool readName()
    {
        const auto start = position;

        while (position < end && isNameCharacter (*position))
            ++position;

        return position != start;
    }

    void skipSpace()
    {
        while (position < end && (*position == ' ' || *position == '\t' || *position == '\n' || *position == '\r'))
            ++position;
    }

    bool readReference()
    {
        ++position;

        for (const auto* name : predefinedEntities)
        {
            if (startsWithIgnoringCase (name))
            {
                position += std::strlen (name);
                return true;
            }
        }

        if (position == end || *position != '#')
            return false;

        ++position;
        const auto isHex = position < end && (*position == 'x' || *position == 'X');

        if (isHex)
            ++position;

        const auto base = isHex ? 16 : 10;
        const auto maximumDigits = isHex ? maximumHexDigits : maximumDecimalDigits;
        juce::int64 character = 0;
        int numDigits = 0;

        for (; position < end && *position != ';'; ++position)
        {
            const auto digit = isHex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) *position)
                                     : (*position >= '0' && *position <= '9' ? *position - '0' : -1);

            if (digit < 0 || ++numDigits > maximumDigits)
                return false;

            character = character * base + digit;
        }

        if (position == end || numDigits == 0 || character == 0 || character > highestCharacter)
            return false;

        ++position;
        return true;
    }

    const char* position;
    const char* const end;
    const int nestingLimit;
    int depth = 0;
    bool rootEnded = false;
};

std::unique_ptr<juce::XmlElement> parseText (const char* text, size_t numBytes, ExternalXml::Kind kind)
{
    if (! ExternalXml::isSafeToParse (text, numBytes, kind))
        return {};

    return juce::parseXML (juce::String::fromUTF8 (text, (int) numBytes));
}
} // namespace

bool ExternalXml::isSafeToParse (const char* text, size_t numBytes, Kind kind)
{
    const auto& limits = limitsOf (kind);

    if (numBytes > limits.maximumBytes)
        return false;

    // The parser reads its text as a string, which ends at the first zero byte, and
    // reads past that end when a multi-byte sequence is cut short before it.
    const auto length = (size_t) (std::find (text, text + numBytes, '\0') - text);

    return juce::CharPointer_UTF8::isValidString (text, (int) length)
        && MarkupWalk (text, length, limits.maximumNesting).isSafe();
}

std::unique_ptr<juce::XmlElement> ExternalXml::parseStateBlob (const void* data, int sizeInBytes)
{
    if (sizeInBytes <= stateBlobHeaderSize || juce::ByteOrder::littleEndianInt (data) != stateBlobMagic)
        return {};

    const auto declaredLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    const auto textLength = juce::jmin (sizeInBytes - stateBlobHeaderSize, declaredLength);

    if (textLength <= 0)
        return {};

    return parseText (static_cast<const char*> (data) + stateBlobHeaderSize, (size_t) textLength, Kind::state);
}

bool ExternalXml::readFile (const juce::File& file, Kind kind, juce::MemoryBlock& destination)
{
    // The checks follow links and look at the entry without opening it.
    std::error_code error;
    const auto path = std::filesystem::u8path (file.getFullPathName().toStdString());

    if (! std::filesystem::is_regular_file (path, error))
        return false;

    const auto size = std::filesystem::file_size (path, error);

    if (error || size > limitsOf (kind).maximumBytes)
        return false;

    juce::FileInputStream stream (file);

    if (! stream.openedOk())
        return false;

    // One byte more than expected shows a file that grew or was swapped meanwhile.
    destination.reset();
    stream.readIntoMemoryBlock (destination, (juce::pointer_sized_int) size + 1);
    return destination.getSize() == size;
}

std::unique_ptr<juce::XmlElement> ExternalXml::parseFile (const juce::File& file, Kind kind)
{
    juce::MemoryBlock content;

    if (! readFile (file, kind, content))
        return {};

    return parseText (static_cast<const char*> (content.getData()), content.getSize(), kind);
}
