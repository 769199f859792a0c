// Test entry: gives the process a sandbox of its own and initialises JUCE's GUI side, then
// runs the tests.

#include "TestSupport.h"

#include "cloud/MarnetRequest.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace
{
juce::File makeSandbox()
{
    char pattern[] = "/tmp/marnholt-test-XXXXXX";
    auto* folder = ::mkdtemp (pattern);
    return juce::File (juce::String (folder != nullptr ? folder : "/tmp/marnholt-test-fallback"));
}

bool isListingOnly()
{
    return ::testing::GTEST_FLAG (list_tests);
}
}

int main (int argc, char** argv)
{
    // Line by line, so that a test that has to be ended still shows how far it came.
    std::setvbuf (stdout, nullptr, _IOLBF, 0);

    ::testing::InitGoogleTest (&argc, argv);

    if (isListingOnly())
        return RUN_ALL_TESTS();

    auto sandbox = makeSandbox();
    auto home = sandbox.getChildFile ("home");
    auto root = sandbox.getChildFile ("root");
    home.createDirectory();
    root.createDirectory();

    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    ::setenv ("MARNHOLT_SYSTEM_ROOT", root.getFullPathName().toRawUTF8(), 1);
    ::setenv ("MARNHOLT_OPEN_COMMAND", "/bin/true", 1);
    ::unsetenv ("XDG_DOCUMENTS_DIR");
    ::unsetenv ("XDG_CONFIG_HOME");

    int result = 0;

    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();

        // Cloud requests a test left under way (the message loop no longer runs for them).
        MarnetRequest::reclaimPending (10000);
    }

    // Applications the tests started and that started others (a relaunched worker) run in
    // this sandbox too: none may outlive the test.
    TestSupport::endProcessesOfThisSandbox();

    // Not juce::File::deleteRecursively: it takes a socket file for a folder and leaves it, and
    // with it the folders above (and a helper tool that waits for its socket to go).
    if (std::getenv ("MARNHOLT_KEEP_SANDBOX") == nullptr)
    {
        std::error_code ignored;
        std::filesystem::remove_all (sandbox.getFullPathName().toStdString(), ignored);
    }

    return result;
}
