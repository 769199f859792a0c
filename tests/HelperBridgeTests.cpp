#include "HelperToolSupport.h"
#include "TestSupport.h"

#include "install/DownloadFolders.h"
#include "install/helper/Common.h"
#include "install/helper/PrivToolProtocol.h"
#include "platform/Authorization.h"
#include "platform/PropertyList.h"
#include "platform/ServiceManagement.h"
#include "platform/SystemRoot.h"
#include "platform/UnixSocket.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace HelperToolSupport;

namespace
{
const juce::String vst3Folder { "/Library/Audio/Plug-Ins/VST3/" };

// What action wrote to standard error (where the helper client's system-log lines go).
juce::String stderrOf (const std::function<void()>& action)
{
    ::testing::internal::CaptureStderr();
    action();
    return ::testing::internal::GetCapturedStderr();
}

bool isExecutable (const juce::File& file)
{
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && (info.st_mode & 0111) == 0111;
}

// Installs the tool into a system root of its own, optionally first a tool that reports
// another version, and hands back what install() logged.
struct InstallRun
{
    bool result = false;
    juce::String log;
    juce::String versionAfter;
};

InstallRun runInstall (const juce::String& preinstalledVersion, bool refuseBlessing)
{
    if (preinstalledVersion.isNotEmpty())
    {
        ScopedEnvironment version ("MARNHOLT_PRIVTOOL_VERSION", preinstalledVersion);
        ScopedHelper earlier;
        earlier->getVersion();   // the tool of that version is running now
    }

    ScopedEnvironment refuse ("MARNHOLT_BLESS_REFUSE", refuseBlessing ? "1" : "0");
    ScopedHelper helper (false);

    InstallRun run;
    run.log = stderrOf ([&] { run.result = helper->install ("1.1.23"); });
    run.versionAfter = helper->getVersion();
    return run;
}
}

TEST (HelperBridge, InstallsTheToolWhenMissingOrOfAnotherVersion)
{
    struct Case
    {
        const char* preinstalled;
        bool refuse;
        bool installs;
        const char* versionAfter;   // nullptr: not checked
        std::vector<const char*> logged;
        std::vector<const char*> notLogged;
    };

    const Case cases[] = {
        { "", false, true, "1.1.23",
          { "PrivilegedHelperTools does not exist, trying to prompt user then install", "installHelper success!",
            "HelperBridge installHelper res = 1" }, {} },
        { "", true, false, "",
          { "installHelper error! the user declined", "HelperBridge installHelper res = 0" }, { "installHelper success!" } },
        { "1.0.0", false, true, "1.1.23",
          { "PrivTool exists, now check version", "PrivTool running version <1.0.0>", "PrivTool wanted version is <1.1.23>",
            "installHelper success!" }, {} },
        { "1.1.23 ", false, true, "1.1.23", { "PrivTool running version <1.1.23 >", "installHelper success!" }, {} },
        { "1.1.23", false, true, "1.1.23", { "PrivTool running version <1.1.23>", "blockErr == 0" }, { "installHelper" } },
        { "1.0.0", true, false, nullptr, { "PrivTool running version <1.0.0>", "HelperBridge installHelper res = 0" }, {} },
    };

    int row = 0;

    for (const auto& c : cases)
    {
        auto root = TestSupport::sandbox().getChildFile ("root-" + juce::String (++row));
        ScopedEnvironment systemRoot ("MARNHOLT_SYSTEM_ROOT", root.getFullPathName());
        SCOPED_TRACE (juce::String (c.preinstalled) + (c.refuse ? " refused" : ""));

        auto run = runInstall (c.preinstalled, c.refuse);
        EXPECT_EQ (run.result, c.installs) << run.log;

        if (c.versionAfter != nullptr)
        {
            EXPECT_EQ (run.versionAfter, juce::String (c.versionAfter));
        }

        for (auto* line : c.logged)
            EXPECT_TRUE (run.log.contains (line)) << line << "\n" << run.log;

        for (auto* line : c.notLogged)
            EXPECT_FALSE (run.log.contains (line)) << line;

        if (c.installs)
        {
            const juce::String installedTool { "/Library/PrivilegedHelperTools/com.Marnholt.Helper.PrivTool" };
            EXPECT_TRUE (isExecutable (SystemRoot::map (installedTool)));
            EXPECT_EQ (PropertyList::readString (Launchd::jobFile (PrivToolProtocol::label), "Program"), installedTool);
        }

        Common::enumerateRightsUsingBlock ([] (const juce::String& name, const juce::var&, const juce::String&)
        {
            EXPECT_EQ (AuthorizationDatabase::ruleOf (name), "allow") << name;
        });
    }
}

TEST (HelperBridge, RightsTableAndItsRegistration)
{
    struct Case { const juce::String& selector; const char* right; const char* description; };
    const Case cases[] = {
        { PrivToolProtocol::deleteFile, "com.Marnholt.Helper.deleteFile", "ZEL is trying to delete a file." },
        { PrivToolProtocol::moveFile, "com.Marnholt.Helper.moveFile", "ZEL is trying to move a file." },
        { PrivToolProtocol::chmodFile, "com.Marnholt.Helper.chmodFile", "ZEL is trying to make a file executable." },
        { PrivToolProtocol::getVersionFromPlist, "com.Marnholt.Helper.getVersionFromPlist", "ZEL is trying to read version from plist." },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (Common::authorizationRightForCommand (c.selector), juce::String (c.right));
        EXPECT_EQ (Common::commandInfo()[juce::Identifier (c.selector)]["authRightDescription"].toString(), juce::String (c.description));
        EXPECT_EQ (AuthorizationRightGet (c.right), errAuthorizationDenied) << "nothing registered yet";
    }

    EXPECT_EQ (Common::authorizationRightForCommand (PrivToolProtocol::getVersionWithReply), "");

    AuthorizationRef authRef = nullptr;
    ASSERT_EQ (AuthorizationCreate (&authRef), errAuthorizationSuccess);

    // A right that is there already is left as it is.
    AuthorizationRightSet (authRef, "com.Marnholt.Helper.moveFile", "deny", "kept", "Common");
    auto log = stderrOf ([&] { Common::setupAuthorizationRights (authRef); });

    EXPECT_TRUE (log.contains ("blockErr == 0"));
    EXPECT_EQ (AuthorizationDatabase::ruleOf ("com.Marnholt.Helper.moveFile"), "deny");
    EXPECT_EQ (AuthorizationDatabase::ruleOf ("com.Marnholt.Helper.deleteFile"), "allow");
}

// The tool keeps the parsed database between commands; a change to the file is seen at the
// next check, also when it keeps the file's inode and size.
TEST (HelperBridge, RightsDatabaseChangesAreSeenAtTheNextCheck)
{
    ScopedEnvironment systemRoot ("MARNHOLT_SYSTEM_ROOT", TestSupport::sandbox().getChildFile ("rights-root").getFullPathName());
    auto file = AuthorizationDatabase::file();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    auto now = juce::Time::getCurrentTime();

    struct Step { const char* rule; juce::Time modified; const char* why; };
    const Step steps[] = {
        { "allow", now - juce::RelativeTime::hours (2), "first read" },
        { "block", now - juce::RelativeTime::hours (1), "an older file rewritten in place" },
        { "allow", now, "a file just written" },
        { "block", now, "written again within the same second" },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.why);

        {
            // In place: the inode stays, and both rules have the same length.
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk() && out.setPosition (0) && out.truncate().wasOk());
            out.writeText (R"({"com.Marnholt.Helper.moveFile": {"rule": ")" + juce::String (step.rule) + "\"}}", false, false, nullptr);
        }

        ASSERT_TRUE (file.setLastModificationTime (step.modified));
        EXPECT_EQ (AuthorizationDatabase::ruleOf ("com.Marnholt.Helper.moveFile"), juce::String (step.rule));
        EXPECT_EQ (AuthorizationDatabase::ruleOf ("com.Marnholt.Helper.moveFile"), juce::String (step.rule)) << "read again unchanged";
    }
}

TEST (HelperBridge, FileCommandsAreCarriedOutInTheOrderSent)
{
    ScopedHelper helper;
    ASSERT_TRUE (helper.installed);

    // A newer bundle replaces the installed one; its executable is made executable; an old
    // file goes. Each step only works once the one before it has been carried out.
    auto source = DownloadFolders::folder (2).getChildFile ("zel/Big Organ.vst3");
    makeFile (source.getChildFile ("Contents/MacOS/Big Organ"), "new");
    auto installed = SystemRoot::map (vst3Folder + "Big Organ.vst3");
    makeFile (installed.getChildFile ("Contents/MacOS/Big Organ"), "old");
    makeFile (installed.getChildFile ("Contents/Resources/stale.txt"));
    makeFile (SystemRoot::map ("/Library/Application Support/Marnholt/Big Organ/old.preset"));

    auto destination = vst3Folder + "Big Organ.vst3";
    auto executable = destination + "/Contents/MacOS/Big Organ";

    // Sent from a download thread and from this one; each thread's order is kept.
    juce::WaitableEvent sentByThread;
    juce::Thread::launch ([&]
    {
        theHelper->moveFile (source.getFullPathName(), destination);
        theHelper->chmodFile (executable);
        sentByThread.signal();
    });

    ASSERT_TRUE (sentByThread.wait (10000));
    helper->moveFile (DownloadFolders::folder (2).getChildFile ("zel/Presets/a.preset").getFullPathName(),
                      "/Library/Application Support/Marnholt/Big Organ/Presets/a.preset");   // source missing: only logged
    EXPECT_TRUE (helper->deleteFileAwaited ("/Library/Application Support/Marnholt/Big Organ/old.preset"));

    EXPECT_EQ (installed.getChildFile ("Contents/MacOS/Big Organ").loadFileAsString(), "new");
    EXPECT_FALSE (installed.getChildFile ("Contents/Resources/stale.txt").exists()) << "the old bundle is replaced whole";
    EXPECT_TRUE (isExecutable (installed.getChildFile ("Contents/MacOS/Big Organ")));
    EXPECT_FALSE (source.exists());
    EXPECT_FALSE (SystemRoot::map ("/Library/Application Support/Marnholt/Big Organ/old.preset").exists());

    // A move creates the destination's folders; its failure names the path and the reason.
    makeFile (DownloadFolders::folder (3).getChildFile ("Expansion/Kit/a.wav"), "wave");
    EXPECT_TRUE (helper->moveFileAwaited (DownloadFolders::folder (3).getChildFile ("Expansion/Kit/a.wav").getFullPathName(),
                                          "/Library/Application Support/Marnholt/Big Organ/Kit/Deep/a.wav"));
    EXPECT_EQ (SystemRoot::map ("/Library/Application Support/Marnholt/Big Organ/Kit/Deep/a.wav").loadFileAsString(), "wave");

    auto missing = helper->deleteFileAwaited ("/Library/Audio/Plug-Ins/VST3/Missing.vst3");
    EXPECT_TRUE (missing.failed());
    EXPECT_TRUE (missing.getErrorMessage().contains ("/Library/Audio/Plug-Ins/VST3/Missing.vst3"));
    EXPECT_TRUE (missing.getErrorMessage().contains ("No such file")) << missing.getErrorMessage();
}

TEST (HelperBridge, SelfUpdateReplacesTheRunningBundle)
{
    ScopedHelper helper;
    ASSERT_TRUE (helper.installed);

    auto bundle = sandboxBundle();
    auto fresh = DownloadFolders::folder (2).getChildFile ("Marnholt Helper.app");
    makeFile (fresh.getChildFile ("Contents/MacOS/Marnholt Helper"), "new build");

    EXPECT_TRUE (helper->moveFileAwaited (fresh.getFullPathName(), bundle.getFullPathName()));
    EXPECT_TRUE (helper->chmodFileAwaited (bundle.getFullPathName() + "/Contents/MacOS/Marnholt Helper"));

    EXPECT_EQ (bundle.getChildFile ("Contents/MacOS/Marnholt Helper").loadFileAsString(), "new build");
    EXPECT_TRUE (isExecutable (bundle.getChildFile ("Contents/MacOS/Marnholt Helper")));
}

TEST (HelperBridge, MovesAcrossFileSystems)
{
    char pattern[] = "/dev/shm/marnholt-test-XXXXXX";

    if (! juce::File ("/dev/shm").isDirectory() || ::mkdtemp (pattern) == nullptr)
        GTEST_SKIP() << "no second file system at hand";

    juce::File otherFileSystem (pattern);
    ScopedHelper helper;
    ASSERT_TRUE (helper.installed);

    // The VST3 folder lies on the other file system.
    auto folder = SystemRoot::map (vst3Folder);
    folder.getParentDirectory().createDirectory();
    ASSERT_TRUE (otherFileSystem.createSymbolicLink (folder, true));

    auto source = DownloadFolders::folder (2).getChildFile ("zel/Synth.vst3");
    makeFile (source.getChildFile ("Contents/MacOS/Synth"), "binary").setExecutePermission (true);
    ASSERT_EQ (::symlink ("MacOS", source.getChildFile ("Contents/Link").getFullPathName().toRawUTF8()), 0);

    auto result = helper->moveFileAwaited (source.getFullPathName(), vst3Folder + "Synth.vst3");
    EXPECT_TRUE (result) << result.getErrorMessage();

    auto moved = otherFileSystem.getChildFile ("Synth.vst3");
    EXPECT_EQ (moved.getChildFile ("Contents/MacOS/Synth").loadFileAsString(), "binary");
    EXPECT_TRUE (isExecutable (moved.getChildFile ("Contents/MacOS/Synth")));
    EXPECT_TRUE (moved.getChildFile ("Contents/Link").isSymbolicLink());
    EXPECT_FALSE (source.exists());

    otherFileSystem.deleteRecursively();
}

TEST (HelperBridge, ReadsBundleVersionsFromInfoPlists)
{
    ScopedHelper helper;
    ASSERT_TRUE (helper.installed);

    writeInfoPlist (SystemRoot::map (vst3Folder + "Versioned.vst3"), "2.3.4");
    writeInfoPlist (SystemRoot::map (vst3Folder + "NoVersion.vst3"), "");
    makeFile (SystemRoot::map (vst3Folder + "Binary.vst3/Contents/Info.plist"), "bplist00");

    struct Case { const char* bundle; const char* version; };
    const Case cases[] = {
        { "Versioned.vst3", "2.3.4" },
        { "versioned.VST3", "2.3.4" },   // names are looked up ignoring case
        { "NoVersion.vst3", "" },
        { "Missing.vst3", "" },
        { "Binary.vst3", "" },
    };

    for (const auto& c : cases)
    {
        juce::String path = vst3Folder + c.bundle + "/Contents/Info.plist";
        EXPECT_EQ (getVersionFromPlist (path), juce::String (c.version)) << c.bundle;
    }
}

TEST (HelperBridge, WaitsAreBoundedWhenTheToolHangs)
{
    ScopedEnvironment hang ("MARNHOLT_PRIVTOOL_HANG", "1");
    ScopedHelper helper;
    ASSERT_TRUE (helper.installed) << "installing needs no answer of a missing tool";

    helper->setQueryTimeout (200);
    EXPECT_EQ (helper->getVersion(), "");

    juce::String plist = vst3Folder + "X.vst3/Contents/Info.plist";
    EXPECT_EQ (getVersionFromPlist (plist), "");

    auto result = helper->deleteFileAwaited (vst3Folder + "X.vst3", 200);
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("no reply")) << result.getErrorMessage();

    // Fire-and-forget commands return at once as before.
    helper->chmodFile (vst3Folder + "X.vst3/Contents/MacOS/X");
}

TEST (HelperBridge, ToolThatDiesBetweenCommandsNeverStallsTheNext)
{
    ScopedHelper helper;
    ASSERT_TRUE (helper.installed);

    // The connection to a tool that died is dropped from the connection's own reader thread
    // while commands go on replacing it; the two must never wait on each other.
    for (int round = 0; round < 200; ++round)
    {
        for (auto pid : TestSupport::processesOfThisSandbox ("com.Marnholt.Helper.PrivTool"))
            ::kill (pid, SIGKILL);

        for (int i = 0; i < 20; ++i)
            helper->deleteFile (vst3Folder + "Gone" + juce::String (i) + ".vst3");

        auto result = helper->deleteFileAwaited (vst3Folder + "Gone.vst3", 5000);
        EXPECT_FALSE (result.getErrorMessage().contains ("no reply")) << result.getErrorMessage();
    }
}

TEST (HelperBridge, CommandsWithoutAToolOnlyLogTheirFailure)
{
    ScopedHelper helper (false);   // nothing installed, nothing registered

    juce::String version;
    juce::Result result = juce::Result::ok();
    auto log = stderrOf ([&]
    {
        helper->deleteFile (vst3Folder + "X.vst3");
        version = helper->getVersion();
        result = helper->moveFileAwaited (DownloadFolders::folder (2).getChildFile ("x").getFullPathName(), vst3Folder + "x");
    });

    EXPECT_EQ (version, "");
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (log.contains ("deleteFile /Library/Audio/Plug-Ins/VST3/X.vst3")) << log;
    EXPECT_TRUE (log.contains ("    deleteFile proxyError ")) << log;
    EXPECT_TRUE (log.contains ("    getVersion connectError2 ")) << log;
}

TEST (HelperBridge, RefusesPathsOutsideWhatTheToolServes)
{
    ScopedHelper helper;
    ASSERT_TRUE (helper.installed);

    auto outside = makeFile (TestSupport::sandbox().getChildFile ("outside/victim.txt"));
    auto linked = SystemRoot::map (vst3Folder + "Linked");
    linked.getParentDirectory().createDirectory();
    ASSERT_TRUE (outside.getParentDirectory().createSymbolicLink (linked, true));

    auto source = makeFile (DownloadFolders::folder (2).getChildFile ("zel/X.vst3/Contents/MacOS/X"));
    auto kept = makeFile (SystemRoot::map (vst3Folder + "Kept.vst3/Contents/MacOS/Kept"));
    auto bundle = sandboxBundle();
    auto downloads = DownloadFolders::root().getFullPathName() + "/";

    enum Command { remove, move, chmod };
    struct Case { Command command; juce::String path; juce::String toPath; const char* reason; };
    const Case cases[] = {
        { remove, "Library/Audio/Plug-Ins/VST3/Kept.vst3", {}, "not an absolute path" },
        { remove, "", {}, "not an absolute path" },
        { remove, vst3Folder + "../VST3/Kept.vst3", {}, "\"..\" segment" },
        { remove, vst3Folder + "Kept.vst3/../../../../..", {}, "\"..\" segment" },
        { remove, "/Library/Audio/Plug-Ins/VST3/", {}, "not below a folder" },
        { remove, "/Library/Audio/Plug-Ins", {}, "not below a folder" },
        { remove, "/Library/Preferences/com.example.plist", {}, "not below a folder" },
        { remove, outside.getFullPathName(), {}, "not below a folder" },
        { remove, vst3Folder + "Linked/victim.txt", {}, "through a symbolic link" },
        { move, outside.getFullPathName(), vst3Folder + "victim.txt", "not below a download folder" },
        { move, downloads + "2", vst3Folder + "X", "not below a download folder" },
        { move, downloads + "abc/x", vst3Folder + "x", "not below a download folder" },
        { move, downloads + "2/../../../../../outside/victim.txt", vst3Folder + "x", "\"..\" segment" },
        { move, source.getFullPathName(), "/Library/Preferences/X", "not below a folder" },
        { move, source.getFullPathName(), vst3Folder + "Linked/X", "through a symbolic link" },
        { move, source.getFullPathName(), bundle.getSiblingFile ("Other.app").getFullPathName(), "not below a folder" },
        { move, source.getFullPathName(), bundle.getFullPathName() + "/Contents", "not below a folder" },
        { chmod, "/Library/Preferences/tool", {}, "not below a folder" },
        { chmod, bundle.getFullPathName() + "/Contents/Info.plist", {}, "not below a folder" },
        { chmod, vst3Folder + "Linked/victim.txt", {}, "through a symbolic link" },
    };

    for (const auto& c : cases)
    {
        auto result = c.command == remove ? helper->deleteFileAwaited (c.path)
                    : c.command == move   ? helper->moveFileAwaited (c.path, c.toPath)
                                          : helper->chmodFileAwaited (c.path);
        auto message = result.getErrorMessage();

        EXPECT_TRUE (result.failed()) << c.path << " -> " << c.toPath;
        EXPECT_TRUE (message.contains (c.reason)) << message;
        EXPECT_TRUE (message.contains ("<" + c.path + ">")) << message;
        EXPECT_TRUE (toolLog().contains (message.fromFirstOccurrenceOf (">: ", false, false))) << message;
    }

    EXPECT_TRUE (outside.existsAsFile());
    EXPECT_TRUE (source.existsAsFile());
    EXPECT_TRUE (kept.existsAsFile());

    // Property lists are read only from a bundle's Info.plist.
    writeInfoPlist (SystemRoot::map (vst3Folder + "Kept.vst3"), "1.2.3");
    auto other = SystemRoot::map (vst3Folder + "Kept.vst3/Contents/Info.plist").getSiblingFile ("Other.plist");
    SystemRoot::map (vst3Folder + "Kept.vst3/Contents/Info.plist").copyFileTo (other);

    for (juce::String path : { vst3Folder + "Kept.vst3/Contents/Other.plist", vst3Folder + "Kept.vst3/Contents/Info.plist/..",
                               juce::String ("Library/Audio/Plug-Ins/VST3/Kept.vst3/Contents/Info.plist") })
        EXPECT_EQ (getVersionFromPlist (path), "") << path;

    EXPECT_TRUE (toolLog().contains ("is not a bundle's Info.plist"));
}

TEST (HelperBridge, RefusesMalformedAndUnauthorizedRequests)
{
    ScopedHelper helper;
    ASSERT_TRUE (helper.installed);

    auto kept = makeFile (SystemRoot::map (vst3Folder + "Kept.vst3/Contents/MacOS/Kept"));
    auto externalForm = helper->authorization();
    auto authData = juce::String::toHexString (externalForm.getData(), (int) externalForm.getSize(), 0);
    juce::String keptPath = vst3Folder + "Kept.vst3";

    juce::String error;
    int fd = Launchd::connectToService (PrivToolProtocol::label, error);
    ASSERT_GE (fd, 0) << error;
    UnixSocket::LineReader replies (fd);

    struct Case { std::string line; const char* reply; };
    const Case cases[] = {
        { "{\"id\":1,\"selector\":\"deleteFile:authData:withReply:\",\"path\":\"" + keptPath.toStdString()
              + "\\u0000/x\",\"authData\":\"" + authData.toStdString() + "\"}", "malformed request" },
        { std::string ("{\"id\":2,\"selector\":\"deleteFile:authData:withReply:\",\"path\":\"") + keptPath.toStdString()
              + '\0' + "/x\",\"authData\":\"" + authData.toStdString() + "\"}", "malformed request" },
        { "not json", "malformed request" },
        { "{\"id\":4,\"selector\":\"deleteFile:authData:withReply:\",\"path\":\"" + keptPath.toStdString()
              + "\",\"authData\":\"00\"}", "not authorized" },
        { "{\"id\":5,\"selector\":\"deleteFile:authData:withReply:\",\"path\":\"" + keptPath.toStdString() + "\"}",
          "not authorized" },
        { "{\"id\":6,\"selector\":\"removeEverything:\",\"path\":\"/\"}", "unknown command" },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (UnixSocket::sendAll (fd, c.line + "\n"));
        std::string reply;
        ASSERT_TRUE (replies.readLine (reply));
        EXPECT_NE (reply.find (c.reply), std::string::npos) << reply;
    }

    ::close (fd);
    EXPECT_TRUE (kept.existsAsFile());
    EXPECT_TRUE (toolLog().contains ("malformed request"));
}
