// Test entry: gives the process a sandbox of its own and initialises JUCE's GUI side, then
// runs the tests.

#include "Sandbox.h"

#include "app/RelaunchMessages.h"
#include "cloud/MarnetRequest.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

namespace
{
bool isListingOnly()
{
    return ::testing::GTEST_FLAG (list_tests);
}
}

int main (int argc, char** argv)
{
    // Line by line, so that a test that has to be ended still shows how far it came.
    std::setvbuf (stdout, nullptr, _IOLBF, 0);

    // As the application's main does: the tests start relaunch workers of the real application.
    RelaunchMessages::carryUserUmask();

    ::testing::InitGoogleTest (&argc, argv);

    if (isListingOnly())
        return RUN_ALL_TESTS();

    const Sandbox sandbox ("marnholt-test");
    int result = 0;

    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();

        // Cloud requests a test left under way (the message loop no longer runs for them).
        MarnetRequest::reclaimPending (10000);
    }

    return result;
}
