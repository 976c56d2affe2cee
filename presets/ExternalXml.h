#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The one way in for XML that comes from outside the plug-in: a state blob from a host,
    a preset file, the index file. JUCE's parser trusts its text (it recurses once per
    open element, expands entities declared in the document and reads past the end of a
    cut-off character reference), so every such text passes the gate here first, and a
    text the gate refuses counts as one that cannot be parsed.
*/
namespace ExternalXml
{
/** What a text is for, which decides how large it may be and how deep it may nest. */
enum class Kind
{
    state, // a state blob or a preset file
    index  // the preset index, which grows with the library
};

/** True when the text may be handed to juce::XmlDocument: no larger than its kind
    allows, valid UTF-8 up to its end (or its first zero byte), without a document type
    or any other declaration, nested no deeper than its kind allows, and every '&'
    starting a complete reference (one of the five predefined names or a character
    number).
*/
bool isSafeToParse (const char* text, size_t numBytes, Kind kind);

/** The document element of a blob written by juce::AudioProcessor::copyXmlToBinary, or
    nullptr when the blob is not one, its text is refused or cannot be parsed.
*/
std::unique_ptr<juce::XmlElement> parseStateBlob (const void* data, int sizeInBytes);

/** Reads the whole file into the block when it is a regular file (after following links)
    no larger than its kind allows; a FIFO, a device, a directory or a socket is never
    opened, since reading one can wait or deliver without end.
*/
bool readFile (const juce::File& file, Kind kind, juce::MemoryBlock& destination);

/** The document element of a file read by readFile, or nullptr when it cannot be read,
    its text is refused or cannot be parsed.
*/
std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, Kind kind);
} // namespace ExternalXml
