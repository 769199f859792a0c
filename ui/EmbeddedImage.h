#pragma once

#include <juce_graphics/juce_graphics.h>

// An image embedded in the application, by its resource name ("cellArrow_png"). Each image is
// decoded on its first use and kept for the rest of the run, so repaints never decode it
// again. An unknown name gives an invalid image. Message thread only.
juce::Image embeddedImage (const char* resourceName);
