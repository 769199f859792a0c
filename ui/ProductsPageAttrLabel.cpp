/*
 * Draws a caption: the title fills the bounds, and the subtitle is moved right by titleWidth and
 * up one pixel.
 */
#include "ui/ProductsPage.h"

ProductsPage::AttrLabel::AttrLabel() = default;

ProductsPage::AttrLabel::~AttrLabel() = default;

void ProductsPage::AttrLabel::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    title.draw (g, area);
    subtitle.draw (g, area.translated ((float) titleWidth, -1.0f));
}
