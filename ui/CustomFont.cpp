/*
 * Decodes the four embedded faces once into a function-local static and hands out references to
 * them by face, so every caller shares the same Font objects.
 */
#include "ui/CustomFont.h"

#include <MarnholtResources.h>

namespace
{
juce::Font fontFromResource (const char* data, int size)
{
    // The typeface is built from the font data held in memory, not from a font installed on the
    // system.
    return juce::Font (juce::Typeface::createSystemTypefaceFor (data, (size_t) size));
}

// Made together on first use, so painting never creates a typeface again.
struct SharedFonts
{
    juce::Font regular  = fontFromResource (MarnholtResources::InterRegular_otf, MarnholtResources::InterRegular_otfSize);
    juce::Font semiBold = fontFromResource (MarnholtResources::InterSemiBold_otf, MarnholtResources::InterSemiBold_otfSize);
    juce::Font light    = fontFromResource (MarnholtResources::InterLight_otf, MarnholtResources::InterLight_otfSize);
    juce::Font bold     = fontFromResource (MarnholtResources::InterBold_otf, MarnholtResources::InterBold_otfSize);
    juce::Font defaultFont { 12.0f };
};
}

const juce::Font& getCustomFont (customFontType type)
{
    static const SharedFonts fonts;

    switch (type)
    {
        case fontRegular:  return fonts.regular;
        case fontSemiBold: return fonts.semiBold;
        case fontLight:    return fonts.light;
        case fontBold:     return fonts.bold;
    }

    // Reached only for a value outside the four enumerators, such as an integer 7 cast to
    // customFontType.
    return fonts.defaultFont;
}
