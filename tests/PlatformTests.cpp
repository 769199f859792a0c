/*
 * Tests the platform layer inside a sandbox. The tests cover user folders under a test home,
 * mapping of absolute system paths under a test root with case-insensitive matching, finding the
 * app bundle from an executable's path, opening URLs and documents through an opener program set
 * in the environment, the exit codes of launched programs, passing URL-scheme text to a running
 * instance over a Unix socket, and the permissions on listening sockets.
 */
#include "TestSupport.h"

#include "platform/AppBundle.h"
#include "platform/Opener.h"
#include "platform/ProcessLauncher.h"
#include "platform/SystemRoot.h"
#include "platform/UnixSocket.h"
#include "platform/UrlSchemeForwarder.h"
#include "platform/UserFolders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

TEST (Platform, UserFoldersLieInTheSandboxHome)
{
    EXPECT_EQ (UserFolders::library().getFullPathName(), TestSupport::home().getFullPathName() + "/Library");
    EXPECT_EQ (UserFolders::makerFolder().getFullPathName(),
               TestSupport::home().getFullPathName() + "/Library/Application Support/Marnholt");

    auto documents = UserFolders::documents();
    EXPECT_TRUE (documents.isDirectory());
    EXPECT_TRUE (documents.isAChildOf (TestSupport::home()));
}

TEST (Platform, SystemPathsMapUnderTheRootIgnoringCase)
{
    // Each path part that exists under the root is matched ignoring case and takes its spelling on
    // disk. After the first missing part, the rest keeps the caller's spelling, so
    // "/Library/audio/Nowhere/x" becomes root + "/Library/Audio/Nowhere/x". "/home/user/file"
    // comes back exactly as given.
    auto root = TestSupport::systemRoot();
    auto bundle = root.getChildFile ("Library/Audio/Plug-Ins/VST3/Dr0vel.vst3");
    ASSERT_TRUE (bundle.createDirectory());

    struct Case { const char* path; juce::String expected; };
    const Case cases[] = {
        { "/Library/Audio/Plug-Ins/VST3/Dr0vel.vst3", bundle.getFullPathName() },
        { "/Library/Audio/Plug-Ins/VST3/dr0vel.vst3", bundle.getFullPathName() },
        { "/library/audio/plug-ins/vst3/DR0VEL.VST3", bundle.getFullPathName() },
        { "/Library/Audio/Plug-Ins/VST3/Missing.vst3", root.getFullPathName() + "/Library/Audio/Plug-Ins/VST3/Missing.vst3" },
        { "/Library/audio/Nowhere/x", root.getFullPathName() + "/Library/Audio/Nowhere/x" },
        { "/home/user/file", "/home/user/file" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (SystemRoot::map (c.path).getFullPathName(), c.expected) << c.path;

    EXPECT_TRUE (SystemRoot::exists ("/Library/Audio/Plug-Ins/VST3/dr0vel.vst3"));
    EXPECT_FALSE (SystemRoot::exists ("/Library/Audio/Plug-Ins/VST3/other.vst3"));
    // An empty path does not exist.
    EXPECT_FALSE (SystemRoot::exists (""));
    // unmap turns the file back into its absolute system path, spelled as it is on disk.
    EXPECT_EQ (SystemRoot::unmap (bundle), "/Library/Audio/Plug-Ins/VST3/Dr0vel.vst3");
}

TEST (Platform, BundleIsFoundAroundTheExecutable)
{
    // bundleOf climbs from Contents/MacOS/<program> up to the enclosing .app folder. A path
    // outside any bundle comes back as itself.
    EXPECT_EQ (AppBundle::bundleOf (juce::File ("/x/Marnholt Helper.app/Contents/MacOS/Marnholt Helper")).getFullPathName(),
               "/x/Marnholt Helper.app");
    EXPECT_EQ (AppBundle::bundleOf (juce::File ("/x/bin/tool")).getFullPathName(), "/x/bin/tool");
}

TEST (Platform, OpenerPassesTextWithoutAShell)
{
    auto record = TestSupport::sandbox().getChildFile ("opened.txt");
    auto opener = TestSupport::makeRecordingOpener (record);
    ::setenv ("MARNHOLT_OPEN_COMMAND", opener.getFullPathName().toRawUTF8(), 1);

    auto marker = TestSupport::sandbox().getChildFile ("injected");
    // The opener is a recording program. The URL, with its quotes and shell command, has to reach
    // it whole as text, and the marker file must never be created.
    EXPECT_TRUE (Opener::openUrl ("http://127.0.0.1/products/x\"; touch " + marker.getFullPathName() + "; \""));
    EXPECT_TRUE (TestSupport::runLoopUntil ([&] { return record.existsAsFile(); }));
    EXPECT_TRUE (record.loadFileAsString().startsWith ("http://127.0.0.1/products/x\"; touch "));
    EXPECT_FALSE (marker.exists());

    // Asking to open a document that does not exist returns false.
    EXPECT_FALSE (Opener::openDocument (TestSupport::sandbox().getChildFile ("missing.pdf")));

    ::setenv ("MARNHOLT_OPEN_COMMAND", TestSupport::sandbox().getChildFile ("no-opener").getFullPathName().toRawUTF8(), 1);
    EXPECT_FALSE (Opener::openUrl ("http://127.0.0.1/")) << "an opener that cannot start is reported";
}

TEST (Platform, LaunchedProgramsReportTheirExitCode)
{
    struct Case { juce::StringArray arguments; int exitCode; };
    // run returns the program's exit status. It returns -1 for a program killed by a signal, a
    // program that is missing, or an empty argument list. A bare name such as "sh" is found
    // through PATH.
    const Case cases[] {
        { { "sh", "-c", "exit 0" }, 0 },              // found through PATH
        { { "/bin/sh", "-c", "exit 3" }, 3 },
        { { "/bin/sh", "-c", "kill -9 $$" }, -1 },    // did not end normally
        { { "/nonexistent/program" }, -1 },
        { {}, -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ProcessLauncher::run (c.arguments), c.exitCode) << c.arguments.joinIntoString (" ");
}

TEST (Platform, UrlSchemeTextReachesTheListener)
{
    // With no listener yet, sending fails.
    EXPECT_FALSE (UrlSchemeForwarder::sendToRunningInstance ("zazirazeri://email=a@b.c&code=1"));

    juce::StringArray received;
    UrlSchemeForwarder listener ([&] (const juce::String& text) { received.add (text); });
    ASSERT_TRUE (listener.startListening());

    UrlSchemeForwarder second ([] (const juce::String&) {});
    // A second listener on the same socket is refused.
    EXPECT_FALSE (second.startListening()) << "only one instance takes hand-overs";

    EXPECT_TRUE (UrlSchemeForwarder::sendToRunningInstance ("zazirazeri://email=a@b.c&code=1"));
    EXPECT_TRUE (TestSupport::runLoopUntil ([&] { return received.size() == 1; }));
    EXPECT_EQ (received[0], "zazirazeri://email=a@b.c&code=1");

    struct Case { const char* commandLine; bool scheme; };
    // Scheme detection ignores case and one pair of surrounding double quotes. Options, empty text
    // and file paths are not scheme URLs.
    for (auto c : { Case { "zazirazeri://email=x", true }, Case { "ZAZIRAZERI://x", true },
                    Case { "\"zazirazeri://email=a b\"", true }, Case { "--demoUID:p1", false },
                    Case { "", false }, Case { "/tmp/file.zip", false } })
        EXPECT_EQ (UrlSchemeForwarder::isSchemeUrl (c.commandLine), c.scheme) << c.commandLine;
}

TEST (Platform, UrlSchemeListenerReplacesAStaleSocket)
{
    // An instance that ended without cleaning up leaves its socket file behind.
    auto file = UrlSchemeForwarder::socketFile();
    file.getParentDirectory().createDirectory();
    ::close (UnixSocket::listenAt (file));
    ASSERT_TRUE (file.exists());

    UrlSchemeForwarder listener ([] (const juce::String&) {});
    EXPECT_TRUE (listener.startListening());
}

// Only the owner may connect to our sockets, also where a long path is reached through the
// folder's descriptor.
TEST (Platform, ListeningSocketsAreTheOwnersAlone)
{
    // The second name is 144 characters long, so the full socket path is longer than a Unix socket
    // address can hold.
    for (auto folderName : { juce::String ("short"), juce::String::repeatedString ("long-folder-", 12) })
    {
        auto file = TestSupport::sandbox().getChildFile (folderName).getChildFile ("test.socket");
        ASSERT_TRUE (file.getParentDirectory().createDirectory());

        int fd = UnixSocket::listenAt (file);
        ASSERT_GE (fd, 0) << file.getFullPathName();

        struct stat info {};
        ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &info), 0);
        // Only the owner's read and write bits may be set.
        EXPECT_EQ (info.st_mode & 0777, 0600u) << file.getFullPathName();

        ::close (fd);
        // Removing the file lets later passes and tests start without it.
        UnixSocket::removeSocketFile (file);
    }
}
