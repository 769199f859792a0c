#pragma once

#include <juce_core/juce_core.h>

// Stand-in for the system log that the helper-tool client writes to: one line on standard
// error, never in the application's log file.
void NSLog (const juce::String& message);
