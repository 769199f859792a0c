/*
 * Paints the grey rounded body of the button, then its image at half size and centred, fading the
 * image while hovered.
 */
#include "ui/borderImageButton.h"

borderImageButton::borderImageButton() = default;

borderImageButton::~borderImageButton() = default;

void borderImageButton::paintButton (juce::Graphics& g, bool, bool)
{
    g.setColour (juce::Colour (0xff889299));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 5.0f);

    // Set after the fill, so only the image fades and the grey body stays opaque.
    g.setOpacity (hovered ? 0.4f : 1.0f);

    if (image.isValid())
    {
        // The drawn size is half the pixel size, since the scale comes before the translate; e.g.
        // a 100-wide button with an 80-px image gives x = (100 - 40) / 2 = 30.
        const auto x = ((float) getWidth() - (float) image.getWidth() / 2.0f) / 2.0f;
        const auto y = ((float) getHeight() - (float) image.getHeight() / 2.0f) / 2.0f;
        g.drawImageTransformed (image, juce::AffineTransform::scale (0.5f).translated (x, y));
    }
}
