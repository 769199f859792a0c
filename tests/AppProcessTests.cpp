#include "TestSupport.h"

#include "app/GlobalLogger.h"
#include "platform/UrlSchemeForwarder.h"

#include <gtest/gtest.h>

TEST (AppProcess, StartsWithItsWindowAndLog)
{
    TestSupport::AppProcess app ({ "--some-argument" });

    EXPECT_TRUE (TestSupport::runLoopUntil ([] { return TestSupport::windowIsShown ("Marnholt Helper"); }, 30000));
    EXPECT_TRUE (TestSupport::waitForLog ("dumpCommandeLineForDebug:--some-argument", 10000));

    auto log = TestSupport::readLog();
    EXPECT_TRUE (log.contains ("ZEL log\r\nLog started: "));
    EXPECT_TRUE (app.isRunning());
}

TEST (AppProcess, LoginUrlIsHandedToTheRunningInstance)
{
    TestSupport::AppProcess app;
    ASSERT_TRUE (TestSupport::waitForLog ("dumpCommandeLineForDebug:", 30000));
    // The second process is started only once the forwarder's socket file exists.
    ASSERT_TRUE (TestSupport::runLoopUntil ([] { return UrlSchemeForwarder::socketFile().exists(); }, 10000));

    // What the desktop does for a zazirazeri:// link: start the application with the URL.
    juce::ChildProcess second;
    ASSERT_TRUE (second.start (juce::StringArray { TestSupport::appExecutable().getFullPathName(),
                                                   "zazirazeri://email=a%40b.c&code=424242" }, 0));
    EXPECT_TRUE (second.waitForProcessToFinish (30000)) << "the second process hands the URL over and ends";

    // The URL is logged decoded, with %40 turned into "@", and the code digits are not shown.
    EXPECT_TRUE (TestSupport::waitForLog ("(decoded) zazirazeri://email=a@b.c&code=", 10000));

    auto log = TestSupport::readLog();
    EXPECT_TRUE (log.contains ("dumpCommandeLineForDebug:(anotherInstanceStarted) zazirazeri://email=a%40b.c&code="));
    EXPECT_FALSE (log.contains ("424242")) << "the one-time code never reaches the log in clear";
    EXPECT_TRUE (app.isRunning());
}
