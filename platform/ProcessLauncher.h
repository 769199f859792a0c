#pragma once

#include <juce_core/juce_core.h>

// Starts other programs with posix_spawn, their standard streams on /dev/null.
//
// juce::ChildProcess forks and then builds the argument list in the child. In a process with
// other threads running, an allocation between fork and exec can wait for ever on a lock that
// a thread of the parent held at the moment of the fork (seen with the sanitizers' allocator).
// posix_spawn does nothing of the kind in the child.
namespace ProcessLauncher
{
// Runs the program (found through PATH when the first argument has no "/") to its end; its
// exit code, or -1 when it could not be started or did not end normally.
int run (const juce::StringArray& arguments);

// Starts the program and reaps it in the background; false when it could not be started.
bool start (const juce::StringArray& arguments);
}
