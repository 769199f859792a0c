/*
 * Builds each shared font and colour once, on first call, and returns it.
 */
#include "ui/MarnCAUI.h"

namespace MarnCAUI
{
const juce::Font& Fonts::plain16()
{
    static const juce::Font font { 16.0f };
    return font;
}

const juce::Colour& Colours::darkGrey()
{
    static const juce::Colour colour { 0xff7594b6 };
    return colour;
}
}
