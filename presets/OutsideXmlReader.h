#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/** The one way in for XML that comes from outside the plug-in: a state blob from a host,
    a preset file, the index file. Expat reads it, a parser made for hostile input (it
    keeps no recursion, refuses malformed and overlong UTF-8 and lets a document type be
    refused outright); from its events only what the plug-in keeps is built, within
    bounds on size, depth and count. JUCE's parser never sees such a text.
*/
namespace OutsideXmlReader
{
/** A PARAM child of a stored state's root, with its "id" and, when it has one, its
    "value" as written.
*/
struct StoredParameter
{
    juce::String id;
    std::optional<juce::String> value;
};

/** What a stored state holds for the plug-in: the root's type, its "path" and its PARAM
    children in document order (the first ones, up to a bound). Everything else in the
    text is skipped.
*/
struct StoredState
{
    juce::String type;
    std::optional<juce::String> path;
    std::vector<StoredParameter> parameters;
};

/** The longest "path" a state may hold, in characters: the longest path Windows allows.
    A state holding the longest path and the most parameters still writes well inside
    the size a state is read at.
*/
constexpr int maximumPathLength = 32767;

/** The longest "id" and "value" of a PARAM, in characters. */
constexpr int maximumParameterTextLength = 64;

/** The most PARAM children read from one state; later ones are skipped. */
constexpr int maximumParameters = 1024;

/** The state in a blob written by juce::AudioProcessor::copyXmlToBinary, or nothing when
    the blob is not one, or its text is larger, deeper or longer in a value than a state
    may be, not well-formed or holds a document type. Like JUCE's own reader, the text
    ends at its first zero byte, and nothing after the end of the root is read.
*/
std::optional<StoredState> readStateBlob (const void* data, int sizeInBytes);

/** Reads the whole preset file into the block when it is a regular file (after
    following links) no larger than a state may be. Only a regular file is opened, once,
    without waiting, and read only when what was opened is that very file: a FIFO, a
    device, a directory or a socket is never opened, since opening or reading one can act
    on it, wait or deliver without end.
*/
bool readPresetFile (const juce::File& file, juce::MemoryBlock& destination);

/** The name of the index file's root element, or an empty string when the file is no
    regular file or its text, up to the root's start tag, is refused. The rest of the
    file is never read, so the cost does not grow with the file.
*/
juce::String readIndexRootName (const juce::File& file);

/** True when the text, written into a state, reads back as the same text: it is valid
    UTF-8 and holds only characters that XML allows. A file name may be neither.
*/
bool canBeStored (const juce::String& text);

/** The same test on raw bytes, such as a file name as the system gives it. Strict UTF-8:
    an overlong form, a surrogate or a code point beyond U+10FFFF is refused, so that a
    juce::String is made only from bytes that it holds unchanged.
*/
bool canBeStored (const char* utf8, size_t numBytes);
} // namespace OutsideXmlReader
