#include "controls/DisplayLabelBig.h"

#include "VorqResources.h"
#include "controls/ControlKit.h"

namespace
{
constexpr int frameCount = 85;
constexpr float phaseToCycle = 0.0009765625f;

// Frame n covers n / 85 <= t < (n + 1) / 85. Every comparison fails for a NaN phase,
// which therefore lands on the last frame like any phase past the end of the cycle.
int frameForPhase (float lfoPhase)
{
    const auto t = lfoPhase * phaseToCycle;

    for (int i = 1; i < frameCount; ++i)
        if (t < (float) i / (float) frameCount)
            return i - 1;

    return frameCount - 1;
}

juce::Image loadFrame (int frame)
{
    const auto name = juce::String::formatted ("chorus_display_%02d_gif", frame);
    int size = 0;
    const auto* data = VorqResources::getNamedResource (name.toRawUTF8(), size);
    return ControlKit::loadImage (data, size);
}
} // namespace

DisplayLabelBig::DisplayLabelBig()
{
    showFrame (0);
    addAndMakeVisible (frameComponent);
}

void DisplayLabelBig::update (bool muted, float lfoPhase)
{
    if (muted)
    {
        frameComponent.setVisible (false);
        return;
    }

    frameComponent.setVisible (true);
    showFrame (frameForPhase (lfoPhase));
}

void DisplayLabelBig::resized()
{
    frameComponent.setBoundsRelative (0.04f, 0.1f, 0.92f, 0.8f);
}

void DisplayLabelBig::showFrame (int frame)
{
    frameImage = loadFrame (frame);
    frameComponent.setImage (frameImage, juce::RectanglePlacement::stretchToFit);
}
