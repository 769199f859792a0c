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
