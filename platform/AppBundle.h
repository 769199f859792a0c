#pragma once

#include <juce_core/juce_core.h>

// The application's own bundle. On macOS JUCE reports the ".app" folder as the application
// file; on Linux it reports the executable, so the bundle is derived from the executable's
// place in "<name>.app/Contents/MacOS/<name>". A process that is no bundle of its own (the
// test runner) names the bundle it stands for in MARNHOLT_APP_BUNDLE.
namespace AppBundle
{
juce::File executable();   // the running executable
juce::File bundle();       // the ".app" folder around it (the executable when not in one)
juce::File bundleOf (const juce::File& executableFile);
}
