// Measures the product download's transfer (Installer::transferArchive: juce::URL over libcurl,
// resume-ready, 1 MiB reads) against curl fetching the same file from the same server, in one
// run: one large archive alone, then four at once. Reports rates and their ratios.
//
//   download_bench [megabytes]   (default 300)

#include "DevServerProcess.h"

#include "cloud/MarnetRequest.h"
#include "app/Config.h"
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

juce::String archiveUrl (DevServerProcess& server, const juce::String& name)
{
    auto request = juce::URL (server.apiBase() + "/zel/getPluginResourceURL").withPOSTData ("{\"name\": \"" + name + "\"}");
    return MarnetRequest::performSynchronous (request, MarnetRequest::Method::post, MarnetRequest::ContentType::json,
                                              10000, server.tokenFor ("demo@example.com")).json["url"].toString();
}
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    int megabytes = argc > 1 ? std::atoi (argv[1]) : 300;

    if (argc > 2)
        Installer::settings().readBufferBytes = std::atoi (argv[2]) * 1024;

    DevServerProcess server ({ "--payload-kib", juce::String (megabytes * 1024) });

    if (! server.isRunning())
    {
        std::fprintf (stderr, "devserver did not start\n");
        return 1;
    }

    // Four transfers of one archive (the server serves it from memory; building four such
    // archives would hold gigabytes).
    auto url = archiveUrl (server, "bigorgan2");
    juce::StringArray urls { url, url, url, url };

    auto folder = argc > 3 ? juce::File (argv[3]) : juce::File::createTempFile ("download-bench");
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
    return 0;
}
