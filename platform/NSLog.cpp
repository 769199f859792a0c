#include "platform/NSLog.h"

#include <cstdio>
#include <mutex>

void NSLog (const juce::String& message)
{
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock (mutex);
    std::fprintf (stderr, "%s\n", message.toRawUTF8());
    std::fflush (stderr);
}

void printLine (const juce::String& line)
{
    printText (line + "\n");
}

void printText (const juce::String& text)
{
    // Only standard output: flushing every stream would also wait for the lock of any stream
    // another thread is reading from (a child process's output), stalling this caller.
    std::printf ("%s", text.toRawUTF8());
    std::fflush (stdout);
}
