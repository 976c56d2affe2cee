/*
 * Keeps the product's title, code and state pointer, and builds the preset manager from the data
 * and user preset folders, which this base returns as empty files.
 */
#include "processor/MenuAudioProcessor.h"

#include "presets/PresetManager.h"

namespace quendal
{
MenuAudioProcessor::MenuAudioProcessor (const juce::String& productTitle,
                                        const juce::String& lowerCaseProductCode,
                                        juce::AudioProcessorValueTreeState* state)
    : title (productTitle),
      productCode (lowerCaseProductCode),
      treeState (state)
{
}

MenuAudioProcessor::~MenuAudioProcessor() = default;

juce::File MenuAudioProcessor::getDataFolder()
{
    return {};
}

juce::File MenuAudioProcessor::getUserPresetFolder()
{
    return {};
}

// The folder getters are virtual, so a subclass's folders are used only once it is constructed;
// calling this again replaces the manager.
void MenuAudioProcessor::createPresetManager()
{
    const auto userPresets = getUserPresetFolder();
    const auto data = getDataFolder();

    presetManager = std::make_unique<PresetManager> (this, data, userPresets, treeState, title, productCode);
}
} // namespace quendal
