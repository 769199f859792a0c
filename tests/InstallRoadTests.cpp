/*
 * Drives the products page through install, stop, uninstall, reload and manual downloads, against
 * the cloud test server and the real helper tool. InstallRoadFixture writes logged-in settings
 * that carry a server token, starts the controller and waits for the product list. Tests then
 * select cards, press page buttons or click toasts, and spin the run loop until the cards and
 * install counter settle. The checks read files mapped by SystemRoot, the build recorded in
 * per-title settings, visible toasts and the server's request counts. The last test calls
 * Installer::downloadManual directly.
 */
#include "ControllerFixture.h"

#include "app/Config.h"
#include "cloud/ProductSettingsFile.h"
#include "install/Installer.h"
#include "platform/SystemRoot.h"
#include "platform/UserFolders.h"
#include "ui/ProductsPageCell.h"

#include <csignal>

namespace
{
// This is the account the fixture logs in as. server.tokenFor gives its token, which is written
// into the settings next to it.
const juce::String demoEmail ("demo@example.com");

// The products page of a logged-in demo account, with the real stand-in cloud and helper tool,
// and the install road's delays shortened.
struct InstallRoadFixture : public ControllerFixture
{
    void SetUp() override
    {
        ControllerFixture::SetUp();

        // Installer::settings() is shared state. Shortening completion, refresh and slot polling
        // to 50 ms before start() means every install in the test uses the short delays.
        auto& delays = Installer::settings();
        delays.completionDelayMs = 50;
        delays.refreshDelayMs = 50;
        delays.slotPollMs = 50;

        // A token, an email and accepted terms are written before start(), so the controller opens
        // logged in and loads the products page.
        writeSettings ({ { "token", server.tokenFor (demoEmail) }, { "email", demoEmail }, { "acceptedTerms", "yes" } });
        start();
        // If this wait fails, SetUp ends and gtest skips the test body.
        ASSERT_TRUE (TestSupport::runLoopUntil ([this] { return productsLoaded(); }));
    }

    ProductsPage& page() const { return *controller->getProductsPage(); }

    // Cards are matched on title and parent title together. An empty parentTitle matches only
    // cards that have no parent, so an expansion is found by passing its plug-in's title. Returns
    // nullptr when nothing matches.
    ProductsPage::Cell* cell (const juce::String& title, const juce::String& parentTitle = {}) const
    {
        for (auto* c : page().cells)
            if (c->product.title == title && c->product.parentTitle == parentTitle)
                return c;

        return nullptr;
    }

    void select (std::initializer_list<ProductsPage::Cell*> chosen)
    {
        // The selected flags are set directly, then pp_updateButtons is called once after all of
        // them, before any button press.
        for (auto* c : chosen)
            c->selected = true;

        page().pp_updateButtons();
    }

    // Installs have ended only when no card is installing, no card's timer is still running and
    // the installing label counts zero. A card whose timer is pending therefore still counts as
    // busy.
    bool installsEnded() const
    {
        for (auto* c : page().cells)
            if (c->installing || c->isTimerRunning())
                return false;

        return page().installingLabel.count == 0;
    }

    juce::Array<Toast*> toasts() const
    {
        return UiTestSupport::childrenOfType<Toast> (page());
    }

    Toast* toastTitled (const juce::String& title, const juce::String& message = {}) const
    {
        // Only visible toasts count. An empty message matches any message.
        for (auto* toast : toasts())
            if (toast->isVisible() && toast->title == title && (message.isEmpty() || toast->message == message))
                return toast;

        return nullptr;
    }

    // A plug-in's bundles placed as an install would leave them, without downloading.
    static void placeBundles (const juce::String& bundleName, const juce::String& version)
    {
        // Writes an Info.plist carrying version into each of the four format bundle folders,
        // mapped under SystemRoot. A refresh then reads the plug-in as installed without any
        // download.
        for (auto folder : { "/Library/Application Support/Avid/Audio/Plug-Ins/" + bundleName + ".aaxplugin",
                             "/Library/Audio/Plug-Ins/Components/" + bundleName + ".component",
                             "/Library/Audio/Plug-Ins/VST/" + bundleName + ".vst",
                             "/Library/Audio/Plug-Ins/VST3/" + bundleName + ".vst3" })
            HelperToolSupport::writeInfoPlist (SystemRoot::map (folder), version);
    }

    static juce::String recordedBuild (const juce::String& title, const juce::String& key)
    {
        // Reads the "build" value from the per-title settings file for this title and key.
        return ProductSettingsFile::open (ProductSettingsFile::Location::perTitle, title, key, true)->getValue ("build");
    }
};
}

TEST (InstallRoad, DownloadAddressRequest)
{
    // The body is JSON with one key per line. A build made of digits goes out as a number, and an
    // empty build leaves the "build" key out.
    EXPECT_EQ (ProductsPage::pluginResourceRequestBody ("BigOrgan2", "macOS", "2.1.0", "412"),
               "{\n\"name\": \"BigOrgan2\",\n\"platform\": \"macOS\",\n\"version\": \"2.1.0\",\n\"build\": 412\n}");
    EXPECT_EQ (ProductsPage::pluginResourceRequestBody ("NordicChoir", "macOS/Windows", "1.1.0", ""),
               "{\n\"name\": \"NordicChoir\",\n\"platform\": \"macOS/Windows\",\n\"version\": \"1.1.0\"\n}");
    EXPECT_EQ (ProductsPage::pluginResourceRequestBody ("a\"b\\c", "macOS", "1.0.0", "7 \"x\""),
               "{\n\"name\": \"a\\\"b\\\\c\",\n\"platform\": \"macOS\",\n\"version\": \"1.0.0\",\n\"build\": \"7 \\\"x\\\"\"\n}")
        << "values are escaped, a build that is no number is sent as text";

    // These rows fix the name requestNameOf asks for. In the expansion rows it is the product's
    // name. In the plug-in rows it is sometimes the key, sometimes the name and sometimes neither,
    // as in the second and third rows.
    struct Case { const char* key; const char* name; bool expansion; const char* asked; };
    const Case cases[] = {
        { "BigOrgan2", "bigorgan2", false, "BigOrgan2" },
        { "Drovel", "drovel", false, "dr0vel" },
        { "Orvak2", "orvak2", false, "orvak" },
        { "Orvak", "orvak", false, "orvak" },
        { "Orvak2", "Orvak2", true, "Orvak2" },
        { "NordicChoir", "nordicchoir", true, "nordicchoir" },
    };

    for (const auto& c : cases)
    {
        Product product;
        product.key = c.key;
        product.name = c.name;
        EXPECT_EQ (ProductsPage::requestNameOf (product, c.expansion), juce::String (c.asked)) << c.key;
    }
}

TEST_F (InstallRoadFixture, InstallPlacesThePluginAndTheOfferedExpansion)
{
    auto* organ = cell ("Big Organ 2");
    ASSERT_NE (organ, nullptr);
    EXPECT_EQ (organ->section, sectionNotInstalled);
    select ({ organ });

    page().installButtonPressed();
    // Pressing install with a plug-in selected first offers its expansions. The toast message
    // lists the selected plug-in.
    auto* offer = toastTitled ("Also install 2 expansions for this plugin?");
    ASSERT_NE (offer, nullptr);
    EXPECT_EQ (offer->message, "Big Organ 2\n");
    // Accepting the offer starts three installs, the plug-in and both expansions, which is the
    // count of 3 waited for below.
    UiTestSupport::click (*offer->button1);

    ASSERT_TRUE (TestSupport::runLoopUntil ([this] { return page().installingLabel.count == 3; }, 5000));
    // All three installs, including their completion timers, get up to 30 s.
    ASSERT_TRUE (TestSupport::runLoopUntil ([this] { return installsEnded(); }, 30000));

    EXPECT_TRUE (SystemRoot::exists ("/Library/Audio/Plug-Ins/VST3/BigOrgan2.vst3/Contents/Info.plist"));
    EXPECT_TRUE (SystemRoot::exists ("/Library/Audio/Plug-Ins/Components/BigOrgan2.component/Contents/Info.plist"));
    EXPECT_TRUE (SystemRoot::exists ("/Library/Application Support/Marnholt/Big Organ 2/Nordic Choir/Samples/choir.nmx"));
    // The plug-in's install records its build in the settings of its title and key.
    EXPECT_EQ (recordedBuild ("Big Organ 2", "BigOrgan2"), "214");
    int completeNotices = 0;

    for (auto* toast : toasts())
        completeNotices += toast->message == "Installation complete!" ? 1 : 0;

    EXPECT_EQ (completeNotices, 1) << "only the install that ends last says that all is done";

    ASSERT_TRUE (TestSupport::runLoopUntil ([&] { return cell ("Big Organ 2")->section == sectionInstalled; }, 5000))
        << "the card moves to its new section once the versions are read again";
    EXPECT_TRUE (TestSupport::runLoopUntil ([&] { return cell ("Nordic Choir", "Big Organ 2")->extensionInstalled; }, 5000));
    EXPECT_FALSE (page().installingLabel.isVisible());
}

TEST_F (InstallRoadFixture, AnAddressTheCloudDoesNotGiveIsReported)
{
    // The first request for a plug-in address gets status 500, once.
    ASSERT_TRUE (server.addFault ("kind=status&value=500&path=/api/zel/getPluginResourceURL&count=1"));
    auto* halvard = cell ("Halvard 9");
    select ({ halvard });
    // The checks below run without spinning the run loop. So the failure toast, the card's reset
    // and the zero count must all happen inside installAllSelectedCells.
    page().installAllSelectedCells();

    EXPECT_NE (toastTitled ("Halvard9", "Something went wrong when trying to download product"), nullptr);
    EXPECT_FALSE (halvard->installing);
    EXPECT_FALSE (halvard->selected);
    EXPECT_EQ (page().installingLabel.count, 0);
}

TEST_F (InstallRoadFixture, StopEndsTheInstallQuietly)
{
    // A 1.5 s delay on the first archive request keeps the download in progress while the stop
    // button is clicked.
    ASSERT_TRUE (server.addFault ("kind=delay&value=1500&path=/files/&count=1"));
    auto* halvard = cell ("Halvard 9");
    select ({ halvard });
    page().installAllSelectedCells();
    // Installing and the stop button are already set when installAllSelectedCells returns.
    ASSERT_TRUE (halvard->installing);
    ASSERT_TRUE (halvard->stopButton.isVisible());

    UiTestSupport::click (halvard->stopButton);
    ASSERT_TRUE (TestSupport::runLoopUntil ([this] { return installsEnded(); }, 10000));

    // A stop ends with installOk and installStopped both true, no toast and no bundle placed.
    EXPECT_TRUE (halvard->installOk);
    EXPECT_TRUE (halvard->installStopped);
    EXPECT_FALSE (halvard->stopButton.isVisible());
    EXPECT_TRUE (toasts().isEmpty()) << "a stop is not reported";
    EXPECT_FALSE (SystemRoot::exists ("/Library/Audio/Plug-Ins/VST3/Halvard9.vst3"));
}

TEST_F (InstallRoadFixture, UninstallAsksEachAndReportsOnceWhenAllAreGone)
{
    // The bundles are placed and the page refreshed, so both cards start in the installed section
    // and the uninstall has files to delete.
    placeBundles ("Halvard9", "1.9.0");
    placeBundles ("Halvard10", "1.10.1");
    controller->refresh();
    ASSERT_TRUE (TestSupport::runLoopUntil ([this] { return productsLoaded() && cell ("Halvard 9")->section == sectionInstalled; }));

    select ({ cell ("Halvard 9"), cell ("Halvard 10") });
    page().uninstallButtonPressed();

    // The uninstall asks once per selected card, as a separate toast.
    auto boxes = toasts();
    ASSERT_EQ (boxes.size(), 2);

    // Both answered within the same second.
    for (auto* box : boxes)
        UiTestSupport::click (*box->button1);

    ASSERT_TRUE (TestSupport::runLoopUntil ([this]
    {
        // The wait ends when the first plug-in's VST3 bundle is gone and the second has reported
        // "Uninstalled".
        return ! SystemRoot::exists ("/Library/Audio/Plug-Ins/VST3/Halvard9.vst3") && toastTitled ("Halvard 10", "Uninstalled") != nullptr;
    }, 10000));

    // Waiting a further 300 ms gives a late report for the first card time to show before the
    // check that none did.
    TestSupport::runLoopFor (300);
    EXPECT_EQ (toastTitled ("Halvard 9", "Uninstalled"), nullptr) << "only the last answer reports";
    EXPECT_FALSE (SystemRoot::exists ("/Library/Audio/Plug-Ins/VST/Halvard10.vst"));
    EXPECT_EQ (cell ("Halvard 10")->section, sectionNotInstalled);
}

TEST_F (InstallRoadFixture, AnUninstallThatDoesNotHappenIsReportedAsAFailure)
{
    placeBundles ("Halvard9", "1.9.0");
    controller->refresh();
    ASSERT_TRUE (TestSupport::runLoopUntil ([this] { return productsLoaded() && cell ("Halvard 9")->section == sectionInstalled; }));

    // A helper tool that takes the deletes but never carries them out.
    for (auto pid : TestSupport::processesOfThisSandbox ("com.Marnholt.Helper.PrivTool"))
        ::kill (pid, SIGKILL);

    // The tool processes were killed before this variable is set, so any tool that serves this
    // uninstall starts with it set. ScopedEnvironment restores the previous value when the test
    // ends.
    HelperToolSupport::ScopedEnvironment hang ("MARNHOLT_PRIVTOOL_HANG", "1");

    select ({ cell ("Halvard 9") });
    page().uninstallButtonPressed();
    ASSERT_EQ (toasts().size(), 1);
    UiTestSupport::click (*toasts()[0]->button1);

    // When deletes do not take place, the card reports that not every file could be removed, and
    // never "Uninstalled".
    EXPECT_TRUE (TestSupport::runLoopUntil ([this] { return toastTitled ("Halvard 9", "Uninstall error: not every file could be removed") != nullptr; }, 10000));
    EXPECT_EQ (toastTitled ("Halvard 9", "Uninstalled"), nullptr);
}

TEST_F (InstallRoadFixture, AReloadDuringAnInstallReachesNoFreedCard)
{
    // An 800 ms delay on the first archive request keeps the install running while the page
    // reloads.
    ASSERT_TRUE (server.addFault ("kind=delay&value=800&path=/files/&count=1"));
    select ({ cell ("Halvard 9") });
    page().installAllSelectedCells();
    ASSERT_EQ (page().installingLabel.count, 1);

    // The refresh replaces the cards. The count drops to zero straight away, so no callback later
    // counts for a card that has been freed.
    controller->refresh();
    EXPECT_EQ (page().installingLabel.count, 0) << "the gone card's install no longer counts";
    ASSERT_TRUE (TestSupport::runLoopUntil ([this] { return productsLoaded(); }));

    // The download goes on and completes; it is recorded though its card has gone.
    EXPECT_TRUE (TestSupport::runLoopUntil ([this] { return recordedBuild ("Halvard 9", "Halvard9") == "19"; }, 20000));
    // The download started before the refresh still places its files.
    EXPECT_TRUE (SystemRoot::exists ("/Library/Audio/Plug-Ins/VST3/Halvard9.vst3/Contents/Info.plist"));
    EXPECT_FALSE (page().installingLabel.isVisible());
}

//==============================================================================
// A card's manual: downloaded into the Documents folder and opened, or in the store view the
// product's web page.

TEST_F (InstallRoadFixture, ManualIsDownloadedAndOpened)
{
    // OpenedPages records what the app asks the system to open. waitFor(1) waits for the first
    // such request.
    UiTestSupport::OpenedPages opened;
    auto manual = UserFolders::documents().getChildFile ("Big Organ 2 manual.pdf");
    // A manual already in Documents must be overwritten by the downloaded PDF.
    manual.replaceWithText ("an older manual");

    cell ("Big Organ 2")->manualButtonClicked();

    ASSERT_TRUE (opened.waitFor (1));
    EXPECT_EQ (opened.lines()[0], manual.getFullPathName());
    EXPECT_TRUE (manual.loadFileAsString().startsWith ("%PDF")) << "the manual already there is replaced";
    // The download's working file, the manual's name plus ".download", must not be left behind.
    EXPECT_FALSE (manual.getSiblingFile (manual.getFileName() + ".download").exists());
}

TEST_F (InstallRoadFixture, StoreViewOpensTheProductsWebPageInstead)
{
    UiTestSupport::OpenedPages opened;
    // In the explore tab the manual button opens the product's web page and sends no manual
    // request.
    UiTestSupport::click (*page().exploreTab);
    cell ("Big Organ 2")->manualButtonClicked();

    ASSERT_TRUE (opened.waitFor (1));
    EXPECT_EQ (opened.lines()[0], Config::webSiteBase() + "/products/bigorgan2");
    EXPECT_EQ (requestsTo ("/api/zel/getManualResourceURL"), 0);

    UiTestSupport::click (*page().pluginsTab);
    cell ("Big Organ 2")->manualButtonClicked();
    // The log line with result 1 marks a manual download that succeeded.
    EXPECT_TRUE (TestSupport::waitForLog ("downloadManual result = 1")) << "back in the Plug-ins view the manual is downloaded";
    EXPECT_TRUE (TestSupport::runLoopUntil ([this] { return requestsTo ("/api/zel/getManualResourceURL") == 1; }));
}

TEST_F (InstallRoadFixture, AFailedManualDownloadKeepsTheGoodOne)
{
    auto manual = UserFolders::documents().getChildFile ("Big Organ 2 manual.pdf");
    manual.replaceWithText ("the good manual");
    // The first manual file request returns status 500, so the reply is an error page and not a
    // PDF.
    ASSERT_TRUE (server.addFault ("kind=status&value=500&path=/files/manuals/&count=1"));

    cell ("Big Organ 2")->manualButtonClicked();

    EXPECT_TRUE (TestSupport::waitForLog ("downloadManual result = 0"));
    EXPECT_EQ (manual.loadFileAsString(), "the good manual") << "an error page is never saved as the manual";
}

TEST (ManualDownload, NamesThatLeaveTheDocumentsFolderAndSecondClicksAreRefused)
{
    // This test runs its own server without the fixture. A 1 s delay on the first manual request
    // keeps the first download in progress while a second one is tried.
    DevServerProcess server;
    ASSERT_TRUE (server.addFault ("kind=delay&value=1000&path=/files/manuals/&count=1"));
    juce::URL url (server.baseUrl() + "/files/manuals/bigorgan2.pdf");

    // Names that contain a folder part, are "..", or are empty are refused by downloadManual's
    // return value, with no file written.
    for (auto name : { "../Evil manual.pdf", "a/b manual.pdf", "..", "" })
        EXPECT_FALSE (Installer::create()->downloadManual (url, name)) << name;

    auto first = Installer::create();
    std::atomic<bool> done { false };
    // The completion callback only raises done. The test waits for it before checking the file.
    first->onDownloadAndInstallCompletion = [&done] (bool, bool, juce::String) { done = true; };

    EXPECT_TRUE (first->downloadManual (url, "Big Organ 2 manual.pdf"));
    EXPECT_FALSE (Installer::create()->downloadManual (url, "Big Organ 2 manual.pdf")) << "one download per manual at a time";
    EXPECT_TRUE (TestSupport::readLog().contains ("download manual: Big Organ 2 manual.pdf is already downloading"));

    ASSERT_TRUE (TestSupport::runLoopUntil ([&] { return done.load(); }));
    EXPECT_TRUE (UserFolders::documents().getChildFile ("Big Organ 2 manual.pdf").existsAsFile());
    // The refused "../" name must not have written a file one level above Documents.
    EXPECT_FALSE (TestSupport::sandbox().getChildFile ("home/Evil manual.pdf").exists());
}
