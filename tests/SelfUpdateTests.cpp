/*
 * Runs the application's self-update end to end and checks both outcomes. The first test starts a
 * copied bundle at version 1.0.12 against the development server. A faulted reply hands it an
 * archive, and the test then checks the log, the bundle's new version and that one relaunched
 * process is running. The second test drives a ResponseHandler inside this process through three
 * failing attempts. After each, the executable must be unchanged, an error toast must name the
 * cause, and the log must show no relaunch.
 */
#include "DevServerProcess.h"
#include "HelperToolSupport.h"
#include "TestSupport.h"
#include "UiTestSupport.h"

#include "app/MainComponent.h"
#include "install/Installer.h"
#include "install/ResponseHandler.h"
#include "platform/PropertyList.h"
#include "ui/Toast.h"

#include <gtest/gtest.h>

namespace
{
const juce::String demoEmail ("demo@example.com");

// Reads CFBundleShortVersionString from the bundle's Info.plist, so a version change shows the
// bundle itself was replaced.
juce::String bundleVersion (const juce::File& bundle)
{
    return PropertyList::readString (bundle.getChildFile ("Contents/Info.plist"), "CFBundleShortVersionString");
}
}

// The whole road as it happens to a user, with the real delays: a reply of 403 with an address
// makes the application download the new one, put it in place of its own bundle through the
// helper tool and hand over to it.
TEST (SelfUpdate, ForbiddenReplyReplacesTheBundleAndRelaunches)
{
    auto bundle = TestSupport::sandbox().getChildFile ("Applications/Marnholt Helper.app");
    ASSERT_TRUE (TestSupport::appBundle().copyDirectoryTo (bundle));
    // Both the main executable and the helper tool are marked executable in the copy so that each
    // can be started from there.
    bundle.getChildFile ("Contents/MacOS/Marnholt Helper").setExecutePermission (true);
    bundle.getChildFile ("Contents/Library/LaunchServices/com.Marnholt.Helper.PrivTool").setExecutePermission (true);
    ASSERT_EQ (bundleVersion (bundle), "1.0.12");

    DevServerProcess server ({ "--app-bundle", bundle.getFullPathName() });
    auto token = server.tokenFor (demoEmail);
    TestSupport::writeSettings ({ { "useTestUrl", true }, { "testUrl", server.baseUrl() }, { "token", token } });
    // Only one request to the resources endpoint is answered with the fault, and that reply
    // carries the archive address built from the server's base URL.
    ASSERT_TRUE (server.addFault ("kind=forbidden&path=/api/zel/resources&count=1&url=" + server.baseUrl() + "/files/app/app.zip"));

    juce::ChildProcess app;
    ASSERT_TRUE (app.start (juce::StringArray { bundle.getChildFile ("Contents/MacOS/Marnholt Helper").getFullPathName() }, 0));

    // Sixty seconds covers the real download, the helper tool's move and the relaunch.
    EXPECT_TRUE (TestSupport::waitForLog ("Got 'Token received' message, quitting first process.", 60000));

    EXPECT_TRUE (app.waitForProcessToFinish (20000)) << "the old process ends";
    EXPECT_EQ (bundleVersion (bundle), "1.0.13") << "the new application stands in the old one's place";

    auto log = TestSupport::readLog();
    EXPECT_TRUE (log.contains ("update zel onDownloadAndInstallCompletion result = 1"));
    EXPECT_TRUE (log.contains ("Child process started : " + bundle.getChildFile ("Contents/MacOS/Marnholt Helper").getFullPathName()));
    // The "--demoUID:" filter matches exactly one process, the relaunched application.
    EXPECT_EQ (TestSupport::processesOfThisSandbox ("--demoUID:").size(), 1) << "the new application runs";
}

// The roads on which the update must not go ahead: the running application stays as it is and
// nothing is relaunched; the user sees why.
TEST (SelfUpdate, FailuresLeaveTheOldApplicationAndDoNotRelaunch)
{
    DevServerProcess server;
    HelperToolSupport::ScopedHelper helper { true };
    ASSERT_TRUE (helper.installed);
    auto bundle = HelperToolSupport::sandboxBundle();
    // The old executable's contents are kept so that each case can prove nothing was written over
    // it.
    auto executableText = bundle.getChildFile ("Contents/MacOS/Marnholt Helper").loadFileAsString();
    TestSupport::writeSettings ({ { "useTestUrl", true }, { "testUrl", server.baseUrl() } });

    UiTestSupport::Window window (820, 600);
    MainComponent controller;
    controller.initialize ({}, {}, {});
    window.addAndMakeVisible (controller);

    ResponseHandler handler (&controller, Installer::create());
    // With a 100 ms relaunch delay, a relaunch wrongly scheduled would reach the log within the
    // 300 ms wait at the end.
    Installer::settings().relaunchDelayMs = 100;

    auto productArchive = server.archiveUrl ("bigorgan2");
    auto elsewhere = TestSupport::sandbox().getChildFile ("Elsewhere.app");
    elsewhere.createDirectory();

    struct Case { const char* name; juce::String url; bool otherBundle; const char* messageHas; };
    // The cases fail at download, at unpacking, and at the helper tool's move. The move fails
    // because the client names Elsewhere.app instead of the bundle the helper serves.
    const Case cases[] = {
        { "error page", server.baseUrl() + "/files/app/no-such.zip", false, "download exec: taskProgress hadError" },
        { "archive without the application", productArchive, false, "holds no Marnholt Helper.app" },
        { "move refused by the helper tool", server.baseUrl() + "/files/app/app.zip", true, "could not be put in place" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // The helper tool serves the bundle it was started for; a client that names another
        // one as its own is refused.
        HelperToolSupport::ScopedEnvironment bundleName ("MARNHOLT_APP_BUNDLE", c.otherBundle ? elsewhere.getFullPathName()
                                                                                              : bundle.getFullPathName());
        handler.updateZel (c.url, "9.9.9", "99");
        // busy clears when the attempt ends, whether it succeeded or failed.
        ASSERT_TRUE (TestSupport::runLoopUntil ([&] { return ! handler.busy; }, 30000));

        EXPECT_FALSE (handler.lastResult);
        EXPECT_EQ (bundle.getChildFile ("Contents/MacOS/Marnholt Helper").loadFileAsString(), executableText);
        // The toast can arrive after busy clears, so the message loop runs until one with this
        // case's text appears.
        EXPECT_TRUE (TestSupport::runLoopUntil ([&]
        {
            for (auto* toast : UiTestSupport::childrenOfType<Toast> (controller))
                if (toast->title == "Helper Update error" && toast->message.contains (c.messageHas))
                    return true;

            return false;
        }, 5000));
    }

    // The 300 ms wait is three times the relaunch delay, so any pending relaunch would have logged
    // startChildProcesses.
    TestSupport::runLoopFor (300);
    EXPECT_FALSE (TestSupport::readLog().contains ("startChildProcesses")) << "nothing was relaunched";
}
