/*
 * Tests Installer::downloadToFile end to end. Each InstallerFixture starts a DevServerProcess and
 * installs the helper tool through ScopedHelper, both as members, before SetUp. SetUp points
 * MarnCloud at the server and shortens the completion and slot-poll delays. start() connects
 * onProgress and the completion callback to an Outcome and begins a download. install() then spins
 * the run loop until the completion arrives and no download is running, so each case begins with
 * nothing in flight. The cases cover chosen formats, expansion folders, refused paths, failure
 * reports, resumed transfers, stopping, the four-slot limit and the shipped delays.
 */
#include "DevServerProcess.h"
#include "HelperToolSupport.h"
#include "TestSupport.h"

#include "app/Config.h"
#include "install/DownloadFolders.h"
#include "install/Installer.h"
#include "platform/SystemRoot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
// These are the archive entries given for the plug-in: one bundle per format plus two data files,
// each a system path that SystemRoot maps into the sandbox.
const std::vector<juce::String> bigOrganContents {
    "/Library/Application Support/Avid/Audio/Plug-Ins/BigOrgan2.aaxplugin",
    "/Library/Audio/Plug-Ins/Components/BigOrgan2.component",
    "/Library/Audio/Plug-Ins/VST/BigOrgan2.vst",
    "/Library/Audio/Plug-Ins/VST3/BigOrgan2.vst3",
    "/Library/Application Support/Marnholt/Big Organ 2/Presets/Init.preset",
    "/Library/Application Support/Marnholt/BigOrgan2/appdata/Assets.mna",
};

struct Outcome
{
    // done is set last in the completion callback, so a wait on done sees the other fields already
    // filled in.
    bool done = false, ok = false, stopped = false;
    juce::String message;
    // It starts at -1 so a test can tell that no progress was ever reported; a finished download
    // sets it to 1.0.
    double lastProgress = -1.0;
    bool deliveredOnMessageThread = false;
};

// The product download against the real stand-in cloud and the real helper tool, with the
// delays of the install road shortened.
struct InstallerFixture : public ::testing::Test
{
    void SetUp() override
    {
        // server and helper are built as members before SetUp. These asserts stop the test if
        // either did not come up.
        ASSERT_TRUE (server->isRunning());
        ASSERT_TRUE (helper.installed);
        // This shared base path is what sends the installer's cloud requests to this server.
        MarnCloud::kAPI_BASE_PATH = server->apiBase();

        auto& settings = Installer::settings();
        settings.completionDelayMs = 50;
        settings.slotPollMs = 50;
    }

    // The callbacks capture outcome by reference, so the Outcome must outlive the installer's
    // callbacks. The returned shared_ptr keeps the installer alive while the caller waits.
    std::shared_ptr<Installer> start (Outcome& outcome, const juce::String& url, std::vector<juce::String> files,
                                      juce::String subFolder = {}, TypeManager types = TypeManager::withDefaults(),
                                      juce::String name = "Big Organ 2")
    {
        auto installer = Installer::create();
        installer->onProgress = [&outcome] (double fraction) { outcome.lastProgress = fraction; };
        installer->onDownloadAndInstallCompletion = [&outcome] (bool ok, bool stopped, juce::String message)
        {
            outcome.deliveredOnMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
            outcome.ok = ok;
            outcome.stopped = stopped;
            outcome.message = message;
            outcome.done = true;
        };
        installer->downloadToFile (juce::URL (url), std::move (files), subFolder, name, types, 0);
        return installer;
    }

    Outcome install (const juce::String& url, std::vector<juce::String> files, juce::String subFolder = {},
                     TypeManager types = TypeManager::withDefaults())
    {
        Outcome outcome;
        auto installer = start (outcome, url, std::move (files), subFolder, types);
        EXPECT_TRUE (TestSupport::runLoopUntil ([&] { return outcome.done; }, 30000));
        // The result of this wait is not checked. It lets the download slot be released before the
        // next case starts.
        TestSupport::runLoopUntil ([] { return Installer::runningDownloads() == 0; }, 5000);
        return outcome;
    }

    static bool installed (const juce::String& systemPath)
    {
        return SystemRoot::exists (systemPath);
    }

    // A server whose plug-in archives carry extra bulk, so that a transfer can break halfway.
    void useLargeArchives (int kibibytes)
    {
        // Assigning a new server destroys the old one. The base path is pointed again at the new
        // server's address. With 4096 KiB of bulk, the 1 MiB drop below lands mid-archive.
        server = std::make_unique<DevServerProcess> (juce::StringArray { "--payload-kib", juce::String (kibibytes) });
        ASSERT_TRUE (server->isRunning());
        MarnCloud::kAPI_BASE_PATH = server->apiBase();
    }

    std::unique_ptr<DevServerProcess> server = std::make_unique<DevServerProcess>();
    HelperToolSupport::ScopedHelper helper { true };
};
}

TEST_F (InstallerFixture, PluginIsPlacedInEverySwitchedOnFormat)
{
    auto onlyVst3 = TypeManager::withDefaults();
    // Turning off active[0] to [2] leaves only the fourth format, the one the "only VST3" row
    // expects placed.
    onlyVst3.active[0] = onlyVst3.active[1] = onlyVst3.active[2] = false;

    struct Case { const char* name; TypeManager types; bool aax, au, vst, vst3; };
    const Case cases[] = {
        { "all formats", TypeManager::withDefaults(), true, true, true, true },
        { "only VST3", onlyVst3, false, false, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The target folders are cleared before each case, so files from the previous case cannot
        // satisfy its checks.
        for (auto folder : { "/Library/Audio", "/Library/Application Support/Avid", "/Library/Application Support/Marnholt" })
            SystemRoot::map (folder).deleteRecursively();

        auto outcome = install (server->archiveUrl ("bigorgan2"), bigOrganContents, {}, c.types);
        EXPECT_TRUE (outcome.ok);
        EXPECT_FALSE (outcome.stopped);
        EXPECT_EQ (outcome.message, "");
        EXPECT_TRUE (outcome.deliveredOnMessageThread);
        EXPECT_DOUBLE_EQ (outcome.lastProgress, 1.0);

        EXPECT_EQ (installed ("/Library/Application Support/Avid/Audio/Plug-Ins/BigOrgan2.aaxplugin/Contents/Info.plist"), c.aax);
        EXPECT_EQ (installed ("/Library/Audio/Plug-Ins/Components/BigOrgan2.component/Contents/Info.plist"), c.au);
        EXPECT_EQ (installed ("/Library/Audio/Plug-Ins/VST/BigOrgan2.vst/Contents/Info.plist"), c.vst);
        EXPECT_EQ (installed ("/Library/Audio/Plug-Ins/VST3/BigOrgan2.vst3/Contents/Info.plist"), c.vst3);
        // The data files are placed whichever formats are turned on.
        EXPECT_TRUE (installed ("/Library/Application Support/Marnholt/Big Organ 2/Presets/Init.preset"));
        EXPECT_TRUE (installed ("/Library/Application Support/Marnholt/BigOrgan2/appdata/Assets.mna"));

        if (c.aax)
        {
            // stat reads the mode bits of the placed executable. Only the owner execute bit is
            // checked.
            struct stat info {};
            auto executable = SystemRoot::map ("/Library/Application Support/Avid/Audio/Plug-Ins/BigOrgan2.aaxplugin/Contents/MacOS/BigOrgan2");
            ASSERT_EQ (::stat (executable.getFullPathName().toRawUTF8(), &info), 0);
            EXPECT_NE (info.st_mode & S_IXUSR, 0u) << "the AAX executable is made executable";
        }
    }
}

TEST_F (InstallerFixture, ExpansionGoesBelowItsParentsFolder)
{
    // Given the subFolder, relative entries go below the parent plug-in's data folder and not
    // beside it.
    auto outcome = install (server->archiveUrl ("nordicchoir"),
                            { "Nordic Choir/Samples/choir.nmx", "Nordic Choir/Presets/Soft Choir.preset" }, "Big Organ 2");

    EXPECT_TRUE (outcome.ok);
    EXPECT_TRUE (installed ("/Library/Application Support/Marnholt/Big Organ 2/Nordic Choir/Samples/choir.nmx"));
    EXPECT_TRUE (installed ("/Library/Application Support/Marnholt/Big Organ 2/Nordic Choir/Presets/Soft Choir.preset"));
}

TEST_F (InstallerFixture, EntriesThatWouldLeaveTheirFoldersAreRefused)
{
    // One entry is an absolute path outside the allowed folders and one climbs out with "..". The
    // allowed entries around them must still be placed.
    auto contents = bigOrganContents;
    contents.insert (contents.begin(), "/etc/cron.d/evil");
    contents.push_back ("/Library/Audio/Plug-Ins/VST3/../../../../tmp/escape.vst3");

    auto outcome = install (server->archiveUrl ("bigorgan2"), contents);
    EXPECT_TRUE (outcome.ok) << "the other entries are placed";
    // The message reads "downloadtofile unallowed path <subFolder> <entry>", with the empty
    // subFolder shown as <>. Each refusal overwrites the last, and ok stays true.
    EXPECT_EQ (outcome.message, "downloadtofile unallowed path <> </Library/Audio/Plug-Ins/VST3/../../../../tmp/escape.vst3>")
        << "the last refusal is reported";
    EXPECT_TRUE (installed ("/Library/Audio/Plug-Ins/VST3/BigOrgan2.vst3/Contents/Info.plist"));

    // In an expansion, both a leading "../" and a leading "/" are refused, and nothing may appear
    // beside the parent's folder.
    auto expansion = install (server->archiveUrl ("nordicchoir"), { "../Nordic Choir/Samples/choir.nmx", "/Nordic Choir/x" }, "Big Organ 2");
    EXPECT_EQ (expansion.message, "downloadtofile unallowed path <Big Organ 2> </Nordic Choir/x>");
    EXPECT_FALSE (SystemRoot::map ("/Library/Application Support/Marnholt/Nordic Choir").exists());
}

TEST_F (InstallerFixture, FailuresAreNeverReportedAsInstalled)
{
    auto good = server->archiveUrl ("bigorgan2");
    // base is the server address up to, but not including, "/files/".
    auto base = good.upToLastOccurrenceOf ("/files/", false, false);

    struct Case { const char* name; juce::String url; const char* fault; bool ok; const char* messageStart; };
    // A missing archive fails with "Download failed". A single 500 before the archive still
    // installs. A body that is not a zip fails with "Unpacking failed". For the ok row the
    // expected start is empty, which matches any message.
    const Case cases[] = {
        { "missing archive", base + "/files/no-such-archive.zip", nullptr, false, "Download failed" },
        { "error page then the archive", good, "kind=status&value=500&path=/files/&count=1", true, "" },
        { "not a zip archive", good, "kind=not-json&path=/files/&count=1", false, "Unpacking failed" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Resetting the server between cases clears its faults and its log.
        server->reset();

        if (c.fault != nullptr)
        {
            ASSERT_TRUE (server->addFault (c.fault));
        }

        auto outcome = install (c.url, bigOrganContents);
        EXPECT_EQ (outcome.ok, c.ok);
        EXPECT_FALSE (outcome.stopped);
        EXPECT_TRUE (outcome.message.startsWith (c.messageStart)) << outcome.message;
    }
}

TEST_F (InstallerFixture, ABrokenTransferResumesWhereItStopped)
{
    useLargeArchives (4096);
    auto url = server->archiveUrl ("bigorgan2");
    juce::MemoryBlock whole;
    // The whole archive is fetched directly, before any fault is added, to compare against what
    // the installer saves.
    ASSERT_TRUE (juce::URL (url).readEntireBinaryStream (whole));

    struct Case { const char* name; const char* secondFault; };
    const Case cases[] = {
        { "server honours Range", nullptr },
        { "server ignores Range", "kind=ignore-range&path=/files/" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        server->reset();
        // The first archive request is cut off after 1048576 bytes, 1 MiB, of the roughly 4 MiB
        // body.
        ASSERT_TRUE (server->addFault ("kind=drop-after&value=1048576&path=/files/&count=1"));

        if (c.secondFault != nullptr)
        {
            // With ignore-range the server answers a Range request with the whole body. The saved
            // file must then be replaced, not appended to.
            ASSERT_TRUE (server->addFault (c.secondFault));
        }

        auto resumes = [this]
        {
            int partialReplies = 0;

            for (const auto& line : server->requestLog())
                partialReplies += line.startsWith ("GET /files/") && line.endsWith (" 206") ? 1 : 0;

            return partialReplies;
        };
        auto before = resumes();
        auto outcome = install (url, bigOrganContents);
        EXPECT_TRUE (outcome.ok);

        // The archive of the last download, byte for byte what the server holds.
        int last = DownloadFolders::productCounter().load();
        auto archive = DownloadFolders::folder (last).getChildFile ("zel.zip");
        juce::MemoryBlock downloaded;
        archive.loadFileAsData (downloaded);
        EXPECT_TRUE (downloaded == whole) << "nothing lost, nothing appended twice";

        // The 206 count rises only in the case where the server honours Range.
        EXPECT_EQ (resumes() > before, c.secondFault == nullptr) << "a partial reply (206) continued the archive";
    }
}

TEST_F (InstallerFixture, StopEndsADownloadAndItsFolder)
{
    ASSERT_TRUE (server->addFault ("kind=delay&value=1500&path=/files/&count=1"));

    Outcome outcome;
    auto installer = start (outcome, server->archiveUrl ("bigorgan2"), bigOrganContents);
    // Stop is set only once the download is running, so it stops a transfer in progress and not
    // one still waiting.
    TestSupport::runLoopUntil ([] { return Installer::runningDownloads() == 1; }, 5000);
    installer->stop = true;

    ASSERT_TRUE (TestSupport::runLoopUntil ([&] { return outcome.done; }, 10000));
    EXPECT_TRUE (outcome.ok);
    EXPECT_TRUE (outcome.stopped);
    EXPECT_EQ (outcome.message, "stopped");
    EXPECT_FALSE (DownloadFolders::folder (2).exists()) << "a stopped download leaves no folder";
    EXPECT_FALSE (installed ("/Library/Audio/Plug-Ins/VST3/BigOrgan2.vst3"));
}

TEST_F (InstallerFixture, AtMostFourDownloadAtOnceAndAWaitingOneCanBeStopped)
{
    // There is no count, so every archive request is delayed 700 ms, which keeps the first four
    // slots busy while more downloads are started.
    ASSERT_TRUE (server->addFault ("kind=delay&value=700&path=/files/"));
    auto url = server->archiveUrl ("bigorgan2");

    std::vector<Outcome> outcomes (6);
    std::vector<std::shared_ptr<Installer>> installers;
    int most = 0;

    auto watch = [&] (std::function<bool()> until)
    {
        return TestSupport::runLoopUntil ([&]
        {
            // The highest running count is sampled on every turn of the run loop while waiting.
            most = juce::jmax (most, Installer::runningDownloads());
            return until();
        }, 30000);
    };

    for (size_t i = 0; i < 4; ++i)
        installers.push_back (start (outcomes[i], url, bigOrganContents));

    ASSERT_TRUE (watch ([] { return Installer::runningDownloads() == 4; }));

    for (size_t i = 4; i < outcomes.size(); ++i)
        installers.push_back (start (outcomes[i], url, bigOrganContents));

    // The 200 ms pause lets the fifth and sixth downloads reach their wait for a slot before the
    // last one is stopped.
    TestSupport::runLoopFor (200);
    installers.back()->stop = true; // it is still waiting for a slot

    ASSERT_TRUE (watch ([&] { return std::all_of (outcomes.begin(), outcomes.end(), [] (const Outcome& o) { return o.done; }); }));

    EXPECT_EQ (most, 4);

    for (size_t i = 0; i + 1 < outcomes.size(); ++i)
        EXPECT_TRUE (outcomes[i].ok && ! outcomes[i].stopped) << i << " " << outcomes[i].message;

    EXPECT_TRUE (outcomes.back().stopped) << "a stop pressed while waiting is honoured";
    EXPECT_EQ (DownloadFolders::productCounter().load(), 6) << "the stopped one never took a folder";
}

// The shipped delays, where they shape what the user sees: the completion comes two seconds
// after the files are in place, and a fifth download waits for a slot with the one-second look.
TEST_F (InstallerFixture, TheShippedDelaysHoldWhereTheyMatter)
{
    // The settings are restored to the shipped defaults, replacing the shortened delays from
    // SetUp.
    Installer::settings() = Installer::Settings {};
    // Every archive request is delayed 300 ms. With five downloads and four slots, the fifth must
    // wait for a free slot.
    ASSERT_TRUE (server->addFault ("kind=delay&value=300&path=/files/"));
    SystemRoot::map ("/Library/Audio").deleteRecursively();
    const juce::String placedFile { "/Library/Audio/Plug-Ins/VST3/BigOrgan2.vst3/Contents/Info.plist" };

    std::vector<Outcome> outcomes (5);
    std::vector<std::shared_ptr<Installer>> installers;

    for (auto& outcome : outcomes)
        installers.push_back (start (outcome, server->archiveUrl ("bigorgan2"), bigOrganContents));

    auto anyDone = [&] { return std::any_of (outcomes.begin(), outcomes.end(), [] (const Outcome& o) { return o.done; }); };
    auto allDone = [&] { return std::all_of (outcomes.begin(), outcomes.end(), [] (const Outcome& o) { return o.done; }); };

    // The clock starts once the first file is placed. 1.5 s later no completion may have come,
    // since completions wait two seconds after placement.
    ASSERT_TRUE (TestSupport::runLoopUntil ([&] { return installed (placedFile); }, 30000));
    TestSupport::runLoopFor (1500);
    EXPECT_FALSE (anyDone()) << "no completion within two seconds of the first placement";

    ASSERT_TRUE (TestSupport::runLoopUntil (allDone, 30000));

    for (size_t i = 0; i < outcomes.size(); ++i)
        EXPECT_TRUE (outcomes[i].ok && ! outcomes[i].stopped) << i << " " << outcomes[i].message;
}
