#pragma once

#include <juce_graphics/juce_graphics.h>

// The products page's images: the cards' arrow, backgrounds, selection frame and corner
// ribbon, and the eight pieces of the inner shadow round the page's dark list panel. Each
// function fills the whole area it is given.
namespace ProductsPageArtwork
{
void drawArrow (juce::Graphics& g, juce::Rectangle<float> area);
void drawCardBackground (juce::Graphics& g, juce::Rectangle<float> area);
void drawSelectedCardBackground (juce::Graphics& g, juce::Rectangle<float> area);
void drawSelectionFrame (juce::Graphics& g, juce::Rectangle<float> area);
void drawCornerRibbon (juce::Graphics& g, juce::Rectangle<float> area);

// Which piece of the frame: the panel's edge runs through the middle of every piece.
enum class FramePiece { topLeft, top, topRight, left, bottomLeft, bottom, bottomRight, right };
void drawFramePiece (FramePiece piece, juce::Graphics& g, juce::Rectangle<float> area);
}
