/*
 * Each call is a self-deleting timer object that is also registered for deletion at shutdown.
 */
#include "app/DelayedCall.h"

#include <juce_events/juce_events.h>

namespace
{
class Invoker : private juce::Timer,
                private juce::DeletedAtShutdown
{
public:
    Invoker (int milliseconds, std::function<void()> f) : function (std::move (f))
    {
        startTimer (milliseconds);
    }

private:
    void timerCallback() override
    {
        // The function leaves the object before the object deletes itself, so it runs with no
        // timer left to fire again.
        auto f = std::move (function);
        delete this;
        f();
    }

    std::function<void()> function;
};
}

namespace DelayedCall
{
void after (int milliseconds, std::function<void()> function)
{
    new Invoker (milliseconds, std::move (function));
}
}
