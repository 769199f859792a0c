#pragma once

#include <functional>

// Calls a function once on the message thread after a delay, as juce::Timer::callAfterDelay
// does; but a call that has not fired when JUCE shuts down is deleted then, with everything
// its function holds, instead of being leaked. May be asked for from any thread.
namespace DelayedCall
{
void after (int milliseconds, std::function<void()> function);
}
