#include "presets/OutsideXmlReader.h"

#include "presets/RegularFileInputStream.h"

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
constexpr size_t maximumStateBytes = (size_t) 1 << 20;
constexpr int maximumStateNesting = 32;

// A written index names its root in its first line; one that does not within this
// many bytes is read no further. They are parsed in one call: expat scans a token that
// a call leaves incomplete again from its start on the next call.
constexpr int maximumIndexBytesBeforeRoot = 64 << 10;

constexpr juce::uint32 stateBlobMagic = 0x21324356;
constexpr int stateBlobHeaderSize = 8;

constexpr const char* parameterTag = "PARAM";
constexpr const char* pathAttribute = "path";
constexpr const char* idAttribute = "id";
constexpr const char* valueAttribute = "value";

juce::String textOf (const XML_Char* utf8)
{
    return juce::String (juce::CharPointer_UTF8 (utf8));
}

bool isLongerThan (const XML_Char* utf8, int maximumCharacters)
{
    return juce::CharPointer_UTF8 (utf8).lengthUpTo ((size_t) maximumCharacters + 1) > (size_t) maximumCharacters;
}

/** Expat set up for a text from outside: UTF-8 whatever the text declares (as JUCE
    reads it), and a document type refused at its first byte, so that no entity is ever
    declared. The handler gets the element events and may stop the parse at any of them.
*/
class ExpatParser
{
public:
    template <typename Handler>
    explicit ExpatParser (Handler& handler)
        : parser (XML_ParserCreate ("UTF-8"), XML_ParserFree)
    {
        XML_SetUserData (parser.get(), &handler);
        XML_SetElementHandler (parser.get(),
                               [] (void* user, const XML_Char* name, const XML_Char** attributes)
                               { static_cast<Handler*> (user)->startElement (name, attributes); },
                               [] (void* user, const XML_Char*)
                               { static_cast<Handler*> (user)->endElement(); });
        XML_SetStartDoctypeDeclHandler (parser.get(),
                                        [] (void* user, const XML_Char*, const XML_Char*, const XML_Char*, int)
                                        { static_cast<Handler*> (user)->refuse(); });
    }

    bool isValid() const
    {
        return parser != nullptr;
    }

    /** False when expat found the text malformed; a parse that a handler stopped counts
        as well-formed so far.
    */
    bool parse (const char* text, size_t numBytes, bool isFinal)
    {
        if (XML_Parse (parser.get(), text, (int) numBytes, isFinal ? XML_TRUE : XML_FALSE) != XML_STATUS_ERROR)
            return true;

        return XML_GetErrorCode (parser.get()) == XML_ERROR_ABORTED;
    }

    void stop()
    {
        XML_StopParser (parser.get(), XML_FALSE);
    }

private:
    std::unique_ptr<XML_ParserStruct, decltype (&XML_ParserFree)> parser;
};

/** Builds a StoredState from the events of a state text, refusing it at the first thing
    beyond its bounds, and stops at the end of the root.
*/
class StateBuilder
{
public:
    std::optional<OutsideXmlReader::StoredState> read (const char* text, size_t numBytes)
    {
        ExpatParser expat (*this);
        parser = &expat;

        if (! expat.isValid() || ! expat.parse (text, numBytes, true) || refused || ! rootEnded)
            return {};

        return std::move (state);
    }

    void startElement (const XML_Char* name, const XML_Char** attributes)
    {
        if (++depth > maximumStateNesting)
            return refuse();

        if (depth == 1)
            readRoot (name, attributes);
        else if (depth == 2 && juce::String (juce::CharPointer_UTF8 (name)).equalsIgnoreCase (parameterTag))
            readParameter (attributes);
    }

    void endElement()
    {
        if (--depth == 0)
        {
            rootEnded = true;
            parser->stop();
        }
    }

    void refuse()
    {
        refused = true;
        parser->stop();
    }

private:
    void readRoot (const XML_Char* name, const XML_Char** attributes)
    {
        state.type = textOf (name);

        for (auto** attribute = attributes; *attribute != nullptr; attribute += 2)
        {
            if (std::strcmp (attribute[0], pathAttribute) != 0)
                continue;

            if (isLongerThan (attribute[1], OutsideXmlReader::maximumPathLength))
                return refuse();

            state.path = textOf (attribute[1]);
        }
    }

    void readParameter (const XML_Char** attributes)
    {
        if (state.parameters.size() >= (size_t) OutsideXmlReader::maximumParameters)
            return;

        OutsideXmlReader::StoredParameter parameter;

        for (auto** attribute = attributes; *attribute != nullptr; attribute += 2)
        {
            const auto isId = std::strcmp (attribute[0], idAttribute) == 0;

            if (! isId && std::strcmp (attribute[0], valueAttribute) != 0)
                continue;

            if (isLongerThan (attribute[1], OutsideXmlReader::maximumParameterTextLength))
                return refuse();

            if (isId)
                parameter.id = textOf (attribute[1]);
            else
                parameter.value = textOf (attribute[1]);
        }

        state.parameters.push_back (std::move (parameter));
    }

    ExpatParser* parser = nullptr;
    OutsideXmlReader::StoredState state;
    int depth = 0;
    bool refused = false;
    bool rootEnded = false;
};

/** Takes the name of the root element from the events and stops there. */
class RootNameReader
{
public:
    juce::String read (juce::InputStream& stream)
    {
        ExpatParser expat (*this);
        parser = &expat;

        juce::MemoryBlock start;
        stream.readIntoMemoryBlock (start, maximumIndexBytesBeforeRoot);

        if (! expat.isValid() || ! expat.parse (static_cast<const char*> (start.getData()), start.getSize(), stream.isExhausted()))
            return {};

        return refused ? juce::String() : rootName;
    }

    void startElement (const XML_Char* name, const XML_Char**)
    {
        rootName = textOf (name);
        parser->stop();
    }

    void endElement() {}

    void refuse()
    {
        refused = true;
        parser->stop();
    }

private:
    ExpatParser* parser = nullptr;
    juce::String rootName;
    bool refused = false;
};

bool isXmlCharacter (juce::uint32 c)
{
    return c == 0x9 || c == 0xa || c == 0xd
        || (c >= 0x20 && c <= 0xd7ff)
        || (c >= 0xe000 && c <= 0xfffd)
        || (c >= 0x10000 && c <= 0x10ffff);
}

/** The number of bytes of the UTF-8 sequence that starts with the byte, or 0 for a byte
    that starts none.
*/
int sequenceLengthOf (juce::uint8 leadByte)
{
    if (leadByte < 0x80) return 1;
    if (leadByte >= 0xc2 && leadByte <= 0xdf) return 2;
    if (leadByte >= 0xe0 && leadByte <= 0xef) return 3;
    if (leadByte >= 0xf0 && leadByte <= 0xf4) return 4;
    return 0;
}

constexpr juce::uint32 smallestCharacterOfLength[] = { 0, 0, 0x80, 0x800, 0x10000 };
} // namespace

std::optional<OutsideXmlReader::StoredState> OutsideXmlReader::readStateBlob (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= stateBlobHeaderSize || juce::ByteOrder::littleEndianInt (data) != stateBlobMagic)
        return {};

    const auto declaredLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    const auto textLength = juce::jmin (sizeInBytes - stateBlobHeaderSize, declaredLength);

    if (textLength <= 0 || (size_t) textLength > maximumStateBytes)
        return {};

    const auto* text = static_cast<const char*> (data) + stateBlobHeaderSize;
    const auto length = (size_t) (std::find (text, text + textLength, '\0') - text);

    return StateBuilder().read (text, length);
}

bool OutsideXmlReader::readPresetFile (const juce::File& file, juce::MemoryBlock& destination)
{
    RegularFileInputStream stream (file, RegularFileInputStream::Links::follow);

    if (! stream.openedOk() || stream.getTotalLength() > (juce::int64) maximumStateBytes)
        return false;

    // One byte more than the bound shows a file that grew meanwhile.
    destination.reset();
    stream.readIntoMemoryBlock (destination, (juce::pointer_sized_int) maximumStateBytes + 1);
    return destination.getSize() <= maximumStateBytes;
}

juce::String OutsideXmlReader::readIndexRootName (const juce::File& file)
{
    RegularFileInputStream stream (file, RegularFileInputStream::Links::follow);

    if (! stream.openedOk())
        return {};

    return RootNameReader().read (stream);
}

bool OutsideXmlReader::canBeStored (const juce::String& text)
{
    const auto utf8 = text.toUTF8();
    return canBeStored (utf8.getAddress(), utf8.sizeInBytes() - 1);
}

bool OutsideXmlReader::canBeStored (const char* utf8, size_t numBytes)
{
    const auto* bytes = reinterpret_cast<const juce::uint8*> (utf8);
    const auto* const end = bytes + numBytes;

    while (bytes < end)
    {
        const auto length = sequenceLengthOf (*bytes);

        if (length == 0 || end - bytes < length)
            return false;

        auto character = (juce::uint32) (length == 1 ? *bytes : *bytes & (0x7f >> length));

        for (int i = 1; i < length; ++i)
        {
            if ((bytes[i] & 0xc0) != 0x80)
                return false;

            character = (character << 6) | (juce::uint32) (bytes[i] & 0x3f);
        }

        if (character < smallestCharacterOfLength[length] || ! isXmlCharacter (character))
            return false;

        bytes += length;
    }

    return true;
}
