// Draws the application's images with JUCE graphics and writes them as PNG files:
//   marnholt_artwork <output folder> <Inter Bold font file>
// Every image is drawn from code here; nothing is taken from elsewhere.

#include "ProductsPageArtwork.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <iostream>

namespace
{
// darkSlate colours the dark word mark. lightGrey colours the gear and the light word mark.
const juce::Colour darkSlate { 0xff31414c };
const juce::Colour lightGrey { 0xffdfe6e9 };

// A gear outline: eight teeth around a ring, with a round hole in the middle.
void drawGear (juce::Graphics& g, juce::Rectangle<float> area, const juce::Typeface::Ptr&)
{
    const auto centre = area.getCentre();
    // The outer radius stops 1.5 px inside the half width, so the 2.5 px stroke stays in the
    // image. A 31 px image gives outer 14, root 10.36 and hole radius 4.76.
    const auto outer = area.getWidth() * 0.5f - 1.5f;
    const auto root = outer * 0.74f;
    const int teeth = 8;
    // Angles are radians clockwise from twelve o'clock, which getPointOnCircumference and
    // addCentredArc share. Eight teeth give a step of 45 degrees.
    const auto step = juce::MathConstants<float>::twoPi / (float) teeth;

    juce::Path gear;

    for (int i = 0; i < teeth; ++i)
    {
        // Each tooth is a trapezoid: wide at the root, narrower at the tip.
        auto a = (float) i * step;
        // A tooth spans 0.30 of a step either side of its centre at the root and 0.17 at the tip,
        // which is 13.5 and 7.65 degrees.
        auto points = { std::pair { root,  a - step * 0.30f },
                        std::pair { outer, a - step * 0.17f },
                        std::pair { outer, a + step * 0.17f },
                        std::pair { root,  a + step * 0.30f } };

        for (auto [radius, angle] : points)
        {
            auto p = centre.getPointOnCircumference (radius, angle);
            // Only the very first point starts the path. Every later point, and each gap arc,
            // continues it, so the whole outline is one subpath.
            if (gear.isEmpty())
                gear.startNewSubPath (p);
            else
                gear.lineTo (p);
        }

        // The gap to the next tooth follows the root circle.
        gear.addCentredArc (centre.x, centre.y, root, root, 0.0f, a + step * 0.30f, a + step * 0.70f);
    }

    // The arc after the last tooth ends at 7.7 steps, the same angle as the first point at -0.3
    // steps, so closing adds no visible segment.
    gear.closeSubPath();

    g.setColour (lightGrey);
    g.strokePath (gear, juce::PathStrokeType (2.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    const auto hole = outer * 0.34f;
    g.drawEllipse (juce::Rectangle<float> (hole * 2.0f, hole * 2.0f).withCentre (centre), 2.5f);
}

// The maker's name in Inter Bold, as large as the image allows, standing on the left edge.
void drawWordMarkIn (juce::Colour colour, juce::Graphics& g, juce::Rectangle<float> area, const juce::Typeface::Ptr& bold)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (juce::Font (bold).withHeight (100.0f), "Marnholt", 0.0f, 0.0f);

    juce::Path word;
    glyphs.createPath (word);

    const auto bounds = word.getBounds();
    const auto room = area.reduced (1.0f, 3.0f);
    // Taking the smaller ratio keeps the text's proportions and fits it both ways. For a 160 x 32
    // image the room is 158 x 26.
    const auto scale = juce::jmin (room.getWidth() / bounds.getWidth(), room.getHeight() / bounds.getHeight());

    // The path's bounds are moved to the origin first so that scaling does not shift them. Its
    // left edge is then set on the room's left, and it is centred vertically.
    word.applyTransform (juce::AffineTransform::translation (-bounds.getX(), -bounds.getY())
                             .scaled (scale)
                             .translated (room.getX(), room.getCentreY() - bounds.getHeight() * scale * 0.5f));

    g.setColour (colour);
    g.fillPath (word);
}

// Two arrows chasing each other round a circle: the catalogue is fetched again. Drawn
// white, for the grey refresh button that shows it at half size.
void drawRefresh (juce::Graphics& g, juce::Rectangle<float> area, const juce::Typeface::Ptr&)
{
    const auto centre = area.getCentre();
    // A 36 x 30 image gives a radius of 15 - 4.5 = 10.5.
    const auto radius = area.getHeight() * 0.5f - 4.5f;
    const auto stroke = 3.0f;
    const auto pi = juce::MathConstants<float>::pi;

    g.setColour (juce::Colours::white);

    // The two arcs of 0.72 pi each start a half turn apart: from -0.35 pi to 0.37 pi, and from
    // 0.65 pi to 1.37 pi. Each head reaches 0.22 pi past its arc, stopping 0.06 pi short of the
    // other arc.
    for (auto start : { -0.35f * pi, 0.65f * pi })
    {
        const auto end = start + 0.72f * pi;

        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, start, end, true);
        g.strokePath (arc, juce::PathStrokeType (stroke, juce::PathStrokeType::curved, juce::PathStrokeType::butt));

        // The head points along the circle, clockwise, from the arc's end.
        const auto tip = centre.getPointOnCircumference (radius, end + 0.22f * pi);
        const auto back = centre.getPointOnCircumference (radius, end - 0.02f * pi);
        // Turning the back-to-tip vector a quarter turn gives a perpendicular. At 0.75 of its
        // length on each side, the base of the head is 1.5 times as wide as the head is long.
        const auto across = juce::Point<float> (back.y - tip.y, tip.x - back.x) * 0.75f;

        juce::Path head;
        head.addTriangle (tip, back + across, back - across);
        g.fillPath (head);
    }
}

void drawWordMark (juce::Graphics& g, juce::Rectangle<float> area, const juce::Typeface::Ptr& bold)
{
    drawWordMarkIn (darkSlate, g, area, bold);
}

void drawLightWordMark (juce::Graphics& g, juce::Rectangle<float> area, const juce::Typeface::Ptr& bold)
{
    drawWordMarkIn (lightGrey, g, area, bold);
}

struct Artwork
{
    const char* fileName;
    int width, height;
    // draw receives the whole image as a float rectangle and the bold typeface, which only the
    // word marks use.
    std::function<void (juce::Graphics&, juce::Rectangle<float>, const juce::Typeface::Ptr&)> draw;
};

bool writePng (const juce::Image& image, const juce::File& file)
{
    // JUCE's FileOutputStream appends to an existing file, so any older file is deleted first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}
}

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: marnholt_artwork <output folder> <Inter Bold font file>\n";
        return 2;
    }

    const juce::File folder (juce::String::fromUTF8 (argv[1]));
    const juce::File fontFile (juce::String::fromUTF8 (argv[2]));

    juce::MemoryBlock fontData;
    // createDirectory also succeeds when the folder already exists, so a run can write over
    // earlier output.
    if (! fontFile.loadFileAsData (fontData) || ! folder.createDirectory())
    {
        std::cerr << "marnholt_artwork: cannot read the font or create the output folder\n";
        return 1;
    }

    auto bold = juce::Typeface::createSystemTypefaceFor (fontData.getData(), fontData.getSize());

    using namespace ProductsPageArtwork;
    using Draw = void (*) (juce::Graphics&, juce::Rectangle<float>);

    // The products page's images take no font.
    auto plain = [] (Draw draw)
    {
        // Wraps a two-argument drawing function so it fits Artwork::draw, dropping the typeface.
        return [draw] (juce::Graphics& g, juce::Rectangle<float> area, const juce::Typeface::Ptr&) { draw (g, area); };
    };

    auto frame = [] (FramePiece piece)
    {
        return [piece] (juce::Graphics& g, juce::Rectangle<float> area, const juce::Typeface::Ptr&) { drawFramePiece (piece, g, area); };
    };

    const Artwork images[] = {
        { "gearImage.png",              31, 31, drawGear },
        { "wordMarkDark.png",           160, 32, drawWordMark },
        { "refreshImage.png",           36, 30, drawRefresh },
        { "wordMarkLight.png",          160, 32, drawLightWordMark },
        { "cellArrow.png",              24, 24, plain (drawArrow) },
        { "cardBackground.png",         256, 168, plain (drawCardBackground) },
        { "cardBackgroundSelected.png", 256, 168, plain (drawSelectedCardBackground) },
        { "selectionFrame.png",         773, 187, plain (drawSelectionFrame) },
        { "cornerRibbon.png",           60, 60, plain (drawCornerRibbon) },
        { "frameTopLeft.png",           36, 36, frame (FramePiece::topLeft) },
        { "frameTop.png",               36, 36, frame (FramePiece::top) },
        { "frameTopRight.png",          36, 36, frame (FramePiece::topRight) },
        { "frameLeft.png",              36, 36, frame (FramePiece::left) },
        { "frameBottomLeft.png",        36, 36, frame (FramePiece::bottomLeft) },
        { "frameBottom.png",            36, 36, frame (FramePiece::bottom) },
        { "frameBottomRight.png",       36, 36, frame (FramePiece::bottomRight) },
        { "frameRight.png",             36, 36, frame (FramePiece::right) },
    };

    for (const auto& artwork : images)
    {
        // The image starts cleared, so whatever a drawing leaves untouched stays transparent in
        // the PNG.
        juce::Image image (juce::Image::ARGB, artwork.width, artwork.height, true);

        {
            // Graphics lives in its own block so it is destroyed, ending the drawing, before the
            // image is encoded.
            juce::Graphics g (image);
            artwork.draw (g, image.getBounds().toFloat(), bold);
        }

        // The first failed write stops the run with exit code 1. Files written before it stay in
        // the folder.
        if (! writePng (image, folder.getChildFile (artwork.fileName)))
        {
            std::cerr << "marnholt_artwork: cannot write " << artwork.fileName << "\n";
            return 1;
        }
    }

    return 0;
}
