#include "ui/EmbeddedImage.h"

#include <MarnholtResources.h>

juce::Image embeddedImage (const char* resourceName)
{
    int size = 0;
    const auto* data = MarnholtResources::getNamedResource (resourceName, size);
    return data != nullptr ? juce::ImageCache::getFromMemory (data, size) : juce::Image();
}
