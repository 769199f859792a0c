// Measures the product download against references run in the same process:
//  - the transfer (Installer::transferArchive) against curl fetching the same file from the same
//    server: one large archive alone, then four at once;
//  - the time from a complete archive of 2000 files to their placement through the helper
//    tool (Installer::unpackAndPlace) against unzip and local renames of the same files.
//
//   download_bench [megabytes [read-buffer-KiB [folder]]]   (default 300)

#include "DevServerProcess.h"
#include "HelperToolSupport.h"
#include "Sandbox.h"

#include "install/DownloadFolders.h"
#include "install/Installer.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include <unistd.h>

namespace
{
double seconds (juce::int64 startTicks)
{
    return juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - startTicks);
}

// Each run starts with nothing left to write back, so that no run pays for the one before.
void settleDisk (const juce::File& folder)
{
    for (auto& file : folder.findChildFiles (juce::File::findFiles, false))
        file.deleteFile();

    ::sync();
}

double timeCurl (const juce::StringArray& urls, const juce::File& folder)
{
    settleDisk (folder);
    juce::OwnedArray<juce::ChildProcess> processes;
    auto start = juce::Time::getHighResolutionTicks();

    for (int i = 0; i < urls.size(); ++i)
    {
        auto* process = processes.add (new juce::ChildProcess());
        process->start (juce::StringArray { "curl", "-s", "-o", folder.getChildFile ("curl-" + juce::String (i)).getFullPathName(), urls[i] }, 0);
    }

    for (auto* process : processes)
        process->waitForProcessToFinish (-1);

    return seconds (start);
}

double timeInstaller (const juce::StringArray& urls, const juce::File& folder)
{
    settleDisk (folder);
    std::vector<std::thread> threads;
    auto start = juce::Time::getHighResolutionTicks();

    for (int i = 0; i < urls.size(); ++i)
        threads.emplace_back ([url = urls[i], file = folder.getChildFile ("app-" + juce::String (i))]
        {
            auto installer = Installer::create();

            if (! installer->transferArchive (juce::URL (url), file, 0))
                std::fprintf (stderr, "transfer failed: %s\n", url.toRawUTF8());
        });

    for (auto& thread : threads)
        thread.join();

    return seconds (start);
}

// An archive as the installer expects it: a top folder holding data files the product lists
// below the maker's shared data folder.
std::vector<juce::String> writeManyFileArchive (const juce::File& archive, int count)
{
    juce::ZipFile::Builder builder;
    std::vector<juce::String> contents;
    juce::MemoryBlock data (1024, true);

    for (int i = 0; i < count; ++i)
    {
        auto relative = "data/file" + juce::String (i).paddedLeft ('0', 5) + ".bin";
        builder.addEntry (new juce::MemoryInputStream (data, true), 0, "many-1.0/" + relative, juce::Time::getCurrentTime());
        contents.push_back ("/Library/Application Support/Marnholt/Many/" + relative);
    }

    archive.deleteFile();
    juce::FileOutputStream out (archive);
    builder.writeToStream (out, nullptr);
    return contents;
}

// unzip and a rename of every file into its destination folder, in this process: what the
// placement costs without the helper tool.
double timeLocalPlacement (const juce::File& archive, const juce::File& folder, int count)
{
    folder.deleteRecursively();
    folder.createDirectory();
    auto destination = folder.getChildFile ("destination");
    auto start = juce::Time::getHighResolutionTicks();

    juce::ChildProcess unzip;
    unzip.start (juce::StringArray { "/usr/bin/unzip", "-o", "-qq", "-X", archive.getFullPathName(), "-d", folder.getFullPathName() });
    unzip.readAllProcessOutput();

    for (int i = 0; i < count; ++i)
    {
        auto relative = "data/file" + juce::String (i).paddedLeft ('0', 5) + ".bin";
        auto target = destination.getChildFile (relative);
        target.getParentDirectory().createDirectory();
        folder.getChildFile ("many-1.0/" + relative).moveFileTo (target);
    }

    return seconds (start);
}

double timeHelperPlacement (const juce::File& archive, const juce::File& folder, const std::vector<juce::String>& contents)
{
    folder.deleteRecursively();
    folder.createDirectory();
    juce::String message;
    auto start = juce::Time::getHighResolutionTicks();
    auto result = Installer::create()->unpackAndPlace (archive, folder, contents, {}, "Many", TypeManager::withDefaults(), "many-1.0", message);
    auto elapsed = seconds (start);

    if (result.failed())
        std::fprintf (stderr, "placement failed: %s\n", result.getErrorMessage().toRawUTF8());

    return elapsed;
}

void benchPlacement (const Sandbox& sandbox, int count)
{
    // The helper tool of the built bundle, installed into the sandbox's system root.
    HelperToolSupport::ScopedHelper helper;

    if (! helper.installed)
    {
        std::fprintf (stderr, "the helper tool could not be installed\n");
        return;
    }

    auto archive = sandbox.folder().getChildFile ("many.zip");
    auto contents = writeManyFileArchive (archive, count);
    auto downloads = DownloadFolders::folder (2);

    double local = 1e9, placed = 1e9;

    for (int round = 0; round < 3; ++round)
    {
        local = std::min (local, timeLocalPlacement (archive, sandbox.folder().getChildFile ("local"), count));
        sandbox.root().getChildFile ("Library/Application Support/Marnholt/Many").deleteRecursively();
        placed = std::min (placed, timeHelperPlacement (archive, downloads, contents));
    }

    std::printf ("archive of %d files, complete to placed: helper tool %.0f ms, local unzip and renames %.0f ms, ratio %.2f\n",
                 count, placed * 1000.0, local * 1000.0, placed / local);
}
}

int main (int argc, char** argv)
{
    // The transfers log, and the placement installs the helper tool: all of it in here.
    const Sandbox sandbox ("download-bench");
    juce::ScopedJuceInitialiser_GUI juce;
    int megabytes = argc > 1 ? std::atoi (argv[1]) : 300;

    if (argc > 2)
        Installer::settings().transfer.receiveBufferBytes = std::atoi (argv[2]) * 1024;

    DevServerProcess server ({ "--payload-kib", juce::String (megabytes * 1024) });

    if (! server.isRunning())
    {
        std::fprintf (stderr, "devserver did not start\n");
        return 1;
    }

    // Four transfers of one archive (the server serves it from memory; building four such
    // archives would hold gigabytes).
    auto url = server.archiveUrl ("bigorgan2");
    juce::StringArray urls { url, url, url, url };

    auto folder = argc > 3 ? juce::File (argv[3]) : sandbox.folder().getChildFile ("transfers");
    folder.createDirectory();

    // The server builds the archive on its first request.
    timeCurl ({ url }, folder);
    auto size = (double) folder.getChildFile ("curl-0").getSize();
    std::printf ("archive: %.1f MB\n", size / 1.0e6);

    const int rounds = 3;
    double curlOne = 1e9, appOne = 1e9, curlFour = 1e9, appFour = 1e9;

    for (int round = 0; round < rounds; ++round)
    {
        appOne = std::min (appOne, timeInstaller ({ urls[0] }, folder));
        curlOne = std::min (curlOne, timeCurl ({ urls[0] }, folder));
        appFour = std::min (appFour, timeInstaller (urls, folder));
        curlFour = std::min (curlFour, timeCurl (urls, folder));
    }

    auto rate = [size] (double s, int count) { return size * count / s / 1.0e6; };

    std::printf ("one archive:  curl %.0f MB/s, application %.0f MB/s, ratio %.2f\n",
                 rate (curlOne, 1), rate (appOne, 1), curlOne / appOne);
    std::printf ("four at once: curl %.0f MB/s, application %.0f MB/s, ratio %.2f\n",
                 rate (curlFour, 4), rate (appFour, 4), curlFour / appFour);

    folder.deleteRecursively();

    benchPlacement (sandbox, 2000);
    return 0;
}
