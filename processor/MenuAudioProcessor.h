#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace quendal
{
class PresetManager;

/** The maker's base for processors that carry the menu bar and the preset library:
    it keeps the product's title and code and owns the preset manager.
*/
class MenuAudioProcessor : public virtual juce::AudioProcessor
{
public:
    MenuAudioProcessor (const juce::String& productTitle,
                        const juce::String& lowerCaseProductCode,
                        juce::AudioProcessorValueTreeState* state);
    ~MenuAudioProcessor() override;

    virtual juce::AudioProcessorValueTreeState* getValueTreeState() = 0;

    /** Replaces the state with the blob of the preset file at presetPath, which the
        replaced state then names in its "path". Returns false, changing nothing, when
        the blob is refused.
    */
    virtual bool restoreStateFromPreset (const void* data, int sizeInBytes, const juce::String& presetPath) = 0;

    /** The state in place as the preset file at presetPath holds it: named after that
        file, as the state is once the save has written it.
    */
    virtual void getStateInformationAsPreset (juce::MemoryBlock& destData, const juce::String& presetPath) = 0;

    /** Names the state in place after the preset file at presetPath, to which a save has
        just written it, and tells the preset manager, in the step that replaces a state.
        Does nothing when a path has been published since the save copied the state, the
        manager's published path count being publishedPathCount then: the file holds a
        state that is no longer in place.
    */
    virtual void nameStateAfterPreset (const juce::String& presetPath, juce::uint64 publishedPathCount) = 0;

    virtual juce::File getDataFolder();
    virtual juce::File getUserPresetFolder();

    void createPresetManager();

    std::unique_ptr<PresetManager> presetManager;
    juce::String title;
    juce::String productCode;
    juce::AudioProcessorValueTreeState* treeState = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuAudioProcessor)
};
} // namespace quendal
