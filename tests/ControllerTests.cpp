/*
 * End-to-end tests of the controller's start, login, logout and product bookkeeping. Each test
 * seeds settings, starts the controller and then checks pages, toasts, saved settings and the
 * requests the local server received. Asynchronous steps are awaited by running the message loop
 * until a condition holds. Table-driven cases reset shared global state and stop the controller
 * between runs.
 */
#include "ControllerFixture.h"

#include "app/Config.h"
#include "app/GlobalLogger.h"
#include "cloud/ProductSettingsFile.h"
#include "platform/SystemRoot.h"

namespace
{
const juce::String demoEmail ("demo@example.com");
const juce::String demoPassword ("marnholt");
}

TEST_F (ControllerFixture, FirstStartWritesTheFormatsAndShowsTheLoginPage)
{
    // Both keys get non-default values: on first start the stored VST folder is replaced by the
    // standard one, while the switched-off flag is kept and reads back as "0".
    writeSettings ({ { "vstPath", "/somewhere/else/" }, { "vst3Active", false } });
    auto& main = start();

    EXPECT_TRUE (showing (MainComponent::loginPageIndex));
    EXPECT_FALSE (controller->pages[0]->header.isVisible());
    EXPECT_EQ (main.getWidth(), 820);
    EXPECT_EQ (main.getHeight(), 600);
    EXPECT_EQ (requestsTo ("/api/zel/resources/macos"), 0) << "no token, no check";

    auto types = main.getTypeManager();
    EXPECT_EQ (types.paths[2], "/Library/Audio/Plug-Ins/VST/");
    EXPECT_FALSE (types.active[3]);
    EXPECT_TRUE (types.active[0]);
    EXPECT_EQ (savedValue ("vstPath"), "/Library/Audio/Plug-Ins/VST/");
    EXPECT_EQ (savedValue ("vst3Active"), "0");
    EXPECT_EQ (MarnCloud::kAPI_BASE_PATH, server.apiBase());
    // The helper tool must exist as a file under the sandbox's mapped system root once start has
    // run.
    EXPECT_TRUE (SystemRoot::map ("/Library/PrivilegedHelperTools/com.Marnholt.Helper.PrivTool").existsAsFile());
}

TEST_F (ControllerFixture, StoredTokenDecidesTheFirstPage)
{
    struct Case { const char* name; bool validToken; bool serverUp; bool productsPage; bool loggedOut; };
    const Case cases[] = {
        { "valid token", true, true, true, false },
        { "rejected token", false, true, false, true },
        { "server down", true, false, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The lost-login flag is global and outlives a case, so each case clears it first; port 9
        // on loopback gives the server-down case a refused connection.
        globalLoggedOutFlag = false;
        writeSettings ({ { "token", c.validToken ? server.tokenFor (demoEmail) : juce::String ("not-a-token") },
                         { "testUrl", c.serverUp ? server.baseUrl() : juce::String ("http://127.0.0.1:9") } });
        start();

        // A rejected token lands on the login page and sets the flag, while an unreachable server
        // also lands there but leaves the flag clear.
        EXPECT_EQ (showing (MainComponent::productsPageIndex), c.productsPage);
        EXPECT_EQ (showing (MainComponent::loginPageIndex), ! c.productsPage);
        EXPECT_EQ (globalLoggedOutFlag.load(), c.loggedOut);

        if (c.productsPage)
        {
            EXPECT_TRUE (TestSupport::runLoopUntil ([this] { return productsLoaded(); }));
        }

        stop();
    }
}

TEST_F (ControllerFixture, TokenHandedInIsStoredBeforeTheCheck)
{
    writeSettings ({ { "token", "an-older-token" } });
    auto token = server.tokenFor (demoEmail);
    // The token handed to start must replace the older stored one, and the check then succeeds
    // with it.
    start (token);

    EXPECT_TRUE (showing (MainComponent::productsPageIndex));
    EXPECT_EQ (controller->settings->getValue ("token"), token);
}

TEST_F (ControllerFixture, PasswordLoginPassesTheTermsGateOnce)
{
    start();
    // The terms are not yet accepted, so the login first shows a toast and sends nothing to the
    // auth endpoint.
    loginWithPassword (demoEmail, demoPassword);

    auto* terms = findToast();
    ASSERT_NE (terms, nullptr) << "the terms are asked before the first login";
    EXPECT_EQ (terms->button2->getWidth(), 58);
    EXPECT_EQ (requestsTo ("/api/zel/auth"), 0);

    // Declined: nothing happens, the next attempt asks again.
    terms->onResult (2);
    EXPECT_TRUE (TestSupport::readLog().contains ("Accepted terms: no"));
    EXPECT_EQ (requestsTo ("/api/zel/auth"), 0);

    loginWithPassword (demoEmail, demoPassword);
    terms = findToast();
    ASSERT_NE (terms, nullptr);
    // Accepting needs the tick box set before the second button is clicked.
    terms->tickBox->setToggleState (true, juce::dontSendNotification);
    UiTestSupport::click (*terms->button2);

    ASSERT_TRUE (TestSupport::runLoopUntil ([this] { return showing (MainComponent::productsPageIndex) && productsLoaded(); }));
    EXPECT_EQ (savedValue ("acceptedTerms"), "yes");
    EXPECT_EQ (savedValue ("email"), demoEmail);
    EXPECT_EQ (savedValue ("token"), controller->getJWTToken());
    EXPECT_TRUE (controller->getLoginPage()->passwordEditor.isEmpty());

    // The product list went out with the new bearer token.
    EXPECT_EQ (server.lastRequestTo ("/api/zel/resources/macos")["headers"]["authorization"].toString(),
               "Bearer " + controller->getJWTToken());
    auto log = TestSupport::readLog();
    // The demo password has eight characters, which is the length the log must show.
    EXPECT_TRUE (log.contains ("extralog, password length = 8"));
    EXPECT_FALSE (log.contains ("\"" + demoPassword + "\"")) << "only the password's length is logged";
}

TEST_F (ControllerFixture, FailedLoginsShowTheirMessages)
{
    // The upper-case "YES" must still count as accepted, since the wrong-password case reaches the
    // server.
    writeSettings ({ { "acceptedTerms", "YES" } });
    start();

    struct Case { const char* email; const char* password; const char* title; bool requestMade; };
    const Case cases[] = {
        { "demo@example.com", "wrong-password", "Error! (401)", true },
        { "demo@example.com", "abc", nullptr, false },          // stopped by the page's own check
        { "no-at-sign.example", "marnholt", nullptr, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.email);
        int before = requestsTo ("/api/zel/auth");
        loginWithPassword (c.email, c.password);

        if (c.title != nullptr)
        {
            ASSERT_TRUE (TestSupport::runLoopUntil ([this] { return findToast() != nullptr; }));
            EXPECT_EQ (findToast()->title, juce::String (c.title));
            EXPECT_EQ (findToast()->message, "Invalid credentials");
            // onResult is cleared so the click only dismisses the toast, and the loop then waits
            // until it is gone, so the next case cannot find this one.
            findToast()->onResult = nullptr;
            UiTestSupport::click (*findToast()->button1);
            TestSupport::runLoopUntil ([this] { return findToast() == nullptr; });
        }

        // Whether a request went out is judged by the auth count growing past its value from
        // before this case.
        EXPECT_EQ (requestsTo ("/api/zel/auth") > before, c.requestMade);
        EXPECT_TRUE (showing (MainComponent::loginPageIndex));
        EXPECT_EQ (savedValue ("token"), "");
    }

    // The code road's own pre-check: no password and an empty code give 8 without a request.
    controller->openWithEmailAndCode (demoEmail, {});
    ASSERT_NE (findToast(), nullptr);
    EXPECT_EQ (findToast()->title, "Error! (8)");
}

TEST_F (ControllerFixture, NoConnectionShowsTheAlertWindow)
{
    writeSettings ({ { "acceptedTerms", "yes" }, { "testUrl", "http://127.0.0.1:9" } });
    start();
    loginWithPassword (demoEmail, demoPassword);

    // The log line shows that the attempt has finished; the error is then looked for among all
    // top-level windows as an alert named "Error!".
    ASSERT_TRUE (TestSupport::waitForLog ("Login failed"));
    bool alertShown = false;

    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            alertShown = alertShown || alert->getName() == "Error!";

    EXPECT_TRUE (alertShown);
}

TEST_F (ControllerFixture, OneTimeCodeHandOver)
{
    writeSettings ({ { "acceptedTerms", "yes" }, { "email", "someone.else@example.com" }, { "token", "their-token" } });
    start();
    // The stored token is not one the server issued, so the start ends on the login page.
    EXPECT_TRUE (showing (MainComponent::loginPageIndex)) << "the stored token was rejected";

    controller->openWithEmailAndCode (demoEmail, server.codeFor (demoEmail));
    // The stored token is cleared as soon as the code arrives, while the stored email is replaced
    // only once the code login succeeds, after exactly one request to the sso_auth path.
    EXPECT_EQ (controller->settings->getValue ("token"), "") << "another user's token goes at once";
    EXPECT_TRUE (controller->getEmail() == "someone.else@example.com") << "until the login succeeds";

    ASSERT_TRUE (TestSupport::runLoopUntil ([this] { return showing (MainComponent::productsPageIndex) && productsLoaded(); }));
    EXPECT_EQ (savedValue ("email"), demoEmail);
    EXPECT_EQ (requestsTo ("/api/zel/sso_auth"), 1);
}

TEST_F (ControllerFixture, LostLoginReturnsToTheLoginPageAndLogoutForgetsTheToken)
{
    auto token = server.tokenFor (demoEmail);
    writeSettings ({ { "token", token }, { "email", demoEmail } });
    start();
    ASSERT_TRUE (TestSupport::runLoopUntil ([this] { return productsLoaded(); }));

    // A reply of 401 to any request marks the login as lost; the 2 s watch notices it.
    server.addFault ("kind=status&value=401&path=/api/zel/resources&count=1");
    controller->refresh();
    EXPECT_TRUE (TestSupport::runLoopUntil ([this] { return showing (MainComponent::loginPageIndex); }, 6000));
    EXPECT_EQ (savedValue ("token"), token) << "the stored token is kept";

    // Logging out clears the token in memory and in the saved file at once, but keeps the email.
    controller->logoutPressed();
    EXPECT_EQ (controller->getJWTToken(), "");
    EXPECT_EQ (savedValue ("token"), "") << "saved at once";
    EXPECT_EQ (savedValue ("email"), demoEmail);
}

TEST_F (ControllerFixture, LocalBuildIsRecordedInTheProductsSettingsFiles)
{
    auto& main = start();
    using Location = ProductSettingsFile::Location;

    struct Case { const char* title; const char* folder; };

    for (auto c : { Case { "Big Organ 2", "Big Organ 2" }, Case { "Drovel", "Dr0vel" } })
    {
        // Each title gets build 412 in both its per-title and its second location; the second
        // title is expected in a folder whose name differs from the title.
        main.setLocalBuild (c.title, "Key", "412");

        for (auto location : { Location::perTitle, Location::garageBand })
        {
            auto file = ProductSettingsFile::file (location, c.title, "Key");
            EXPECT_EQ (file.getParentDirectory().getFileName(), juce::String (c.folder));
            juce::PropertiesFile settings (file, ProductSettingsFile::options (location, c.title, "Key", true));
            EXPECT_EQ (settings.getValue ("build"), "412") << file.getFullPathName();
        }
    }

    // An empty build writes no file, and the flat location is never written for any title.
    main.setLocalBuild ("Empty Build", "Other", "");
    EXPECT_FALSE (ProductSettingsFile::file (Location::perTitle, "Empty Build", "Other").exists());
    EXPECT_FALSE (ProductSettingsFile::file (Location::flat, "Big Organ 2", "Key").exists()) << "the old file is never written";
}
