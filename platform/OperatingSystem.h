#pragma once

#include <juce_core/juce_core.h>

// The operating-system name as the application reports it to the cloud API. The service only
// knows the macOS build of this application, so the stand-in reports the name macOS gives
// (JUCE's SystemStats::getOperatingSystemName on a Mac: "Mac OSX " + version).
namespace OperatingSystem
{
juce::String getOperatingSystemName();
}
