#pragma once

#include <juce_core/juce_core.h>

// System-wide folders ("/Library/...") keep their macOS text everywhere in the application:
// in settings, log lines, product records and helper-tool commands. Only where a file is
// actually touched is such a path mapped under the system root, taken from the environment
// variable MARNHOLT_SYSTEM_ROOT ("/" when unset). macOS file systems ignore case and the
// application relies on that in places, so a mapped path that does not exist exactly is
// resolved segment by segment ignoring case.
namespace SystemRoot
{
juce::File root();

// True for "/Library" and everything below it: the paths that are mapped.
bool isSystemPath (const juce::String& path);

// The file that stands for path on this machine. Paths outside "/Library" are returned as
// they are.
juce::File map (const juce::String& path);

// The system's own text for a file under the root (the inverse of map); files outside the
// root are returned as their full path.
juce::String unmap (const juce::File& file);

// Tells the look-up that this process has just created entry (a file or folder under the
// root), so that filling a folder does not read it anew for every file.
void noteCreated (const juce::File& entry);

// Existence test of a path in the system's own text (POSIX access with F_OK on the mapped
// path); an empty path does not exist.
bool exists (const juce::String& path);
}
