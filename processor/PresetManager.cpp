/*
 * Builds a preset manager from its owner processor, two folders, the parameter state and two
 * names. It can clear the pending preset and fill both A/B compare slots from the owner's current
 * saved state. The owner must be set before either slot is filled.
 */
#include "processor/PresetManager.h"

namespace quendal
{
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
      valueTreeState (state)
{
}

void PresetManager::selectDefaultPreset()
{
    pendingPreset = {};
}

void PresetManager::copyStateToBothSlots()
{
    // Each block is emptied first so that it holds only the state written just now, and both slots
    // start out equal.
    slotA.reset();
    slotB.reset();
    owner->getStateInformation (slotA);
    owner->getStateInformation (slotB);
}
} // namespace quendal
