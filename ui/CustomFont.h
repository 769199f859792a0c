#pragma once

#include <juce_graphics/juce_graphics.h>

// The four embedded Inter faces.
enum customFontType
{
    fontRegular = 0,
    fontSemiBold = 1,
    fontLight = 2,
    fontBold = 3
};

// The shared font of a face, at JUCE's default height 14; any other value gives the plain
// default typeface at height 12. The fonts are shared: copy one before changing its height.
const juce::Font& getCustomFont (customFontType type);
