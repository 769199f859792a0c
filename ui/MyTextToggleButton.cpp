/*
 * Paints the button's rounded fill and centred caption from its own toggled, tabStyle, pressed and
 * hovered fields, ignoring the mouse-over and button-down arguments passed to paintButton.
 */
#include "ui/MyTextToggleButton.h"

#include "ui/CustomFont.h"

MyTextToggleButton::MyTextToggleButton() = default;

MyTextToggleButton::~MyTextToggleButton() = default;

void MyTextToggleButton::paintButton (juce::Graphics& g, bool, bool)
{
    const juce::Colour dark { 0xff091c2a };
    const juce::Colour grey { 0xff89939a };
    const juce::Colour white { 0xffffffff };

    // An untoggled tab sinks into the dark strip; an untoggled plain button stays grey.
    auto fill = toggled ? dark : (tabStyle ? juce::Colour (0xff192b38) : grey);
    auto captionColour = (tabStyle && ! toggled) ? grey : white;

    // A press overrides the toggled, tab and plain fills alike, so pressing looks the same in
    // either style.
    if (pressed)
        fill = juce::Colour (0xb2192b38);

    if (hovered && isEnabled())
        captionColour = juce::Colour (0xcfffffff);

    g.setColour (fill);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);

    g.setFont (getCustomFont (fontLight).withHeight (14.0f));
    g.setColour (captionColour);
    g.drawText (caption, getLocalBounds(), juce::Justification::centred, true);
}
