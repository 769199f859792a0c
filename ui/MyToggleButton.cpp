#include "ui/MyToggleButton.h"

#include "ui/CustomFont.h"

MyToggleButton::MyToggleButton()
    : font (getCustomFont (fontLight))
{
}

MyToggleButton::MyToggleButton (juce::String caption)
    : MyToggleButton()
{
    text = caption;
}

MyToggleButton::~MyToggleButton() = default;

void MyToggleButton::setFilledLook (const juce::String& caption, juce::Colour fill, juce::Colour captionColour)
{
    text = caption;
    filled = true;
    shapeColour = fill;
    textColourFilled = captionColour;
    font = getCustomFont (fontRegular);
}

void MyToggleButton::paintButton (juce::Graphics& g, bool, bool)
{
    // The whole button, caption included, dims when disabled (here or in an ancestor) or
    // while pressed. JUCE stores the alpha only when it changes.
    setAlpha (! isEnabled() ? 0.4f : (pressed ? 0.7f : 1.0f));

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setColour (shapeColour);

    if (filled)
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, cornerSize);
    else
        g.drawRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - 2.0f, cornerSize, 1.0f);

    g.setFont (font.withHeight (14.0f));
    g.setColour (filled ? textColourFilled : textColourOutlined);
    g.setOpacity (hovered && isEnabled() ? 0.7f : 1.0f);
    g.drawText (text, getLocalBounds(), juce::Justification::centred, true);
}
