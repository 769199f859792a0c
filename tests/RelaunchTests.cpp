#include "DevServerProcess.h"
#include "HelperToolSupport.h"
#include "TestSupport.h"
#include "UiTestSupport.h"

#include "app/MainComponent.h"
#include "platform/UrlSchemeForwarder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

namespace
{
const juce::String demoEmail ("demo@example.com");
}

// The old process here is this test process; the worker is the real application, started from
// a copy of the bundle in the sandbox.
TEST (Relaunch, WorkerTakesOverTokenVersionAndBuild)
{
    DevServerProcess server;
    auto token = server.tokenFor (demoEmail);
    TestSupport::writeSettings ({ { "useTestUrl", true }, { "testUrl", server.baseUrl() }, { "token", token } });

    HelperToolSupport::ScopedHelper helper { false };
    auto bundle = HelperToolSupport::sandboxBundle();
    ASSERT_TRUE (TestSupport::appExecutable().copyFileTo (bundle.getChildFile ("Contents/MacOS/Marnholt Helper")));
    bundle.getChildFile ("Contents/MacOS/Marnholt Helper").setExecutePermission (true);

    UiTestSupport::Window window (820, 600);
    auto controller = std::make_unique<MainComponent>();
    controller->initialize ({}, {}, {});
    window.addAndMakeVisible (*controller);

    // This process checks the token and lists the products itself; the server forgets those
    // requests, so that the token check it sees after the relaunch is the worker's.
    ASSERT_TRUE (TestSupport::waitForLog ("fetchProducts2 res200"));
    server.reset();

    controller->debugContinueChildProcess ("nothing to continue"); // no coordinator yet: nothing happens
    controller->startChildProcess ("1.0.13", "77");
    controller->startChildProcess ("1.0.14", "78"); // a second relaunch in one run starts nothing

    EXPECT_TRUE (TestSupport::waitForLog ("Got 'Token received' message, quitting first process.", 30000));
    EXPECT_TRUE (juce::MessageManager::getInstance()->hasStopMessageBeenSent()) << "the old process stops its loop";

    auto log = TestSupport::readLog();
    EXPECT_EQ (TestSupport::countOccurrences (log, "Child process started : "), 1);
    EXPECT_TRUE (log.contains ("Sending: <MESSAGE token=\"[hidden: "));
    EXPECT_TRUE (log.contains ("version=\"1.0.13\" build=\"77\"/>"));
    EXPECT_FALSE (log.contains (token)) << "the token never reaches the log in clear";

    // The worker builds its window with the handed-over values: it checks the token with the
    // server and announces the new version.
    EXPECT_TRUE (TestSupport::runLoopUntil ([] { return TestSupport::windowIsShown ("ZEL updated"); }, 30000));
    EXPECT_TRUE (TestSupport::runLoopUntil ([&]
    {
        return server.lastRequestTo ("/api/zel/resources/macos")["headers"]["authorization"].toString() == "Bearer " + token;
    }, 10000));

    // The pipes that carry the token are private to this user.
    auto workers = TestSupport::processesOfThisSandbox ("--demoUID:");
    ASSERT_EQ (workers.size(), 1);
    auto pipeName = TestSupport::commandLineOf (workers[0])[1].fromFirstOccurrenceOf ("--demoUID:", false, false);

    for (auto suffix : { "_in", "_out" })
    {
        struct stat info {};
        ASSERT_EQ (::stat (("/tmp/" + pipeName + suffix).toRawUTF8(), &info), 0) << pipeName;
        EXPECT_EQ (info.st_mode & 077, 0u) << pipeName << suffix;
    }

    // Only the pipes: the worker, which is the application from now on, creates its files
    // with the user's own umask again.
    auto ownUmask = ::umask (0);
    ::umask (ownUmask);
    auto status = juce::File ("/proc/" + juce::String (workers[0]) + "/status").loadFileAsString();
    auto workerUmask = status.fromFirstOccurrenceOf ("Umask:", false, false).upToFirstOccurrenceOf ("\n", false, false).trim();
    EXPECT_EQ (std::strtol (workerUmask.toRawUTF8(), nullptr, 8), (long) ownUmask) << status;

    controller = nullptr;
}

// A helper tool that cannot be installed relaunches the application once; the relaunched
// process carries on without it and says so instead of relaunching again.
TEST (Relaunch, HelperInstallFailureRelaunchesOnlyOnce)
{
    HelperToolSupport::ScopedEnvironment refuse ("MARNHOLT_BLESS_REFUSE", "1");
    TestSupport::AppProcess first;

    EXPECT_TRUE (TestSupport::waitForLog ("the helper tool could not be installed after a relaunch", 30000));
    EXPECT_TRUE (TestSupport::waitForLog ("Got 'Token received' message, quitting first process.", 30000));
    EXPECT_TRUE (TestSupport::runLoopUntil ([&] { return ! first.isRunning(); }, 20000)) << "the first process ends";
    EXPECT_EQ (TestSupport::countOccurrences (TestSupport::readLog(), "Child process started : "), 1);
    EXPECT_TRUE (TestSupport::runLoopUntil ([] { return TestSupport::windowIsShown ("Marnholt Helper"); }, 10000));
    EXPECT_EQ (TestSupport::processesOfThisSandbox ("--demoUID:").size(), 1) << "one relaunched process, not a chain";
}

// As a user would: the login page appears; a one-time-code link opened on the desktop reaches
// the running application, which logs in and shows the account's products.
TEST (EndToEnd, OneTimeCodeLinkLogsTheApplicationIn)
{
    DevServerProcess server;
    TestSupport::writeSettings ({ { "useTestUrl", true }, { "testUrl", server.baseUrl() }, { "acceptedTerms", "yes" } });

    TestSupport::AppProcess app;
    ASSERT_TRUE (TestSupport::waitForLog ("dumpCommandeLineForDebug:", 30000));
    ASSERT_TRUE (TestSupport::runLoopUntil ([] { return UrlSchemeForwarder::socketFile().exists(); }, 10000));

    auto link = "zazirazeri://email=" + juce::URL::addEscapeChars (demoEmail, true) + "&code=" + server.codeFor (demoEmail);
    juce::ChildProcess opener;
    ASSERT_TRUE (opener.start (juce::StringArray { TestSupport::appExecutable().getFullPathName(), link }, 0));
    EXPECT_TRUE (opener.waitForProcessToFinish (30000));

    EXPECT_TRUE (server.waitForLogLine ("POST /api/zel/sso_auth 200", 20000));
    EXPECT_TRUE (server.waitForLogLine ("GET /api/zel/resources/macos 200", 20000));
    EXPECT_TRUE (TestSupport::waitForLog ("fetchProducts2 res200", 30000));
    EXPECT_TRUE (app.isRunning());
}
