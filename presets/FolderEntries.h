#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace quendal
{
/** The direct entries of one folder, read from the names as the system holds them:
    a name is given only when it is text that a state can store and that a juce::String
    holds unchanged, so that the path made from it names that entry and no other. JUCE's
    own iterator decodes a name leniently first (an overlong form of '/' turns into a
    separator), after which no check of the text can tell one file from another.
    Like JUCE's iterator, it lists hidden entries, follows links to tell folders from
    files and skips names made only of dots.
*/
class FolderEntries
{
public:
    explicit FolderEntries (const juce::File& folder);
    ~FolderEntries();

    /** Moves to the next entry; false when there is none left (or the folder cannot be
        read).
    */
    bool next();

    /** The current entry's name, or an empty string when its name cannot be stored. */
    const juce::String& getName() const noexcept { return name; }

    /** True when the current entry has a name and is a folder, or a link that leads to
        one.
    */
    bool isDirectory() const noexcept { return directory; }

    /** True when the current entry has a name and is a link, whatever it leads to. */
    bool isLink() const noexcept { return link; }

private:
    struct NativeListing;
    std::unique_ptr<NativeListing> listing;
    juce::String name;
    bool directory = false;
    bool link = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FolderEntries)
};
} // namespace quendal
