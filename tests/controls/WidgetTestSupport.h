/*
 * Helpers for widget tests: a bare processor that carries the plug-in's parameter layout, a way to
 * drain the message queue, component snapshots, and pixel measurements on the rendered image. A
 * test can set a parameter through setRaw or setRawFromAnotherThread and call pumpMessages so that
 * queued notifications are delivered. It can then snapshot a component and measure its pixels with
 * boundsOf, centreOf and the colour predicates. Two renderings can be compared with
 * largestDifference, where 0 means identical and 255 means different sizes or a full-scale change.
 */
#pragma once

#include "processor/PluginAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <functional>
#include <thread>

namespace juce
{
// With true, the call returns false once nothing is pending, which is what ends the loop in
// pumpMessages.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace WidgetTestSupport
{
/** A bare processor holding the plug-in's real parameter layout, so the widgets bind
    to the same parameters as in the plug-in without touching any preset folder. */
class StateProcessor : public juce::AudioProcessor
{
public:
    // No undo manager is attached, so parameter changes are never recorded for undo.
    StateProcessor()
        : valueTreeState (*this, nullptr, "parametros", PluginAudioProcessor::createParameterLayout())
    {
    }

    const juce::String getName() const override { return "WidgetTest"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    // State is neither saved nor restored; the parameters live only in valueTreeState.
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        // The id must exist in the layout, since the result of getParameter is dereferenced
        // without a check.
        return *valueTreeState.getParameter (id);
    }

    /** Sets a parameter as host automation does, by its raw value. */
    void setRaw (const juce::String& id, float rawValue)
    {
        auto& p = parameter (id);
        // The parameter's own range turns the raw value into the normalised 0 to 1 value, so
        // callers pass values in parameter units.
        p.setValueNotifyingHost (p.convertTo0to1 (rawValue));
    }

    void setRawFromAnotherThread (const juce::String& id, float rawValue)
    {
        // The change is made off the message thread, which exercises listeners the way host
        // automation does; join makes the call return only after the value is set, while anything
        // posted to the message thread still needs pumpMessages.
        std::thread automation ([this, id, rawValue] { setRaw (id, rawValue); });
        automation.join();
    }

    float raw (const juce::String& id)
    {
        // Reads the atomic raw value that the tree state keeps in parameter units; the id must
        // exist.
        return valueTreeState.getRawParameterValue (id)->load();
    }

    juce::AudioProcessorValueTreeState valueTreeState;
};

inline void pumpMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

inline juce::Image snapshot (juce::Component& component)
{
    // Covers the whole component at scale 1 and includes children, so pixel coordinates match the
    // component's local coordinates.
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

/** The smallest rectangle holding every pixel for which the predicate holds. */
inline juce::Rectangle<int> boundsOf (const juce::Image& image, const std::function<bool (juce::Colour)>& predicate)
{
    juce::Rectangle<int> bounds;
    bool found = false;

    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            if (! predicate (image.getPixelAt (x, y)))
                continue;

            const juce::Rectangle<int> pixel (x, y, 1, 1);
            // The first match replaces the default rectangle and later matches grow it; matches at
            // (3,2) and (5,4) give x 3, y 2, width 3, height 3.
            bounds = found ? bounds.getUnion (pixel) : pixel;
            found = true;
        }
    }

    // With no match the default empty rectangle at the origin comes back.
    return bounds;
}

/** The alpha-weighted centre of the pixels for which the predicate holds. */
inline juce::Point<float> centreOf (const juce::Image& image, const std::function<bool (juce::Colour)>& predicate)
{
    double sumX = 0.0, sumY = 0.0, weight = 0.0;

    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto colour = image.getPixelAt (x, y);

            if (! predicate (colour))
                continue;

            // Pixel centres sit at +0.5, and each pixel counts by its alpha: x 0 with alpha 1 and
            // x 2 with alpha 0.5 give (0.5 + 1.25) / 1.5, about 1.17.
            const auto w = (double) colour.getFloatAlpha();
            sumX += w * (x + 0.5);
            sumY += w * (y + 0.5);
            weight += w;
        }
    }

    // No match, or only fully transparent matches, gives (-1, -1), which lies outside every image.
    if (weight == 0.0)
        return { -1.0f, -1.0f };

    return { (float) (sumX / weight), (float) (sumY / weight) };
}

inline bool isBlue (juce::Colour c)   { return c.getAlpha() > 128 && c.getBlue() > 200 && c.getRed() < 60 && c.getGreen() < 60; }
inline bool isGreen (juce::Colour c)  { return c.getAlpha() > 0 && c.getGreen() > c.getRed() + 40 && c.getGreen() > c.getBlue() + 40; }
inline bool isReddish (juce::Colour c) { return c.getAlpha() > 64 && c.getRed() > 150 && c.getGreen() < 80 && c.getBlue() < 80; }

inline juce::Image filledImage (int width, int height, juce::Colour colour)
{
    // The constructor clears to transparent, and the call below then fills every pixel with the
    // given colour.
    juce::Image image (juce::Image::ARGB, width, height, true);
    image.clear (image.getBounds(), colour);
    return image;
}

/** The largest difference of any premultiplied channel between two images of the same
    size, or 255 when their sizes differ. */
inline int largestDifference (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return 255;

    // Both images are converted to ARGB so that each pixel pointer can be read as a PixelARGB
    // whatever the source format.
    const auto argbA = a.convertedToFormat (juce::Image::ARGB);
    const auto argbB = b.convertedToFormat (juce::Image::ARGB);
    const juce::Image::BitmapData dataA (argbA, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData dataB (argbB, juce::Image::BitmapData::readOnly);
    int largest = 0;

    for (int y = 0; y < a.getHeight(); ++y)
    {
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto& p = *reinterpret_cast<const juce::PixelARGB*> (dataA.getPixelPointer (x, y));
            const auto& q = *reinterpret_cast<const juce::PixelARGB*> (dataB.getPixelPointer (x, y));
            // One channel off by 10 anywhere in the image gives 10, even when every other pixel is
            // identical.
            largest = std::max ({ largest,
                                  std::abs ((int) p.getAlpha() - (int) q.getAlpha()),
                                  std::abs ((int) p.getRed() - (int) q.getRed()),
                                  std::abs ((int) p.getGreen() - (int) q.getGreen()),
                                  std::abs ((int) p.getBlue() - (int) q.getBlue()) });
        }
    }

    return largest;
}
} // namespace WidgetTestSupport
