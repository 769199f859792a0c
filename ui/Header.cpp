/*
 * Builds the page header: a gear button that paints itself as a dark rounded square, and whose
 * click is passed on to onGearClicked when the owner has set it.
 */
#include "ui/Header.h"

#include <MarnholtResources.h>

Header::roundImageButton::roundImageButton() = default;

Header::roundImageButton::~roundImageButton() = default;

void Header::roundImageButton::paintButton (juce::Graphics& g, bool, bool)
{
    g.setColour (juce::Colour (0xff091c2a));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);

    g.setOpacity (hovered ? 0.7f : 1.0f);

    // The scale takes an image of any size to 16 x 16, and the translation sets it 4 pixels in,
    // which centres it in the 24 x 24 button that resized gives.
    if (image.isValid())
        g.drawImageTransformed (image, juce::AffineTransform::scale (16.0f / (float) image.getWidth(),
                                                                     16.0f / (float) image.getHeight())
                                           .translated (4.0f, 4.0f));
}

Header::Header()
{
    gearButton.image = juce::ImageCache::getFromMemory (MarnholtResources::gearImage_png,
                                                        MarnholtResources::gearImage_pngSize);
    gearButton.setWantsKeyboardFocus (false);
    addAndMakeVisible (gearButton);

    gearButton.onClick = [this]
    {
        if (onGearClicked)
            onGearClicked (&gearButton);
    };
}

Header::~Header() = default;

void Header::resized()
{
    // 36 from the right edge leaves 12 pixels beside the 24-pixel button.
    gearButton.setBounds ((int) (getWidth() - 36.0), 11, 24, 24);
}
