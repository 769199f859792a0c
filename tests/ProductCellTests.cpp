/*
 * Exercises the products page's cells through a shared page fixture: the version text, the
 * all-or-nothing rule for expansion files, the timed fold-out of format details, how an install's
 * end is reported and cleaned up, and image loading through the page's cache against a local
 * development server. The helpers in the anonymous namespace drive an install by setting a cell's
 * fields directly. The cell's own timer and the page's installing label then carry the install to
 * its end while the tests run the message loop, so every wait here is a run of that loop.
 */
#include "ProductsPageDemo.h"
#include "ProductsPageTestSupport.h"
#include "TestSupport.h"
#include "UiTestSupport.h"

#include "ui/Toast.h"

#include <gtest/gtest.h>

using namespace ProductsPageTestSupport;

namespace
{
// Counts the image addresses the products name, icon and picture alike, which is how many image
// requests one load of them should make; a product with both gives 2, one with neither 0.
int imageAddressesOf (const std::vector<Product>& products)
{
    int count = 0;

    for (const auto& p : products)
        count += (p.icon.isNotEmpty() ? 1 : 0) + (p.ui_image.isNotEmpty() ? 1 : 0);

    return count;
}

// Counts the server's logged requests whose line contains "/files/images/", so tests can compare
// image traffic before and after a step.
int imageRequests (const DevServerProcess& server)
{
    int count = 0;

    for (const auto& line : server.requestLog())
        count += line.contains ("/files/images/") ? 1 : 0;

    return count;
}

// Joins every toast shown on the page as "title: message", separated by " | " as in the expected
// strings; an empty result means no toast is up.
juce::String toastsOn (ProductsPage& page)
{
    juce::StringArray texts;

    for (auto* toast : UiTestSupport::childrenOfType<Toast> (page))
        texts.add (toast->title + ": " + toast->message);

    return joined (texts);
}

// Starts an install of the cell as the install road does: the installing flag, the label's
// count and the two timers.
void startInstall (ProductsPage& page, ProductsPage::Cell& cell)
{
    cell.installing = true;
    cell.installOk = true;
    // A fresh installer stands for the download threads; the stop button and the cell's cleanup
    // reach it through this shared pointer.
    cell.installer = std::make_shared<Installer>();
    cell.stopButton.setVisible (true);
    cell.startTimer (100);
    // Each started install adds one to the label's count; each end takes one off again, and the
    // label hides at zero.
    ++page.installingLabel.count;
    page.installingLabel.setVisible (true);
    page.installingLabel.startTimer (333);
}

// Ends an install as the download road would report it: the outcome fields first and the
// installing flag last, so the outcome is in place by the time the cell sees the install over.
void endInstall (ProductsPage::Cell& cell, bool ok, bool stopped, const juce::String& message)
{
    cell.installOk = ok;
    cell.installStopped = stopped;
    cell.installMessage = message;
    cell.installing = false;
}
}

TEST (ProductCell, VersionTextIsTheLowestInstalledFormat)
{
    using Binaries = std::vector<std::pair<PlugInTarget, const char*>>;

    struct Case { Binaries binaries; const char* plain; const char* withBuild; };
    // Each case lists installed formats in order with their versions. The text is the lowest
    // version, compared part by part as numbers, so 1.9.0 wins over 1.10.0. An assets entry counts
    // only when it comes first (cases four and five), empty versions read as v1.0.0, no formats
    // give an empty text, and the build form appends the installed build in parentheses.
    const Case cases[] = {
        { { { PlugInTarget::au, "2.2.0" }, { PlugInTarget::vst3, "2.1.5" }, { PlugInTarget::assets, "" } }, "v2.1.5", "v2.1.5(4)" },
        { { { PlugInTarget::au, "" }, { PlugInTarget::vst3, "" } },                                          "v1.0.0", "v1.0.0(4)" },
        { { { PlugInTarget::au, "1.10.0" }, { PlugInTarget::vst3, "1.9.0" } },                               "v1.9.0", "v1.9.0(4)" },
        { { { PlugInTarget::vst3, "2.0.0" }, { PlugInTarget::assets, "0.5.0" } },                            "v2.0.0", "v2.0.0(4)" },
        { { { PlugInTarget::assets, "0.5.0" }, { PlugInTarget::vst3, "2.0.0" } },                            "v0.5.0", "v0.5.0(4)" },   // the first always counts
        { {},                                                                                                 "",       "" },
    };

    PageFixture fixture;

    for (const auto& c : cases)
    {
        auto record = plugIn ("Versions");
        record.installedBuild = "4";
        // The helper's record comes with formats of its own; clearing them leaves only the case's
        // list.
        record.binaries.clear();

        for (const auto& [target, version] : c.binaries)
            record.binaries.push_back ({ target, juce::File ("/Library/x"), MarnCloud::Version (version) });

        ProductsPage::Cell cell (record, &fixture.page);
        EXPECT_EQ (cell.getVersionString (false), c.plain);
        EXPECT_EQ (cell.getVersionString (true), c.withBuild);
    }
}

TEST (ProductCell, ExpansionFilesAreAllOrNothing)
{
    struct Case { const char* title; const char* parent; std::vector<juce::String> contents; int present; bool installed; };
    // Each case installs the first "present" entries of its contents. An expansion counts as
    // installed only with every entry present and a parent, so one file short, no files, an empty
    // list or a missing parent all read as not installed. Orphan names the same file as the All
    // case, so only its missing parent keeps it out.
    const Case cases[] = {
        { "All",     "Host", { "All/a.nmx", "All/b.preset" },     2, true },
        { "Partial", "Host", { "Partial/a.nmx", "Partial/b.x" },  1, false },
        { "None",    "Host", { "None/a.nmx" },                    0, false },
        { "Empty",   "Host", {},                                  0, false },
        { "Orphan",  "",     { "All/a.nmx" },                     0, false },
    };

    PageFixture fixture;

    for (const auto& c : cases)
    {
        auto record = expansion (c.title, c.parent, c.contents);

        for (int i = 0; i < c.present; ++i)
            installContent (record, c.contents[(size_t) i]);

        ProductsPage::Cell cell (record, &fixture.page);
        // Kind 2 is the expansion kind, as the section tests also expect.
        EXPECT_EQ (cell.kind, 2) << c.title;
        EXPECT_EQ (cell.extensionInstalled, c.installed) << c.title;
        EXPECT_EQ (cell.checkExtensionAllfilesInstalled(), c.installed) << c.title;
    }

    // The cell's check writes its verdict and the expansion's name to the log.
    const auto log = TestSupport::readLog();
    EXPECT_TRUE (log.contains ("Expansion name All"));
    EXPECT_TRUE (log.contains ("checkExtensionAllfilesInstalled IS installed: All"));
    EXPECT_TRUE (log.contains ("checkExtensionAllfilesInstalled NOT installed: Partial"));
}

TEST (ProductCell, FormatsFoldBackFiveSecondsAfterTheLatestFoldOut)
{
    auto foldOut = [] (ProductsPage::Cell& cell)
    {
        // Clicks 10 px in from the cell's right edge near its top, where the format fold-out
        // toggles; each call flips it between shown and hidden.
        cell.mouseDown (UiTestSupport::mouseEvent (cell, { cell.getWidth() - 10, 5 }, juce::ModifierKeys::leftButtonModifier));
    };

    PageFixture fixture ({ plugIn ("Folding"), plugIn ("Chosen") });
    auto& cell = fixture.cell ("Folding");
    // Another cell is selected first, so the test can see that a fold-out leaves the selection
    // alone.
    fixture.cell ("Chosen").mouseDown (UiTestSupport::mouseEvent (fixture.cell ("Chosen"), { 150, 50 },
                                                                  juce::ModifierKeys::leftButtonModifier));

    foldOut (cell);
    ASSERT_TRUE (cell.metaView.isVisible());
    EXPECT_EQ (fixture.selectedTitles(), "Chosen") << "folding out selects nothing";
    // The panel is 55 by 55, placed 7 px in from the right edge (62 − 55) and 28 down, and holds
    // one entry per format along with the cell's section.
    EXPECT_EQ (cell.metaView.getBounds(), juce::Rectangle<int> (cell.getWidth() - 62, 28, 55, 55));
    EXPECT_EQ (cell.metaView.binaries.size(), cell.product.binaries.size());
    EXPECT_EQ (cell.metaView.section, (int) sectionNotInstalled);

    // A fold-out whose page and cell go before the five seconds are up finds them gone.
    auto doomed = std::make_unique<PageFixture> (std::vector<Product> { plugIn ("Short Lived") });
    foldOut (doomed->cell ("Short Lived"));

    // Counting from the first fold-out: at 2 s the doomed page goes with its step pending, and the
    // cell folds in and out again, restarting its five seconds. At 5.5 s the first step has come
    // due and must leave it open; the second's falls due at 7 s, inside the following 2.5 s wait.
    TestSupport::runLoopFor (2000);
    doomed.reset();
    foldOut (cell);   // in
    foldOut (cell);   // out again: the five seconds start anew
    // Shown twice: the first fold-out and the one after the fold-in.
    EXPECT_EQ (cell.metaShowCount, 2);

    TestSupport::runLoopFor (3500);
    EXPECT_TRUE (cell.metaVisible) << "the first fold-out's step must not fold the second in";
    EXPECT_TRUE (TestSupport::runLoopUntil ([&] { return ! cell.metaVisible; }, 2500));
    EXPECT_FALSE (cell.metaView.isVisible());
}

TEST (ProductCell, AnInstallsEndIsReportedOnce)
{
    // Each case gives an outcome, the toast expected (empty for none) and whether the new build 77
    // is recorded. A stopped install shows nothing; a failure shows its error and keeps the build
    // at "1"; a success that carries a message, as Refused does, shows it as an error yet still
    // records the build, with its angle brackets passed through as text.
    struct Case { const char* title; bool ok, stopped; juce::String message; const char* shown; bool buildRecorded; };
    const Case cases[] = {
        { "Failing", false, false, "Download failed", "Failing: Install error: Download failed", false },
        { "Stopping", true, true, "stopped", "", false },
        { "Working", true, false, {}, "Working: Installation complete!", true },
        { "Refused", true, false, "downloadtofile unallowed path <a> <b>",
          "Refused: Install error: downloadtofile unallowed path <a> <b>", true },
        { "Drovel", true, false, {}, "dr0vel: Installation complete!", true },
    };

    for (const auto& c : cases)
    {
        auto record = plugIn (c.title);
        record.build = "77";
        PageFixture fixture ({ record });
        auto& page = fixture.page;
        auto& cell = fixture.cell (c.title);

        startInstall (page, cell);
        TestSupport::runLoopFor (250);
        // Before the end the cell's timer keeps running and no toast appears.
        EXPECT_TRUE (cell.isTimerRunning()) << c.title << ": polls while installing";
        EXPECT_EQ (toastsOn (page), "");

        cell.progress = 0.5f;
        endInstall (cell, c.ok, c.stopped, c.message);
        // The cell's timer stops once it has handled the end; only then are the toast, the
        // released installer, the hidden stop button and the label checked.
        ASSERT_TRUE (TestSupport::runLoopUntil ([&] { return ! cell.isTimerRunning(); }, 2000)) << c.title;

        EXPECT_EQ (toastsOn (page), c.shown) << c.title;
        EXPECT_EQ (cell.installer, nullptr);
        EXPECT_FALSE (cell.stopButton.isVisible());
        EXPECT_EQ (page.installingLabel.count, 0);
        EXPECT_FALSE (page.installingLabel.isVisible() || page.installingLabel.isTimerRunning());
        EXPECT_EQ (fixture.delegate.recordedBuilds.size(), c.buildRecorded ? 1 : 0) << c.title;
        EXPECT_EQ (cell.product.installedBuild, c.buildRecorded ? "77" : "1") << c.title;

        if (c.buildRecorded)
        {
            // The delegate hears the title, the record's key and the new build, separated by
            // spaces.
            EXPECT_EQ (fixture.delegate.recordedBuilds[0], c.title + juce::String (" ") + record.key + " 77");
        }
    }

    // A failure is also logged with the title in parentheses.
    EXPECT_TRUE (TestSupport::readLog().contains ("Install error (Failing) Download failed"));
}

TEST (ProductCell, OnlyTheLastOfSeveralInstallsTellsOfSuccess)
{
    PageFixture fixture ({ plugIn ("First"), plugIn ("Second"), plugIn ("Broken"), plugIn ("Third") });
    auto& page = fixture.page;

    for (auto* title : { "First", "Second", "Broken", "Third" })
        startInstall (page, fixture.cell (title));

    // Four installs under way, one count each.
    EXPECT_EQ (page.installingLabel.count, 4);

    // A failure tells at once; successes wait for the last install.
    endInstall (fixture.cell ("Broken"), false, false, "Download failed");
    endInstall (fixture.cell ("First"), true, false, {});
    // Broken and First take the count from 4 to 2; the wait ends on that count rather than after a
    // fixed time.
    TestSupport::runLoopUntil ([&] { return page.installingLabel.count == 2; }, 2000);
    EXPECT_EQ (toastsOn (page), "Broken: Install error: Download failed");

    endInstall (fixture.cell ("Second"), true, false, {});
    TestSupport::runLoopUntil ([&] { return page.installingLabel.count == 1; }, 2000);
    // Second's success stays silent because Third is still installing, and the label stays up for
    // it.
    EXPECT_EQ (toastsOn (page), "Broken: Install error: Download failed");
    EXPECT_TRUE (page.installingLabel.isVisible());

    endInstall (fixture.cell ("Third"), true, false, {});
    TestSupport::runLoopUntil ([&] { return page.installingLabel.count == 0; }, 2000);
    // Only Third, the last to end, tells of success; Broken's toast is still shown beside it.
    EXPECT_EQ (toastsOn (page), "Broken: Install error: Download failed | Third: Installation complete!");
    EXPECT_FALSE (page.installingLabel.isVisible());
}

TEST (ProductCell, StopAndACellDeletedWhileItInstalls)
{
    PageFixture fixture ({ plugIn ("Running"), plugIn ("Idle") });
    auto& page = fixture.page;
    auto& cell = fixture.cell ("Running");

    startInstall (page, cell);
    // Holds the installer as a download thread would, so its stop flag and its release can be
    // checked after the cell goes.
    std::shared_ptr<Installer> downloadThreadsReference = cell.installer;

    UiTestSupport::click (cell.stopButton);
    // The stop button sets the installer's atomic stop flag.
    EXPECT_TRUE (downloadThreadsReference->stop.load());

    // What the install road's callbacks hold: safe pointers that find the cell gone.
    juce::Component::SafePointer<ProductsPage::Cell> callbackHold (&cell);
    cell.progress = 0.3f;
    // Removing every cell mid-install must drop the cell's share of the installer, take its count
    // off the label and hide the captions of the now empty list.
    page.removeAllCells();

    EXPECT_EQ (callbackHold.getComponent(), nullptr);
    // A use count of 1 means only this test still holds the installer.
    EXPECT_EQ (downloadThreadsReference.use_count(), 1);
    EXPECT_EQ (page.installingLabel.count, 0);
    EXPECT_FALSE (page.installingLabel.isVisible());
    EXPECT_TRUE (page.cells.empty());
    EXPECT_TRUE (page.tableView.cells.empty());
    EXPECT_FALSE (page.tableView.notInstalledCaption.isVisible());
    // Lets any timer or posted call that still refers to the cell run and find it gone.
    TestSupport::runLoopFor (300);
}

TEST (ProductCell, CardsLoadTheirImagesOnceThroughThePagesCache)
{
    DevServerProcess server;
    ASSERT_TRUE (server.isRunning());
    auto products = fetchMergedCatalogue (server, "demo@example.com");
    ASSERT_FALSE (products.empty());

    PageFixture fixture;
    fixture.load (products);
    auto& page = fixture.page;

    // A cell whose product names no icon or picture needs none.
    auto everyImageArrived = [&] { return everyCardHasItsImages (page); };

    ASSERT_TRUE (TestSupport::runLoopUntil (everyImageArrived, 20000));

    for (auto* cell : page.cells)
    {
        if (cell->product.ui_image.isEmpty())
        {
            EXPECT_FALSE (cell->product.uiImage.isValid()) << cell->product.title;
            continue;
        }

        // Kept no larger than twice the size the card draws them at.
        EXPECT_LE (cell->product.uiImage.getWidth(), 160) << cell->product.title;
        EXPECT_LE (cell->product.uiImage.getHeight(), 100) << cell->product.title;
        EXPECT_LE (cell->product.iconImage.getWidth(), 60) << cell->product.title;
        // The page's cache, keyed by the icon's address, holds the same size the cell shows.
        EXPECT_EQ (page.imageCache[cell->product.icon].getWidth(), cell->product.iconImage.getWidth());
    }

    // A reload finds every image in the cache at once and asks the server for none.
    TestSupport::runLoopFor (300);
    // Counted after a 300 ms settle, so no late request from the first load falls between this
    // count and the reload.
    const auto requestsBefore = imageRequests (server);
    fixture.load (products);
    // Checked without running the loop, so the reloaded cells must take their images from the
    // cache straight away.
    EXPECT_TRUE (everyImageArrived());
    TestSupport::runLoopFor (500);
    EXPECT_EQ (imageRequests (server), requestsBefore);
}

// The cells go (a catalogue reload, then the page itself) while their loaders still wait for
// the server: the loaders' results and posted repaints must find them gone.
TEST (ProductCell, ReloadWhileImagesAreStillLoading)
{
    DevServerProcess server;
    ASSERT_TRUE (server.isRunning());
    auto products = fetchMergedCatalogue (server, "demo@example.com");
    // Every image answer is held back 600 ms, so both loads' loaders are still waiting when their
    // cells and page go.
    ASSERT_TRUE (server.addFault ("kind=delay&value=600&path=/files/images"));

    const auto perLoad = imageAddressesOf (products);
    ASSERT_GT (perLoad, 0);

    {
        PageFixture fixture;
        fixture.load (products);
        fixture.load (products);   // the first cells go with their loaders still waiting
        EXPECT_LT (imageRequests (server), perLoad) << "the loaders must still be waiting";
    }

    // The requests of both loads still reach the server after the page is gone; the extra second
    // lets their results and posted repaints arrive and find nothing.
    EXPECT_TRUE (TestSupport::runLoopUntil ([&] { return imageRequests (server) >= 2 * perLoad; }, 30000));
    TestSupport::runLoopFor (1000);
}
