#pragma once

#include <juce_graphics/juce_graphics.h>

// Named constants of the interface, made on first use.
namespace MarnCAUI
{
namespace Fonts
{
const juce::Font& plain16();  // default typeface, plain, height 16
}

namespace Colours
{
const juce::Colour& darkGrey();  // 0xFF7594B6, the text of the login fields
}
}
