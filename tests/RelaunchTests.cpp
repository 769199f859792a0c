#include "ControllerFixture.h"
#include "DevServerProcess.h"
#include "HelperToolSupport.h"
#include "TestSupport.h"
#include "UiTestSupport.h"

#include "app/MainComponent.h"
#include "platform/UrlSchemeForwarder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
const juce::String demoEmail ("demo@example.com");

bool logContains (const juce::String& text, int timeoutMs = 30000)
{
    return TestSupport::runLoopUntil ([&] { return TestSupport::readLog().contains (text); }, timeoutMs);
}

int occurrences (const juce::String& text, const juce::String& part)
{
    int count = 0;

    for (int pos = text.indexOf (part); pos >= 0; pos = text.indexOf (pos + 1, part))
        ++count;

    return count;
}

bool requestCarriedToken (const DevServerProcess& server, const juce::String& path, const juce::String& token)
{
    auto requests = server.receivedRequests();

    for (const auto& request : *requests.getArray())
        if (request["path"].toString() == path && request["headers"]["authorization"].toString() == "Bearer " + token)
            return true;

    return false;
}
}

// The old process here is this test process; the worker is the real application, started from
// a copy of the bundle in the sandbox.
TEST (Relaunch, WorkerTakesOverTokenVersionAndBuild)
{
    DevServerProcess server;
    auto token = server.tokenFor (demoEmail);
    ControllerTestSupport::writeSettings ({ { "useTestUrl", true }, { "testUrl", server.baseUrl() }, { "token", token } });

    HelperToolSupport::ScopedHelper helper { false };
    auto bundle = HelperToolSupport::sandboxBundle();
    ASSERT_TRUE (TestSupport::appExecutable().copyFileTo (bundle.getChildFile ("Contents/MacOS/Marnholt Helper")));
    bundle.getChildFile ("Contents/MacOS/Marnholt Helper").setExecutePermission (true);

    UiTestSupport::Window window (820, 600);
    auto controller = std::make_unique<MainComponent>();
    controller->initialize ({}, {}, {});
    window.addAndMakeVisible (*controller);

    controller->debugContinueChildProcess ("nothing to continue"); // no coordinator yet: nothing happens
    controller->startChildProcess ("1.0.13", "77");
    controller->startChildProcess ("1.0.14", "78"); // a second relaunch in one run starts nothing

    EXPECT_TRUE (logContains ("Got 'Token received' message, quitting first process."));
    EXPECT_TRUE (juce::MessageManager::getInstance()->hasStopMessageBeenSent()) << "the old process stops its loop";

    auto log = TestSupport::readLog();
    EXPECT_EQ (occurrences (log, "Child process started : "), 1);
    EXPECT_TRUE (log.contains ("Sending: <MESSAGE token=\"[hidden: "));
    EXPECT_TRUE (log.contains ("version=\"1.0.13\" build=\"77\"/>"));
    EXPECT_FALSE (log.contains (token)) << "the token never reaches the log in clear";

    // The worker builds its window with the handed-over values: it checks the token with the
    // server and announces the new version.
    EXPECT_TRUE (TestSupport::runLoopUntil ([] { return TestSupport::windowIsShown ("ZEL updated"); }, 30000));
    EXPECT_TRUE (TestSupport::runLoopUntil ([&] { return requestCarriedToken (server, "/api/zel/resources/macos", token); }, 10000));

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

    controller = nullptr;
}

// A helper tool that cannot be installed relaunches the application once; the relaunched
// process carries on without it and says so instead of relaunching again.
TEST (Relaunch, HelperInstallFailureRelaunchesOnlyOnce)
{
    HelperToolSupport::ScopedEnvironment refuse ("MARNHOLT_BLESS_REFUSE", "1");
    TestSupport::AppProcess first;

    EXPECT_TRUE (logContains ("the helper tool could not be installed after a relaunch"));
    EXPECT_TRUE (logContains ("Got 'Token received' message, quitting first process."));
    EXPECT_TRUE (TestSupport::runLoopUntil ([&] { return ! first.isRunning(); }, 20000)) << "the first process ends";
    EXPECT_EQ (occurrences (TestSupport::readLog(), "Child process started : "), 1);
    EXPECT_TRUE (TestSupport::runLoopUntil ([] { return TestSupport::windowIsShown ("Marnholt Helper"); }, 10000));
    EXPECT_EQ (TestSupport::processesOfThisSandbox ("--demoUID:").size(), 1) << "one relaunched process, not a chain";
}

// As a user would: the login page appears; a one-time-code link opened on the desktop reaches
// the running application, which logs in and shows the account's products.
TEST (EndToEnd, OneTimeCodeLinkLogsTheApplicationIn)
{
    DevServerProcess server;
    ControllerTestSupport::writeSettings ({ { "useTestUrl", true }, { "testUrl", server.baseUrl() }, { "acceptedTerms", "yes" } });

    TestSupport::AppProcess app;
    ASSERT_TRUE (logContains ("dumpCommandeLineForDebug:"));
    ASSERT_TRUE (TestSupport::runLoopUntil ([] { return UrlSchemeForwarder::socketFile().exists(); }, 10000));

    auto link = "zazirazeri://email=" + juce::URL::addEscapeChars (demoEmail, true) + "&code=" + server.codeFor (demoEmail);
    juce::ChildProcess opener;
    ASSERT_TRUE (opener.start (juce::StringArray { TestSupport::appExecutable().getFullPathName(), link }, 0));
    EXPECT_TRUE (opener.waitForProcessToFinish (30000));

    EXPECT_TRUE (server.waitForLogLine ("POST /api/zel/sso_auth 200", 20000));
    EXPECT_TRUE (server.waitForLogLine ("GET /api/zel/resources/macos 200", 20000));
    EXPECT_TRUE (logContains ("fetchProducts2 res200"));
    EXPECT_TRUE (app.isRunning());
}
