/*
 * Returns a fixed macOS-style name whatever system the process actually runs on.
 */
#include "platform/OperatingSystem.h"

namespace OperatingSystem
{
juce::String getOperatingSystemName()
{
    return "Mac OSX 13.6";
}
}
