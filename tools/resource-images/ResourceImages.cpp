/*
 * Paints the app's bitmap resources in code instead of loading them from files. Each table entry
 * pairs a file name and pixel size with a painter that draws into a transparent ARGB image of that
 * size. resourceImages lists the names and sizes in table order. drawResourceImage finds an entry
 * by file name and paints it on demand. Most painters scale their coordinates by a unit taken from
 * the width, so each image is drawn to fit its table size.
 */
#include "ResourceImages.h"

#include "model/Palette.h"
#include "ui/resources/EmbeddedResources.h"

#include <functional>

namespace orlavo
{

namespace
{
// The name in capitals, set a little wider than the typeface's own spacing.
const juce::String productName ("ORLAVO");

using Painter = std::function<void (juce::Graphics&, float width, float height)>;

juce::Image paintImage (int width, int height, const Painter& paint)
{
    // The last argument clears the image to transparent, so anything a painter leaves untouched
    // stays see-through in the PNG.
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    paint (g, static_cast<float> (width), static_cast<float> (height));
    return image;
}

void strokeRound (juce::Graphics& g, const juce::Path& path, float thickness)
{
    // Curved joins and rounded caps give every open line icon soft ends and corners.
    g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// A soft radial glow of the colour, fading out towards the radius.
void fillGlow (juce::Graphics& g, juce::Colour colour, juce::Point<float> centre, float radius, juce::Rectangle<float> area)
{
    // The gradient is radial: the second point only sets the radius. So the colour at the centre
    // fades to full transparency at that distance, and the rest of the area takes the transparent
    // end colour.
    juce::ColourGradient gradient (colour, centre, colour.withAlpha (0.0f), centre.translated (radius, 0.0f), true);
    // Stops at 35% and 70% of the radius keep 55% and 15% of the alpha, making the falloff steep
    // near the centre. A 0.55 alpha drops to about 0.30 and then 0.08.
    gradient.addColour (0.35, colour.withMultipliedAlpha (0.55f));
    gradient.addColour (0.7, colour.withMultipliedAlpha (0.15f));
    g.setGradientFill (gradient);
    g.fillRect (area);
}

void paintBackground (juce::Graphics& g, float width, float height)
{
    const juce::Rectangle<float> area (width, height);
    // The opaque base is drawn first so the translucent glows blend over solid colour rather than
    // transparency.
    g.setColour (backgroundDarkColour);
    g.fillRect (area);

    // Dark teal lower left, muted rose lower right, a faint blue-violet upper right.
    const auto teal = sectionTypeColour (3).interpolatedWith (backgroundDarkColour, 0.45f);
    const auto rose = sectionTypeColour (4).withMultipliedSaturation (0.55f).interpolatedWith (backgroundDarkColour, 0.4f);
    // Two centres sit just below the bottom edge and one above the top, so only part of each glow
    // reaches into the picture.
    fillGlow (g, teal.withAlpha (0.55f), { width * 0.04f, height * 1.02f }, width * 0.55f, area);
    fillGlow (g, rose.withAlpha (0.42f), { width * 0.97f, height * 1.04f }, width * 0.5f, area);
    fillGlow (g, accentColour.withAlpha (0.16f), { width * 0.92f, -height * 0.05f }, width * 0.45f, area);
}

// Our emblem: a ring around a play triangle that sends out three sound waves.
void paintEmblem (juce::Graphics& g, juce::Point<float> centre, float radius)
{
    g.setColour (textColour);
    // The stroke is centred on its path, so the arc is drawn half a ring width inside the radius.
    // For radius 100: ring 8.5, arc 95.75, outer edge exactly 100.
    const auto ring = radius * 0.085f;
    juce::Path circle;
    circle.addCentredArc (centre.x, centre.y, radius - ring * 0.5f, radius - ring * 0.5f, 0.0f, 0.0f,
                          juce::MathConstants<float>::twoPi, true);
    g.strokePath (circle, juce::PathStrokeType (ring));

    const auto r = radius;
    juce::Path triangle;
    // The triangle points right, with its tip at centre.x − 0.04r, which is also the centre of the
    // three wave arcs.
    triangle.addTriangle (centre.x - r * 0.48f, centre.y - r * 0.36f,
                          centre.x - r * 0.48f, centre.y + r * 0.36f,
                          centre.x - r * 0.04f, centre.y);
    g.fillPath (juce::Path (triangle).createPathWithRoundedCorners (r * 0.05f));

    for (int wave = 0; wave < 3; ++wave)
    {
        // The radii are 0.2r, 0.37r and 0.54r, and the spreads are 0.75, 0.65 and 0.55 radians
        // either side of halfPi. Since JUCE arc angles start at twelve o'clock, halfPi faces
        // right, away from the triangle.
        const auto waveRadius = r * (0.2f + 0.17f * static_cast<float> (wave));
        const auto spread = 0.75f - 0.1f * static_cast<float> (wave);
        juce::Path arc;
        arc.addCentredArc (centre.x - r * 0.04f, centre.y, waveRadius, waveRadius, 0.0f,
                           juce::MathConstants<float>::halfPi - spread, juce::MathConstants<float>::halfPi + spread, true);
        strokeRound (g, arc, r * 0.07f);
    }
}

void paintLogo (juce::Graphics& g, float width, float height)
{
    // For the 1993×1433 logo the emblem radius is about 329.6 px, centred about 389 px from the
    // left.
    const auto emblemRadius = height * 0.23f;
    paintEmblem (g, { emblemRadius + width * 0.03f, height * 0.5f }, emblemRadius);

    // The emblem ends at twice its radius plus 3% of the width, so this leaves a gap of 6% of the
    // width before the name.
    const auto textLeft = emblemRadius * 2.0f + width * 0.09f;
    g.setColour (textColour);
    g.setFont (getCustomFont (0).withHeight (height * 0.18f).withExtraKerningFactor (0.06f));
    g.drawText (productName, juce::Rectangle<float> (textLeft, 0.0f, width - textLeft, height), juce::Justification::centredLeft, false);
}

void paintTitle (juce::Graphics& g, float width, float height)
{
    g.setColour (textColour);
    g.setFont (getCustomFont (0).withHeight (height * 0.9f).withExtraKerningFactor (0.18f));
    g.drawText (productName, juce::Rectangle<float> (width, height), juce::Justification::centred, false);
}

// An arrow pointing down into an open tray.
void paintExport (juce::Graphics& g, float width, float)
{
    // Coordinates are on a 512-unit grid, scaled to the image width.
    const auto u = width / 512.0f;
    g.setColour (textColour);

    juce::Path tray;
    tray.startNewSubPath (96 * u, 300 * u);
    tray.lineTo (96 * u, 416 * u);
    tray.quadraticTo (96 * u, 440 * u, 120 * u, 440 * u);
    tray.lineTo (392 * u, 440 * u);
    tray.quadraticTo (416 * u, 440 * u, 416 * u, 416 * u);
    tray.lineTo (416 * u, 300 * u);
    strokeRound (g, tray, 36 * u);

    juce::Path arrow;
    arrow.startNewSubPath (256 * u, 72 * u);
    arrow.lineTo (256 * u, 330 * u);
    // The head is a separate subpath. Its point at 332 overlaps the shaft's end at 330, so the
    // rounded caps merge without a seam.
    arrow.startNewSubPath (164 * u, 240 * u);
    arrow.lineTo (256 * u, 332 * u);
    arrow.lineTo (348 * u, 240 * u);
    strokeRound (g, arrow, 36 * u);
}

// A white disc with a tick cut out of it.
void paintValid (juce::Graphics& g, float width, float height)
{
    juce::Path tick;
    tick.startNewSubPath (width * 0.27f, height * 0.52f);
    tick.lineTo (width * 0.43f, height * 0.68f);
    tick.lineTo (width * 0.74f, height * 0.35f);
    juce::Path tickOutline;
    juce::PathStrokeType (width * 0.1f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (tickOutline, tick);

    // With even-odd filling, the rectangle plus the stroked tick outline covers everything inside
    // the image except the tick. Clipping to it before filling the disc leaves the tick
    // transparent.
    juce::Path outsideTick;
    outsideTick.addRectangle (0.0f, 0.0f, width, height);
    outsideTick.addPath (tickOutline);
    outsideTick.setUsingNonZeroWinding (false);
    g.reduceClipRegion (outsideTick);

    g.setColour (textColour);
    g.fillEllipse (0.0f, 0.0f, width, height);
}

void paintSearch (juce::Graphics& g, float width, float)
{
    const auto u = width / 80.0f;
    g.setColour (secondaryTextColour);
    g.drawEllipse (12 * u, 12 * u, 42 * u, 42 * u, 8 * u);
    juce::Path handle;
    handle.startNewSubPath (50 * u, 50 * u);
    handle.lineTo (68 * u, 68 * u);
    strokeRound (g, handle, 9 * u);
}

void paintClose (juce::Graphics& g, float width, float)
{
    const auto u = width / 80.0f;
    g.setColour (textColour);
    juce::Path cross;
    cross.startNewSubPath (18 * u, 18 * u);
    cross.lineTo (62 * u, 62 * u);
    cross.startNewSubPath (62 * u, 18 * u);
    cross.lineTo (18 * u, 62 * u);
    strokeRound (g, cross, 7 * u);
}

// Two arrows chasing each other round a circle.
void paintReshuffle (juce::Graphics& g, float width, float height)
{
    const auto centre = juce::Point<float> (width * 0.5f, height * 0.5f);
    const auto radius = width * 0.3f;
    const auto stroke = width * 0.08f;
    g.setColour (textColour);

    // The two arcs start half a turn apart and each spans 2.2 radians, leaving gaps for the heads.
    for (const auto start : { 0.3f, 0.3f + juce::MathConstants<float>::pi })
    {
        const auto end = start + 2.2f;
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, start, end, true);
        g.strokePath (arc, juce::PathStrokeType (stroke, juce::PathStrokeType::curved, juce::PathStrokeType::butt));

        // A wide head pointing along the circle at the arc's end.
        const auto base = centre.getPointOnCircumference (radius, end);
        // The tip lies 0.55 radians further round. Outwards is the radial direction scaled to 14%
        // of the width, so the head's base spans 28% of the width, much wider than the 8% stroke.
        const auto tip = centre.getPointOnCircumference (radius, end + 0.55f);
        const auto outwards = (base - centre) / radius * (width * 0.14f);
        juce::Path head;
        head.addTriangle (tip, base + outwards, base - outwards);
        g.fillPath (head);
    }
}

// A white eighth note.
void paintTheme (juce::Graphics& g, float width, float)
{
    const auto u = width / 40.0f;
    g.setColour (textColour);

    juce::Path head;
    // The ellipse is centred on the origin so the rotation tilts it about its own centre before
    // the translation moves it to (15, 29).
    head.addEllipse (-6.5f * u, -4.8f * u, 13 * u, 9.6f * u);
    head.applyTransform (juce::AffineTransform::rotation (-0.4f).translated (15 * u, 29 * u));
    g.fillPath (head);

    // The stem rises from the right side of the tilted head.
    g.fillRect (19.5f * u, 7 * u, 3 * u, 22 * u);

    juce::Path flag;
    flag.startNewSubPath (21 * u, 8.5f * u);
    flag.cubicTo (22 * u, 13 * u, 31 * u, 13 * u, 29 * u, 21 * u);
    strokeRound (g, flag, 3 * u);
}

struct Entry
{
    ResourceImage image;
    Painter paint;
};

const std::vector<Entry>& entries()
{
    static const std::vector<Entry> list {
        { { "background.png", 1440, 900 }, paintBackground },
        { { "orlavo_logo_white.png", 1993, 1433 }, paintLogo },
        { { "title.png", 1600, 200 }, paintTitle },
        { { "export white.png", 512, 512 }, paintExport },
        { { "valid.png", 80, 80 }, paintValid },
        { { "search.png", 80, 80 }, paintSearch },
        { { "close.png", 80, 80 }, paintClose },
        { { "reshuffle.png", 40, 40 }, paintReshuffle },
        { { "theme.png", 40, 40 }, paintTheme },
    };
    return list;
}
} // namespace

const std::vector<ResourceImage>& resourceImages()
{
    // Built once on first call, in the same order as entries.
    static const std::vector<ResourceImage> list = []
    {
        std::vector<ResourceImage> images;

        for (const auto& entry : entries())
            images.push_back (entry.image);

        return images;
    }();
    return list;
}

juce::Image drawResourceImage (const juce::String& fileName)
{
    // The match is exact and case-sensitive. An unknown name falls through to an empty, invalid
    // image.
    for (const auto& entry : entries())
        if (fileName == entry.image.fileName)
            return paintImage (entry.image.width, entry.image.height, entry.paint);

    return {};
}

} // namespace orlavo
