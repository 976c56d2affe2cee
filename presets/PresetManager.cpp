#include "presets/PresetManager.h"

#include "presets/FileReplacement.h"
#include "presets/FolderEntries.h"
#include "presets/OutsideXmlReader.h"
#include "presets/PresetNameComparator.h"
#include "presets/RegularFileInputStream.h"
#include "processor/MenuAudioProcessor.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <vector>

namespace quendal
{
namespace
{
const juce::Identifier filesType { "Files" };
const juce::Identifier folderType { "presets" };
const juce::Identifier presetType { "preset" };
const juce::Identifier nameProperty { "name" };
const juce::Identifier pathProperty { "path" };

constexpr const char* indexFileName = "files.xml";
constexpr const char* presetsFolderName = "Presets";
constexpr const char* presetExtension = ".preset";
constexpr const char* placeholderName = "Unnamed.preset";

constexpr int maximumFolderDepth = 32;
constexpr int maximumEntriesPerScan = 100000;

constexpr int numCategories = 3;
constexpr int userCategory = 2;
constexpr int dataFolderKind = 0;
constexpr int userFolderKind = 3;

struct Category
{
    const char* type;
    int folderKind;
};

constexpr Category categories[numCategories] = {
    { "Factory", 1 },
    { "Artists", 2 },
    { "User",    userFolderKind },
};

int folderKindOf (int category)
{
    return juce::isPositiveAndBelow (category, userCategory) ? categories[category].folderKind
                                                             : userFolderKind;
}

/** A node's name as one file name: separators are dropped, so that no name, however it
    was typed, can lead out of the folder that its node stands for.
*/
juce::String fileNameOf (const juce::String& name)
{
    return name.removeCharacters (juce::String ("/") + juce::File::getSeparatorString());
}

/** A file in the folder; none in a folder that is not there (a user without a user
    folder), rather than one at the root of the disk.
*/
juce::File childOf (const juce::File& folder, const juce::String& fileName)
{
    if (folder.getFullPathName().isEmpty())
        return {};

    return juce::File (folder.getFullPathName() + juce::File::getSeparatorString() + fileName);
}

juce::String withPresetExtension (const juce::String& fileName)
{
    return fileName.endsWithIgnoreCase (presetExtension) ? fileName : fileName + presetExtension;
}

juce::String presetFileNameOf (const juce::String& name)
{
    return withPresetExtension (fileNameOf (name));
}

juce::File presetFileIn (const juce::File& folder, const juce::String& name)
{
    return childOf (folder, presetFileNameOf (name));
}

/** The preset node among the folder node's children that names the staged node's file:
    the same staged path, or a name that gives the same file name in that folder.
*/
juce::ValueTree findPresetOfSameFile (const juce::ValueTree& folderNode, const juce::ValueTree& staged)
{
    const auto fileName = presetFileNameOf (staged[nameProperty].toString());

    for (const auto& child : folderNode)
        if (child.hasType (presetType)
            && (child[pathProperty] == staged[pathProperty] || presetFileNameOf (child[nameProperty].toString()) == fileName))
            return child;

    return {};
}

/** A state names its preset by path, and the scan lists no file whose name a state
    cannot hold: a preset saved under such a path would be lost from view.
*/
bool canBeListed (const juce::File& file)
{
    return OutsideXmlReader::canBeStored (file.getFullPathName());
}

/** The target takes the block's bytes as a whole or keeps what it had: it is replaced
    only once the new content is written whole without error.
*/
bool replaceFileWith (const juce::File& target, const juce::MemoryBlock& block)
{
    if (block.isEmpty() || target.getParentDirectory().createDirectory().failed())
        return false;

    return FileReplacement::replaceWith (target, block);
}

/** True when the file is a regular file, not a link, whose content is the block. */
bool holdsExactly (const juce::File& file, const juce::MemoryBlock& block)
{
    RegularFileInputStream stream (file, RegularFileInputStream::Links::refuse);
    juce::MemoryBlock content;
    return stream.openedOk()
        && stream.getTotalLength() == (juce::int64) block.getSize()
        && stream.readIntoMemoryBlock (content, (juce::pointer_sized_int) block.getSize() + 1) == block.getSize()
        && content == block;
}

/** The folder's real path, links resolved, as the system spells it. It only tells folders
    apart and is never made into text: a link may lead to a path that is not UTF-8.
*/
std::filesystem::path::string_type realPathOf (const juce::File& folder)
{
    const auto path = std::filesystem::u8path (folder.getFullPathName().toStdString());
    std::error_code error;
    const auto real = std::filesystem::canonical (path, error);
    return error ? path.native() : real.native();
}

juce::ValueTree makePresetNode (const juce::String& name, const juce::String& path)
{
    juce::ValueTree node (presetType);
    node.setProperty (nameProperty, name, nullptr);
    node.setProperty (pathProperty, path, nullptr);
    return node;
}

void sortByPresetName (juce::ValueTree& folderNode)
{
    PresetNameComparator comparator;
    folderNode.sort (comparator, nullptr, false);
}

/** A scanned child of a folder node with its sort key, made once per scan. */
struct ScannedChild
{
    juce::ValueTree node;
    juce::String sortKey;
};

ScannedChild scannedChild (juce::ValueTree node)
{
    auto sortKey = PresetNameComparator::sortKeyOf (node[nameProperty].toString());
    return { std::move (node), std::move (sortKey) };
}

bool sortsBefore (const ScannedChild& first, const ScannedChild& second)
{
    return PresetNameComparator::compareSortKeys (first.sortKey, second.sortKey) < 0;
}

/** The children in the order that sortByPresetName gives a folder node: the same
    std::sort over the same sequence with the same comparisons, whose results only come
    from keys made beforehand. Children of which each sorts strictly before the next are
    already in the one order there is, and are not sorted again.
*/
void orderByPresetName (std::vector<ScannedChild>& children)
{
    const auto isInOrder = std::adjacent_find (children.begin(), children.end(),
                                               [] (const auto& first, const auto& second) { return ! sortsBefore (first, second); })
                           == children.end();

    if (! isInOrder)
        std::sort (children.begin(), children.end(), sortsBefore);
}
} // namespace

struct PresetManager::FolderScan
{
    std::set<std::filesystem::path::string_type> visitedFolders;
    int entriesLeft = maximumEntriesPerScan;
};

PresetManager::PresetManager (juce::AudioProcessor* ownerProcessor,
                              juce::File productDataFolder,
                              juce::File userPresets,
                              juce::AudioProcessorValueTreeState* state,
                              juce::String productTitle,
                              juce::String lowerCaseProductCode)
    : productCode (std::move (lowerCaseProductCode)),
      owner (ownerProcessor),
      dataFolder (std::move (productDataFolder)),
      userPresetFolder (std::move (userPresets)),
      title (std::move (productTitle)),
      valueTreeState (state),
      updateChecker (*UpdateChecker::getInstance())
{
    loadIndex();
}

//==============================================================================
juce::File PresetManager::getCategoryFolder (int folderKind)
{
    juce::File folder;

    if (folderKind == dataFolderKind)
        folder = dataFolder;
    else if (folderKind == userFolderKind)
        folder = userPresetFolder;
    else if (folderKind > dataFolderKind && folderKind < userFolderKind)
        folder = childOf (childOf (getCategoryFolder (dataFolderKind), presetsFolderName), categories[folderKind - 1].type);

    if (folder.getFullPathName().isNotEmpty() && ! folder.exists())
        folder.createDirectory();

    return folder;
}

juce::ValueTree PresetManager::getCategoryTree (int category) const
{
    if (! juce::isPositiveAndBelow (category, numCategories))
        return {};

    return index.getChildWithName (categories[category].type).getChild (0);
}

int PresetManager::getCategoryOf (const juce::ValueTree& node) const
{
    for (int category = 0; category < numCategories; ++category)
    {
        const auto folderNode = getCategoryTree (category);

        if (folderNode.isValid() && node.isAChildOf (folderNode))
            return category;
    }

    return -1;
}

juce::File PresetManager::getPresetPath (const juce::ValueTree& node)
{
    const auto category = getCategoryOf (node);
    const auto categoryFolderNode = getCategoryTree (category);

    juce::StringArray folderNames;

    for (auto parent = node.getParent(); parent.hasType (folderType) && parent != categoryFolderNode; parent = parent.getParent())
        folderNames.insert (0, fileNameOf (parent[nameProperty].toString()));

    auto folder = getCategoryFolder (folderKindOf (category));

    for (const auto& folderName : folderNames)
        folder = childOf (folder, folderName);

    return presetFileIn (folder, node[nameProperty].toString());
}

juce::ValueTree PresetManager::findDefaultPreset() const
{
    return getCategoryTree (0).getChildWithProperty (nameProperty, title + presetExtension);
}

//==============================================================================
void PresetManager::loadIndex()
{
    if (dataFolder != juce::File() && ! dataFolder.exists())
        dataFolder.createDirectory();

    const auto file = childOf (dataFolder, indexFileName);

    // The file is only an index of the folders, rebuilt from the scan and written again:
    // of its text only the root's name is kept. One whose root cannot be read counts as
    // a missing one.
    if (! file.existsAsFile())
        saveIndex();
    else if (const auto rootName = OutsideXmlReader::readIndexRootName (file); juce::XmlElement::isValidXmlName (rootName))
        index = juce::ValueTree (rootName);
    else if (! index.isValid())
        index = juce::ValueTree (filesType);

    rebuildIndex();
}

void PresetManager::rebuildIndex()
{
    const auto fresh = scanAllCategories();

    if (index.isValid())
        index.copyPropertiesAndChildrenFrom (fresh, nullptr);

    auto factoryFolderNode = getCategoryTree (0);
    const auto defaultPreset = findDefaultPreset();

    if (factoryFolderNode.isValid() && defaultPreset.isValid())
        factoryFolderNode.moveChild (factoryFolderNode.indexOf (defaultPreset), 0, nullptr);

    saveIndex();
}

void PresetManager::saveIndex()
{
    if (dataFolder != juce::File() && ! dataFolder.exists())
        dataFolder.createDirectory();

    const auto file = childOf (dataFolder, indexFileName);

    // Only an index that is not there yet starts afresh: when the file cannot be written,
    // the index just rebuilt from the disk must stay usable in memory. The file is made
    // by the replacement below alone, which replaces a link in its place rather than
    // writing where the link leads.
    if (! index.isValid())
        index = juce::ValueTree (filesType);

    // Without a data folder the index has no file and lives in memory alone.
    if (file == juce::File())
        return;

    const auto xml = index.createXml();

    if (xml == nullptr)
        return;

    juce::MemoryOutputStream stream;
    xml->writeTo (stream);
    const auto text = stream.getMemoryBlock();

    // Every instance rewrites the index when it is built, mostly with the text that the
    // file already holds; that text is not written and flushed to the disk again.
    if (! holdsExactly (file, text))
        replaceFileWith (file, text);
}

juce::ValueTree PresetManager::scanAllCategories()
{
    juce::ValueTree files (filesType);

    for (const auto& category : categories)
    {
        juce::ValueTree categoryNode (category.type);
        categoryNode.appendChild (scanFolder (getCategoryFolder (category.folderKind)), nullptr);
        files.appendChild (categoryNode, nullptr);
    }

    return files;
}

juce::ValueTree PresetManager::scanFolder (juce::File folder)
{
    FolderScan scan;
    return scanFolderTree (folder, 0, scan);
}

juce::ValueTree PresetManager::scanFolderTree (const juce::File& folder, int depth, FolderScan& scan)
{
    juce::ValueTree folderNode (folderType);
    folderNode.setProperty (nameProperty, folder.getFileName(), nullptr);

    // Links can lead back to an enclosing folder, to one folder in many ways or to the
    // root of the disk: a folder is entered once per scan, and one deeper than the bound
    // or met when the scan has listed its share of entries, is listed as an empty folder,
    // so that any tree is scanned in a bounded time.
    if (depth > maximumFolderDepth || scan.entriesLeft <= 0 || ! scan.visitedFolders.insert (realPathOf (folder)).second)
        return folderNode;

    // The entries of one folder share its path, so sorting their names orders them as
    // their full paths would, at a fraction of the cost in a large library.
    juce::StringArray subFolderNames;
    juce::StringArray presetNames;
    std::set<juce::String> linkedFolderNames;

    for (FolderEntries entries (folder); entries.next();)
    {
        if (--scan.entriesLeft < 0)
            break;

        // A state names its preset by path, so an entry whose name a state cannot hold
        // (not UTF-8, or with characters XML forbids) is not offered.
        const auto& name = entries.getName();

        if (name.isEmpty())
            continue;

        if (entries.isDirectory())
        {
            subFolderNames.add (name);

            if (entries.isLink())
                linkedFolderNames.insert (name);
        }
        else if (name.endsWithIgnoreCase (presetExtension))
        {
            presetNames.add (name);
        }
    }

    subFolderNames.sortNatural();
    presetNames.sortNatural();

    // A folder's own sub-folders are entered before its links, so that a link to one of
    // them beside it is the one listed empty.
    std::vector<ScannedChild> children ((size_t) (subFolderNames.size() + presetNames.size()));

    for (const auto links : { false, true })
    {
        for (int i = 0; i < subFolderNames.size(); ++i)
            if ((linkedFolderNames.count (subFolderNames[i]) > 0) == links)
                children[(size_t) i] = scannedChild (scanFolderTree (childOf (folder, subFolderNames[i]), depth + 1, scan));
    }

    const auto folderPrefix = folder.getFullPathName() + juce::File::getSeparatorString();

    for (int i = 0; i < presetNames.size(); ++i)
        children[(size_t) (subFolderNames.size() + i)] = scannedChild (makePresetNode (presetNames[i], folderPrefix + presetNames[i]));

    orderByPresetName (children);

    for (const auto& child : children)
        folderNode.appendChild (child.node, nullptr);

    return folderNode;
}

//==============================================================================
bool PresetManager::selectPreset (juce::ValueTree node)
{
    pendingPreset = {};

    // The file of a folder node is the preset named like the folder beside it, which
    // the folder does not stand for. A preset whose file is refused is not shown as
    // loaded: the previous one stays current.
    if (node.hasType (presetType))
        if (const auto file = getPresetPath (node); file.getFullPathName().isNotEmpty() && file.existsAsFile())
            if (! loadPresetFile (file.getFullPathName()))
                return false;

    makeCurrent (node);
    return true;
}

void PresetManager::selectDefaultPreset()
{
    pendingPreset = {};

    const auto factoryFolderNode = getCategoryTree (0);
    auto userFolderNode = getCategoryTree (userCategory);

    if (factoryFolderNode.getNumChildren() > 0)
    {
        if (const auto defaultPreset = findDefaultPreset(); defaultPreset.isValid())
            selectPreset (defaultPreset);
    }
    else if (userFolderNode.getNumChildren() > 0)
    {
        makeCurrent (userFolderNode.getChild (0));
    }
    else
    {
        juce::ValueTree placeholder (presetType);
        placeholder.setProperty (nameProperty, placeholderName, nullptr);

        if (userFolderNode.isValid())
            userFolderNode.appendChild (placeholder, nullptr);

        makeCurrent (placeholder);
    }
}

juce::ValueTree PresetManager::findPresetByPath (juce::ValueTree tree, const juce::String& path) const
{
    if (path.isEmpty())
        return {};

    for (const auto& child : tree)
    {
        if (child.getNumChildren() == 0)
        {
            if (child[pathProperty].toString() == path)
                return child;
        }
        else if (auto found = findPresetByPath (child, path); found.isValid())
        {
            return found;
        }
    }

    return {};
}

juce::ValueTree PresetManager::findPresetOfFile (const juce::String& path)
{
    if (path.isEmpty())
        return {};

    if (auto node = findPresetByPath (index, path); node.isValid())
        return node;

    // A preset saved since the last scan keeps the path that it was staged with, which
    // need not name its file. Only nodes whose own name gives the file's name are asked
    // for their file, so that a path outside the index costs no walk over the disk.
    return findSavedPresetOfFile (index, path, path.fromLastOccurrenceOf (juce::File::getSeparatorString(), false, false));
}

juce::ValueTree PresetManager::findSavedPresetOfFile (const juce::ValueTree& tree, const juce::String& path, const juce::String& fileName)
{
    for (const auto& child : tree)
    {
        if (child.hasType (presetType))
        {
            if (presetFileNameOf (child[nameProperty].toString()) == fileName && getPresetPath (child).getFullPathName() == path)
                return child;
        }
        else if (auto found = findSavedPresetOfFile (child, path, fileName); found.isValid())
        {
            return found;
        }
    }

    return {};
}

int PresetManager::getCurrentCategory() const
{
    return getCategoryOf (currentPreset);
}

void PresetManager::copyStateToBothSlots()
{
    slotA.reset();
    slotB.reset();
    owner->getStateInformation (slotA);
    owner->getStateInformation (slotB);
}

//==============================================================================
void PresetManager::setPresetName (const juce::String& name)
{
    const auto folder = getPresetPath (currentPreset).getParentDirectory();
    const auto stagedFile = childOf (folder, fileNameOf (name).toLowerCase() + presetExtension);

    pendingPreset = makePresetNode (name, stagedFile.getFullPathName());
}

juce::File PresetManager::getSaveTarget()
{
    if (! isCommitPending())
        return getPresetPath (currentPreset);

    // Where the commit will file the staged node: beside a user preset, otherwise
    // directly in the user-preset folder.
    const auto folder = isInUserCategory (currentPreset) ? getPresetPath (currentPreset).getParentDirectory()
                                                         : getCategoryFolder (userFolderKind);

    return presetFileIn (folder, pendingPreset[nameProperty].toString());
}

bool PresetManager::canListSaveTarget()
{
    return canBeListed (getSaveTarget());
}

bool PresetManager::saveCurrentPreset()
{
    const auto target = getSaveTarget();

    if (target.getFullPathName().isEmpty() || ! canBeListed (target))
        return false;

    auto* processor = dynamic_cast<MenuAudioProcessor*> (owner);

    if (processor == nullptr)
        return false;

    // The file holds the state named after itself, as the state in place is once the
    // file is written, so that both say which preset the user hears.
    const auto pathsPublishedBeforeTheCopy = getPublishedPathCount();
    juce::MemoryBlock block;
    processor->getStateInformationAsPreset (block, target.getFullPathName());

    if (! replaceFileWith (target, block))
        return false;

    processor->nameStateAfterPreset (target.getFullPathName(), pathsPublishedBeforeTheCopy);
    (abSlot == 0 ? slotA : slotB) = std::move (block);

    if (isCommitPending())
        commitPendingPreset();

    return true;
}

bool PresetManager::isInUserCategory (const juce::ValueTree& node) const
{
    const auto userFolderNode = getCategoryTree (userCategory);
    return userFolderNode.isValid() && node.isAChildOf (userFolderNode);
}

bool PresetManager::isCommitPending() const
{
    return pendingPreset.isValid() && pendingPreset[pathProperty].toString() != currentPreset[pathProperty].toString();
}

void PresetManager::commitPendingPreset()
{
    const auto inUser = isInUserCategory (currentPreset);
    auto parent = inUser ? currentPreset.getParent() : getCategoryTree (userCategory);

    // The list holds each file once: a node that already stands for the file just
    // written, listed by a scan or staged by an earlier save, gives way to the staged one.
    if (const auto sameFile = findPresetOfSameFile (parent, pendingPreset); sameFile.isValid())
        parent.removeChild (sameFile, nullptr);
    else if (inUser && currentPreset[nameProperty].toString() == placeholderName)
        parent.removeChild (currentPreset, nullptr);

    if (parent.isValid())
    {
        parent.appendChild (pendingPreset, nullptr);
        sortByPresetName (parent);
    }

    makeCurrent (pendingPreset);
    pendingPreset = {};
}

bool PresetManager::loadPresetFile (const juce::String& path)
{
    if (path.isEmpty())
        return false;

    juce::MemoryBlock block;

    if (! OutsideXmlReader::canBeStored (path) || ! OutsideXmlReader::readPresetFile (juce::File (path), block))
        return false;

    auto* processor = dynamic_cast<MenuAudioProcessor*> (owner);
    return processor != nullptr && processor->restoreStateFromPreset (block.getData(), (int) block.getSize(), path);
}

bool PresetManager::canDeleteCurrentPreset() const
{
    return currentPreset.hasType (presetType) && isInUserCategory (currentPreset);
}

void PresetManager::deleteCurrentPreset()
{
    if (! canDeleteCurrentPreset())
        return;

    FileReplacement::removeEntry (getPresetPath (currentPreset));

    if (auto parent = currentPreset.getParent(); parent.isValid())
        parent.removeChild (currentPreset, nullptr);

    // A deleted preset never stays current: in a library without a default preset the
    // selection below finds nothing, and then no preset is current.
    makeCurrent ({});

    loadIndex();
    selectDefaultPreset();
}

void PresetManager::publishRestoredPath (const juce::String& path)
{
    const juce::ScopedLock lock (restoredPathLock);
    restoredPath = path;
    ++publishedPathCount;
}

juce::String PresetManager::getRestoredPath() const
{
    const juce::ScopedLock lock (restoredPathLock);
    return restoredPath;
}

juce::uint64 PresetManager::getPublishedPathCount() const
{
    const juce::ScopedLock lock (restoredPathLock);
    return publishedPathCount;
}

bool PresetManager::followRestoredPath()
{
    juce::String path;
    juce::uint64 count = 0;

    {
        const juce::ScopedLock lock (restoredPathLock);
        path = restoredPath;
        count = publishedPathCount;
    }

    if (count <= pathsPublishedBeforeLastChoice)
        return false;

    const auto node = findPresetOfFile (path);

    if (! node.isValid())
        return false;

    currentPreset = node;
    pathsPublishedBeforeLastChoice = count;
    return true;
}

void PresetManager::makeCurrent (const juce::ValueTree& node)
{
    currentPreset = node;
    pathsPublishedBeforeLastChoice = getPublishedPathCount();
}
} // namespace quendal
