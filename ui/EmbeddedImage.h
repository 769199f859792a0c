#pragma once

#include <juce_graphics/juce_graphics.h>

// An image embedded in the application, by its resource name ("cellArrow_png"), through
// JUCE's image cache, so that painting decodes each image only once. An unknown name gives
// an invalid image.
juce::Image embeddedImage (const char* resourceName);
