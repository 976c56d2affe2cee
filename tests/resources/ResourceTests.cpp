/*
 * Checks the embedded resource bundle against a table of expected files: fixed entries, the menu
 * icons in off and on forms, and the numbered chorus frames. Every embedded file must be expected,
 * and every expected file embedded once. Images are checked by signature bytes, decoded size,
 * alpha and pixel format; fonts by signature, family name, equal glyph widths and real outlines.
 * The other tests load single pictures through findResource and sample pixels to check the knob
 * pointer, lit colours, menu icon colours, the strip's panels and a smooth chorus loop.
 */
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <VorqResources.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <set>
#include <vector>

namespace
{
enum class Kind
{
    png,
    progressiveJpeg,
    gif,
    trueTypeFont,
    openTypeFont
};

struct Expectation
{
    Kind kind;
    int width;
    int height;
    bool hasAlpha;
};

struct NamedExpectation
{
    const char* fileName;
    Expectation expected;
};

// Fonts have no pixel size; their width and height are never compared.
constexpr int noSize = 0;

constexpr NamedExpectation fixedResources[] = {
    { "editor_background.jpg",  { Kind::progressiveJpeg, 2326,    934, false } },
    { "menu_strip.png",         { Kind::png,             2326,     98, false } },
    { "info_picture.png",       { Kind::png,             1088,   1354, true } },
    { "knob_big.png",           { Kind::png,              175,    176, true } },
    { "knob_small.png",         { Kind::png,              175,    176, true } },
    { "fader_cap.png",          { Kind::png,              111,    103, true } },
    { "switch_lever.png",       { Kind::png,               34,     37, true } },
    { "toggle_off.png",         { Kind::png,               67,     47, true } },
    { "toggle_sync_on.png",     { Kind::png,               67,     47, true } },
    { "toggle_mute_on.png",     { Kind::png,               67,     47, true } },
    { "toggle_link_on.png",     { Kind::png,               67,     47, true } },
    { "mode_lamp_off.png",      { Kind::png,               82,    142, true } },
    { "mode_lamp_on.png",       { Kind::png,               82,    142, true } },
    { "readout_ms.png",         { Kind::png,               34,     19, true } },
    { "readout_time.png",       { Kind::png,               57,     19, true } },
    { "readout_repeat_bar.png", { Kind::png,               21,     69, true } },
    { "seven_segment_mono.ttf", { Kind::trueTypeFont,  noSize, noSize, false } },
    { "seven_segment_mono.otf", { Kind::openTypeFont,  noSize, noSize, false } },
};

struct MenuButton
{
    const char* name;
    int width;
    int height;
};

// In the menu bar's button order: buttons 0 to 3 sit on the black part of the strip and are
// slate grey when dark, the others sit on slate panels and are black when dark.
constexpr MenuButton menuButtons[] = {
    { "power",       22, 22 },
    { "home",        41, 41 },
    { "info",        16, 41 },
    { "manual",      51, 41 },
    { "load",        40, 41 },
    { "preset_list", 40, 41 },
    { "previous",    26, 41 },
    { "next",        26, 41 },
    { "save",        41, 41 },
    { "delete",      32, 41 },
    { "slot_a",      34, 33 },
    { "copy_slot",   35, 33 },
    { "slot_b",      24, 33 },
};

constexpr int chorusFrameCount = 85;
constexpr const char* fontFamily = "Digital-7 Mono";

const juce::Colour slateGrey (66, 83, 97);
const juce::Colour menuGreen (0, 255, 0);

// Example: 18 fixed files, 13 buttons times two states for 26 icons, and 85 frames named
// chorus_display_00.gif to chorus_display_84.gif, 129 names in all.
std::map<juce::String, Expectation> allExpectedResources()
{
    std::map<juce::String, Expectation> expected;

    for (auto& resource : fixedResources)
        expected[resource.fileName] = resource.expected;

    for (auto& button : menuButtons)
        for (auto* state : { "off", "on" })
            expected["menu_" + juce::String (button.name) + "_" + state + ".png"] = { Kind::png, button.width, button.height, true };

    for (int frame = 0; frame < chorusFrameCount; ++frame)
        expected["chorus_display_" + juce::String (frame).paddedLeft ('0', 2) + ".gif"] = { Kind::gif, 500, 146, false };

    return expected;
}

struct Resource
{
    // A null data pointer marks a name not found in the bundle.
    const char* data = nullptr;
    int size = 0;
};

Resource findResource (const juce::String& fileName)
{
    // Linear search by original file name; an empty Resource comes back when no entry matches.
    for (int i = 0; i < VorqResources::namedResourceListSize; ++i)
    {
        auto* name = VorqResources::namedResourceList[i];

        if (fileName == VorqResources::getNamedResourceOriginalFilename (name))
        {
            Resource resource;
            resource.data = VorqResources::getNamedResource (name, resource.size);
            return resource;
        }
    }

    return {};
}

juce::Image loadImage (const juce::String& fileName)
{
    auto resource = findResource (fileName);
    // An absent file gives an invalid Image, which each caller turns into a failed assertion.
    return resource.data == nullptr ? juce::Image() : juce::ImageCache::getFromMemory (resource.data, resource.size);
}

bool startsWith (const Resource& resource, std::initializer_list<unsigned char> signature)
{
    // A resource shorter than the signature cannot match, and the check keeps std::equal from
    // reading past the data.
    if (resource.size < (int) signature.size())
        return false;

    auto* bytes = reinterpret_cast<const unsigned char*> (resource.data);
    return std::equal (signature.begin(), signature.end(), bytes);
}

// Walks the JPEG marker segments up to the scan: a progressive file has a SOF2 frame header.
bool isProgressiveJpeg (const Resource& resource)
{
    auto* bytes = reinterpret_cast<const unsigned char*> (resource.data);
    // Starts after the two-byte start-of-image marker. The walk stops at the start of scan (0xDA),
    // at a byte that is not 0xFF, or when fewer than four bytes remain.
    int position = 2;

    while (position + 4 <= resource.size && bytes[position] == 0xff)
    {
        auto marker = bytes[position + 1];

        if (marker == 0xc2)
            return true;

        if (marker == 0xda)
            return false;

        // Each segment is 0xFF, a marker byte and a big-endian length that counts its own two
        // bytes. A segment at 2 with length 16 therefore puts the next marker at 20.
        position += 2 + ((bytes[position + 2] << 8) | bytes[position + 3]);
    }

    return false;
}

void expectImageMatches (const juce::String& fileName, const Resource& resource, const Expectation& expected)
{
    switch (expected.kind)
    {
        case Kind::png:             EXPECT_TRUE (startsWith (resource, { 0x89, 'P', 'N', 'G' })) << fileName; break;
        case Kind::gif:             EXPECT_TRUE (startsWith (resource, { 'G', 'I', 'F', '8' })) << fileName; break;
        case Kind::progressiveJpeg: EXPECT_TRUE (isProgressiveJpeg (resource)) << fileName; break;
        // Font kinds never reach here; these cases only keep the switch exhaustive.
        case Kind::trueTypeFont:
        case Kind::openTypeFont:    break;
    }

    auto image = juce::ImageCache::getFromMemory (resource.data, resource.size);
    ASSERT_TRUE (image.isValid()) << fileName << " does not decode";
    EXPECT_EQ (image.getWidth(), expected.width) << fileName;
    EXPECT_EQ (image.getHeight(), expected.height) << fileName;
    EXPECT_EQ (image.hasAlphaChannel(), expected.hasAlpha) << fileName;
    // Alpha pictures must decode as ARGB, opaque ones as RGB.
    EXPECT_EQ (image.getFormat(), expected.hasAlpha ? juce::Image::ARGB : juce::Image::RGB) << fileName;
}

// Everything a preset name, a parameter value or a note value can put on a readout.
const juce::String fontCharacters = "0123456789 .-:"
                                    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                    "+/()%'&!?_,";

void expectFontMatches (const juce::String& fileName, const Resource& resource, const Expectation& expected)
{
    // OpenType files with CFF outlines begin with 'OTTO'; TrueType files begin with version
    // 0x00010000.
    if (expected.kind == Kind::openTypeFont)
        EXPECT_TRUE (startsWith (resource, { 'O', 'T', 'T', 'O' })) << fileName;
    else
        EXPECT_TRUE (startsWith (resource, { 0x00, 0x01, 0x00, 0x00 })) << fileName;

    auto typeface = juce::Typeface::createSystemTypefaceFor (resource.data, (size_t) resource.size);
    ASSERT_TRUE (typeface != nullptr) << fileName << " does not load";
    EXPECT_EQ (typeface->getName(), fontFamily) << fileName;

    juce::Font font (typeface);
    font.setHeight (44.0f);
    // Every glyph must have the same advance, height times 500/1100: at height 44 each glyph must
    // be 20 units wide, within 0.01.
    const auto oneAdvance = font.getHeight() * 500.0f / 1100.0f;

    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, fontCharacters, 0.0f, 0.0f);
    // One glyph per character, so a character that yields several glyphs or none fails here.
    ASSERT_EQ (glyphs.getNumGlyphs(), fontCharacters.length()) << fileName;

    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
        auto& glyph = glyphs.getGlyph (i);
        EXPECT_NEAR (glyph.getRight() - glyph.getLeft(), oneAdvance, 0.01f)
            << fileName << ": '" << juce::String::charToString (glyph.getCharacter()) << "'";
    }

    // JUCE's typeface draws a character that the font lacks with the font's missing-glyph box.
    juce::Path missingGlyph;
    // A code point the font is taken to lack, giving the missing-glyph box's outline for
    // comparison.
    typeface->getOutlineForGlyph (0x2603, missingGlyph);

    // Space is removed because its outline is empty anyway.
    for (auto character : fontCharacters.removeCharacters (" "))
    {
        juce::Path outline;
        typeface->getOutlineForGlyph ((int) character, outline);
        EXPECT_FALSE (outline.isEmpty()) << fileName << ": '" << juce::String::charToString (character) << "'";
        EXPECT_NE (outline, missingGlyph) << fileName << " has no glyph for '" << juce::String::charToString (character) << "'";
    }
}

TEST (EmbeddedResources, EveryEmbeddedResourceDecodesWithThePixelSizeFormatAndAlphaOfItsRole)
{
    auto expected = allExpectedResources();
    std::set<juce::String> seen;

    for (int i = 0; i < VorqResources::namedResourceListSize; ++i)
    {
        auto* name = VorqResources::namedResourceList[i];
        juce::String fileName (VorqResources::getNamedResourceOriginalFilename (name));
        Resource resource;
        resource.data = VorqResources::getNamedResource (name, resource.size);

        SCOPED_TRACE (fileName.toStdString());
        ASSERT_NE (resource.data, nullptr);
        // The set catches a file name that appears twice in the bundle.
        EXPECT_TRUE (seen.insert (fileName).second) << "embedded twice";

        auto found = expected.find (fileName);

        if (found == expected.end())
        {
            ADD_FAILURE() << "an embedded file that nothing uses";
            continue;
        }

        auto isFont = found->second.kind == Kind::trueTypeFont || found->second.kind == Kind::openTypeFont;

        if (isFont)
            expectFontMatches (fileName, resource, found->second);
        else
            expectImageMatches (fileName, resource, found->second);
    }

    // The reverse check: each expected name must have been seen exactly once.
    for (auto& [fileName, expectation] : expected)
        EXPECT_EQ (seen.count (fileName), 1u) << fileName << " is not embedded";
}

juce::Colour pixelAt (const juce::Image& image, float xFraction, float yFraction)
{
    // Fractions truncate to pixel coordinates: 0.5 of a 175-pixel width is column 87.
    return image.getPixelAt ((int) (xFraction * (float) image.getWidth()), (int) (yFraction * (float) image.getHeight()));
}

float brightness (juce::Colour colour)
{
    // Weighted by alpha, so a transparent pixel counts as dark whatever its colour.
    return colour.getFloatAlpha() * colour.getPerceivedBrightness();
}

TEST (EmbeddedResources, KnobPicturesPointUpWhenUnrotated)
{
    for (auto* fileName : { "knob_big.png", "knob_small.png" })
    {
        auto knob = loadImage (fileName);
        ASSERT_TRUE (knob.isValid()) << fileName;

        float up = 0.0f, down = 0.0f, left = 0.0f, right = 0.0f;

        // Sums samples from 15% to 25% of the size away from the centre in each of the four
        // directions. The upward sum must exceed twice the largest of the others.
        for (float distance = 0.15f; distance <= 0.25f; distance += 0.01f)
        {
            up += brightness (pixelAt (knob, 0.5f, 0.5f - distance));
            down += brightness (pixelAt (knob, 0.5f, 0.5f + distance));
            left += brightness (pixelAt (knob, 0.5f - distance, 0.5f));
            right += brightness (pixelAt (knob, 0.5f + distance, 0.5f));
        }

        EXPECT_GT (up, 2.0f * std::max ({ down, left, right })) << fileName << ": the pointer is not at the top";
    }
}

float hueDistance (juce::Colour a, juce::Colour b)
{
    auto distance = std::abs (a.getHue() - b.getHue());
    // Hue wraps at 1, so hues 0.95 and 0.05 are 0.1 apart, not 0.9.
    return std::min (distance, 1.0f - distance);
}

struct LitPicture
{
    const char* dark;
    const char* lit;
    float xFraction;
    float yFraction;
    juce::Colour colour;
};

TEST (EmbeddedResources, LitCapsAndLampsShowTheirColourWhereTheDarkOnesDoNot)
{
    // Each entry pairs a dark and a lit picture with a sample point, given as fractions of the
    // size, and the colour the lit one must show there.
    const LitPicture pictures[] = {
        { "toggle_off.png",    "toggle_sync_on.png", 0.5f, 0.5f,  juce::Colour (255, 210, 30) },
        { "toggle_off.png",    "toggle_mute_on.png", 0.5f, 0.5f,  juce::Colour (240, 26, 16) },
        { "toggle_off.png",    "toggle_link_on.png", 0.5f, 0.5f,  juce::Colour (130, 228, 0) },
        { "mode_lamp_off.png", "mode_lamp_on.png",   0.5f, 0.25f, juce::Colour (130, 228, 0) },
    };

    for (auto& picture : pictures)
    {
        auto dark = pixelAt (loadImage (picture.dark), picture.xFraction, picture.yFraction);
        auto lit = pixelAt (loadImage (picture.lit), picture.xFraction, picture.yFraction);

        EXPECT_LT (hueDistance (lit, picture.colour), 0.05f) << picture.lit;
        EXPECT_GT (lit.getSaturation(), 0.4f) << picture.lit;
        // At the same point, the lit picture must be within 0.05 of the hue, saturated above 0.4
        // and more than twice as bright as the dark one.
        EXPECT_GT (lit.getBrightness(), 2.0f * dark.getBrightness()) << picture.lit << " against " << picture.dark;
    }
}

TEST (EmbeddedResources, MenuIconsAreSolidSlateBlackOrGreenOnATransparentGround)
{
    for (int index = 0; index < (int) std::size (menuButtons); ++index)
    {
        for (auto lit : { false, true })
        {
            auto fileName = "menu_" + juce::String (menuButtons[index].name) + (lit ? "_on.png" : "_off.png");
            auto icon = loadImage (fileName);
            ASSERT_TRUE (icon.isValid()) << fileName;

            // Lit icons are green. Dark ones are slate grey for the first four buttons and black
            // for the rest.
            auto expectedColour = lit ? menuGreen : (index <= 3 ? slateGrey : juce::Colours::black);
            int opaque = 0, clear = 0;

            for (int y = 0; y < icon.getHeight(); ++y)
            {
                for (int x = 0; x < icon.getWidth(); ++x)
                {
                    auto pixel = icon.getPixelAt (x, y);

                    // Only fully opaque pixels are checked for colour; partly transparent edge
                    // pixels are neither checked nor counted.
                    if (pixel.getAlpha() == 255)
                    {
                        ++opaque;
                        EXPECT_EQ (pixel.getARGB(), expectedColour.getARGB()) << fileName << " at " << x << ", " << y;
                    }
                    else if (pixel.getAlpha() == 0)
                    {
                        ++clear;
                    }
                }
            }

            // Each icon needs at least one opaque pixel and one fully clear pixel.
            EXPECT_GT (opaque, 0) << fileName;
            EXPECT_GT (clear, 0) << fileName;
        }
    }
}

TEST (EmbeddedResources, MenuStripIsBlackWithSlatePanelsBehindThePresetAndCompareButtons)
{
    auto strip = loadImage ("menu_strip.png");
    ASSERT_TRUE (strip.isValid());

    // Points of the strip's own pixel space between the buttons' rectangles.
    EXPECT_EQ (strip.getPixelAt (85, 50).getARGB(), juce::Colours::black.getARGB()) << "behind the power and web buttons";
    EXPECT_EQ (strip.getPixelAt (687, 50).getARGB(), slateGrey.getARGB()) << "between load and preset list";
    EXPECT_EQ (strip.getPixelAt (1642, 50).getARGB(), slateGrey.getARGB()) << "between save and delete";
    EXPECT_EQ (strip.getPixelAt (1800, 78).getARGB(), slateGrey.getARGB()) << "below the compare buttons";
    EXPECT_EQ (strip.getPixelAt (1160, 51).getARGB(), juce::Colours::black.getARGB()) << "in the preset name field";
}

// The height of the glowing trace in every other column: the brightness-weighted mean row.
std::vector<double> traceHeights (const juce::Image& frame)
{
    std::vector<double> heights;

    for (int x = 0; x < frame.getWidth(); x += 2)
    {
        double weightSum = 0.0, rowSum = 0.0;

        for (int y = 0; y < frame.getHeight(); ++y)
        {
            // Squaring lets the bright trace outweigh a dim background: a pixel at 0.8 weighs
            // 0.64, one at 0.2 only 0.04.
            auto weight = std::pow ((double) frame.getPixelAt (x, y).getPerceivedBrightness(), 2.0);
            weightSum += weight;
            rowSum += weight * y;
        }

        // A column with no brightness at all gets height 0.
        heights.push_back (weightSum > 0.0 ? rowSum / weightSum : 0.0);
    }

    return heights;
}

double traceDistance (const std::vector<double>& a, const std::vector<double>& b)
{
    double sum = 0.0;

    // The mean absolute difference of the two traces' column heights, in rows.
    for (size_t i = 0; i < a.size(); ++i)
        sum += std::abs (a[i] - b[i]);

    return sum / (double) a.size();
}

TEST (EmbeddedResources, ChorusDisplayFramesRunAsOneSmoothLoop)
{
    std::vector<std::vector<double>> traces;

    for (int frame = 0; frame < chorusFrameCount; ++frame)
    {
        auto picture = loadImage ("chorus_display_" + juce::String (frame).paddedLeft ('0', 2) + ".gif");
        ASSERT_TRUE (picture.isValid()) << "frame " << frame;
        traces.push_back (traceHeights (picture));
    }

    // The distance between frame 0 and frame 42, half of the 85-frame cycle, sets the scale for
    // one step.
    const auto halfCycleApart = traceDistance (traces[0], traces[chorusFrameCount / 2]);
    double largestStep = 0.0;

    for (size_t frame = 0; frame < traces.size(); ++frame)
    {
        // The modulo pairs frame 84 with frame 0, so the loop's seam must be as smooth as any
        // other step.
        auto step = traceDistance (traces[frame], traces[(frame + 1) % traces.size()]);
        EXPECT_GT (step, 0.0) << "frame " << frame << " and the next one show the trace in the same place";
        largestStep = std::max (largestStep, step);
    }

    // No step between neighbours may exceed a tenth of the half-cycle distance.
    EXPECT_LT (largestStep, halfCycleApart / 10.0) << "a jump between neighbouring frames, or from frame 84 to frame 0";
}
} // namespace
