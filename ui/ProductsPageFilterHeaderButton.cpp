/*
 * Paints a quick-jump button as a rounded rectangle filled in the colour of its state, read from
 * the base's pressed and hovered flags rather than the arguments, with its caption centred in
 * black.
 */
#include "ui/ProductsPageFilterHeaderButton.h"

#include "ui/CustomFont.h"

ProductsPage::FilterHeaderButton::FilterHeaderButton() = default;

ProductsPage::FilterHeaderButton::~FilterHeaderButton() = default;

void ProductsPage::FilterHeaderButton::paintButton (juce::Graphics& g, bool, bool)
{
    // The hover look shows on a disabled button too.
    g.setColour (pressed ? pressedColour : hovered ? hoverColour : normalColour);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 2.0f);

    g.setFont (getCustomFont (fontRegular).withHeight (10.0f));
    g.setColour (juce::Colour (0xff000000));
    g.drawText (caption, getLocalBounds(), juce::Justification::centred, true);
}
