/*
 * Hands out download-folder numbers from two counters, while one mutex guards a shared set of the
 * numbers that running downloads hold. claim takes a number and marks it held, prepare empties and
 * recreates its folder, and release frees it again; skip only advances a counter. A number that is
 * never released stays blocked for the rest of the launch.
 */
#include "install/DownloadFolders.h"

#include "platform/UserFolders.h"

#include <mutex>
#include <set>

namespace DownloadFolders
{
namespace
{
std::mutex& heldMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::set<int>& heldNumbers()
{
    static std::set<int> numbers;
    return numbers;
}
}

juce::File root()              { return UserFolders::makerFolder().getChildFile ("downloads"); }
juce::File folder (int number) { return root().getChildFile (juce::String (number)); }

std::atomic<int>& productCounter()
{
    static std::atomic<int> counter { 1 };
    return counter;
}

std::atomic<int>& selfUpdateCounter()
{
    static std::atomic<int> counter { 1 };
    return counter;
}

int claim (std::atomic<int>& counter)
{
    std::lock_guard<std::mutex> lock (heldMutex());

    for (;;)
    {
        // Pre-increment: a counter that starts at 1 hands out 2 first. A number the other
        // counter's running download already holds fails the insert, and the loop moves on to the
        // next one.
        int number = ++counter;

        if (heldNumbers().insert (number).second)
            return number;
    }
}

void skip (std::atomic<int>& counter)
{
    ++counter;
}

juce::Result prepare (int number)
{
    // The folder is the caller's alone while it holds the number: what an earlier run left
    // there is deleted without holding up other downloads.
    auto target = folder (number);
    target.deleteRecursively();

    std::lock_guard<std::mutex> lock (heldMutex());
    return target.createDirectory();
}

void release (int number)
{
    std::lock_guard<std::mutex> lock (heldMutex());
    heldNumbers().erase (number);
}

bool isHeld (int number)
{
    std::lock_guard<std::mutex> lock (heldMutex());
    return heldNumbers().count (number) > 0;
}
}
