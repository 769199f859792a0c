#include "ui/EmbeddedImage.h"

#include <MarnholtResources.h>

#include <map>
#include <string>

juce::Image embeddedImage (const char* resourceName)
{
    // Not JUCE's ImageCache: it lets an image go a few seconds after its last use, and the
    // next repaint would decode the PNG again.
    static std::map<std::string, juce::Image> decoded;

    auto found = decoded.find (resourceName);

    if (found != decoded.end())
        return found->second;

    int size = 0;
    const auto* data = MarnholtResources::getNamedResource (resourceName, size);

    if (data == nullptr)
        return {};

    return decoded[resourceName] = juce::ImageFileFormat::loadFrom (data, (size_t) size);
}
