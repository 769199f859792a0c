#include "ProductsPageArtwork.h"

namespace ProductsPageArtwork
{
namespace
{
const juce::Colour pageColour { 0xff3d4d58 };

void fillCard (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour top, juce::Colour bottom, juce::Colour rule)
{
    // Rounded on the left only: the right edge meets the rest of the card.
    juce::Path card;
    card.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), 14.0f, 14.0f,
                              true, false, true, false);

    g.setGradientFill (juce::ColourGradient (top, 0.0f, area.getY(), bottom, 0.0f, area.getBottom(), false));
    g.fillPath (card);

    // A soft rule down the right edge parts the picture from the card's text.
    g.setGradientFill (juce::ColourGradient (rule.withAlpha (0.0f), area.getRight() - 10.0f, 0.0f,
                                             rule, area.getRight(), 0.0f, false));
    g.fillRect (area.withLeft (area.getRight() - 10.0f));
}
}

void drawArrow (juce::Graphics& g, juce::Rectangle<float> area)
{
    // A chevron pointing down: the card's per-format view folds out below it.
    const auto c = area.getCentre();
    const auto s = area.getWidth() * 0.25f;

    juce::Path chevron;
    chevron.startNewSubPath (c.x - 1.5f * s, c.y - 0.6f * s);
    chevron.lineTo (c.x, c.y + 0.9f * s);
    chevron.lineTo (c.x + 1.5f * s, c.y - 0.6f * s);

    g.setColour (juce::Colour (0xff89939a));
    g.strokePath (chevron, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawCardBackground (juce::Graphics& g, juce::Rectangle<float> area)
{
    fillCard (g, area, juce::Colour (0xffeef1f3), juce::Colour (0xffd6dde2), juce::Colour (0x30243640));
}

void drawSelectedCardBackground (juce::Graphics& g, juce::Rectangle<float> area)
{
    fillCard (g, area, juce::Colour (0xffeef6fd), juce::Colour (0xffcfe2f2), juce::Colour (0x402e79b8));
}

void drawSelectionFrame (juce::Graphics& g, juce::Rectangle<float> area)
{
    // A bright band round the card with a faint glow outside it.
    const auto band = area.reduced (5.0f);

    g.setColour (juce::Colour (0x403d9be9));
    g.drawRoundedRectangle (band.expanded (2.5f), 20.0f, 4.0f);

    g.setColour (juce::Colour (0xff3d9be9));
    g.drawRoundedRectangle (band, 18.0f, 6.0f);
}

void drawCornerRibbon (juce::Graphics& g, juce::Rectangle<float> area)
{
    // A band across the corner, between the diagonals x + y = 38 and x + y = 60 of a 60 x 60
    // image: the cell writes its caption along the band's middle.
    const auto scale = area.getWidth() / 60.0f;
    auto at = [&] (float x, float y) { return juce::Point<float> (area.getX() + x * scale, area.getY() + y * scale); };

    juce::Path band;
    band.startNewSubPath (at (38.0f, 0.0f));
    band.lineTo (at (60.0f, 0.0f));
    band.lineTo (at (0.0f, 60.0f));
    band.lineTo (at (0.0f, 38.0f));
    band.closeSubPath();

    juce::DropShadow (juce::Colour (0x60000000), 3, { 1, 1 }).drawForPath (g, band);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff7cf55), at (40.0f, 40.0f),
                                             juce::Colour (0xffe9ae2c), at (20.0f, 20.0f), false));
    g.fillPath (band);

    g.setColour (juce::Colour (0x50ffffff));
    g.drawLine ({ at (39.5f, 0.0f), at (0.0f, 39.5f) }, 1.0f);
    g.setColour (juce::Colour (0x40000000));
    g.drawLine ({ at (59.5f, 0.0f), at (0.0f, 59.5f) }, 1.0f);
}

void drawFramePiece (FramePiece piece, juce::Graphics& g, juce::Rectangle<float> area)
{
    // The panel seen through this piece: its edge lies halfway across the piece, and it runs
    // far beyond the piece on the sides where the panel continues.
    const auto edge = area.getWidth() * 0.5f;
    const auto far = 4000.0f;
    const auto x = area.getX(), y = area.getY();

    juce::Rectangle<float> panel;

    switch (piece)
    {
        case FramePiece::topLeft:     panel = { x + edge, y + edge, far, far }; break;
        case FramePiece::top:         panel = { x - far, y + edge, 3 * far, far }; break;
        case FramePiece::topRight:    panel = { x - far, y + edge, far + edge, far }; break;
        case FramePiece::left:        panel = { x + edge, y - far, far, 3 * far }; break;
        case FramePiece::bottomLeft:  panel = { x + edge, y - far, far, far + edge }; break;
        case FramePiece::bottom:      panel = { x - far, y - far, 3 * far, far + edge }; break;
        case FramePiece::bottomRight: panel = { x - far, y - far, far + edge, far + edge }; break;
        case FramePiece::right:       panel = { x - far, y - far, far + edge, 3 * far }; break;
    }

    const auto radius = area.getWidth() / 3.0f;

    juce::Path outline;
    outline.addRoundedRectangle (panel, radius);

    // The last piece also masks the list's square corner with the page's colour.
    if (piece == FramePiece::bottomRight)
    {
        juce::Path outside;
        outside.addRectangle (area);
        outside.addPath (outline);
        outside.setUsingNonZeroWinding (false);
        g.setColour (pageColour);
        g.fillPath (outside);
    }

    // The inner shadow: rings inside the edge, darkest at the edge and fading inwards.
    g.saveState();
    g.reduceClipRegion (outline);

    const int spread = (int) (area.getWidth() * 0.4f);

    for (int i = 0; i < spread; ++i)
    {
        const auto fade = 1.0f - (float) i / (float) spread;
        const auto inset = (float) i + 0.5f;
        g.setColour (juce::Colours::black.withAlpha (0.6f * fade * fade));
        g.drawRoundedRectangle (panel.reduced (inset), juce::jmax (0.0f, radius - inset), 1.0f);
    }

    g.restoreState();
}
}
