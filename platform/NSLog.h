#pragma once

#include <juce_core/juce_core.h>

// Stand-in for the system log that the helper-tool client writes to: one line on standard
// error, never in the application's log file.
void NSLog (const juce::String& message);

// The progress lines the application prints on standard output, written out at once so that
// they interleave with a child process's output in the order they happened. printText adds
// no line end.
void printLine (const juce::String& line);
void printText (const juce::String& text);
