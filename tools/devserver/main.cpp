// devserver: the local stand-in of the maker's cloud API, web pages and file host.
//
//   devserver [--port N] [--products N] [--payload-kib N] [--fault FAULT]... [--app-bundle PATH]
//             [--exit-with-parent]
//
// --port 0 takes a free port; the first line printed names the address in use. Then one line
// per request: method, path, status.

#include "AppArchive.h"
#include "CloudServer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unistd.h>

namespace
{
void printUsage()
{
    std::printf ("usage: devserver [--port N] [--products N] [--fault kind=...&path=...&value=...] [--app-bundle PATH]\n"
                 "  --port N      listen on 127.0.0.1:N (default 8470; 0 takes a free port)\n"
                 "  --products N  serve a generated catalogue of N products instead of the demo one\n"
                 "  --payload-kib N  add N KiB of incompressible bulk to every plug-in archive\n"
                 "  --fault FAULT switch a fault on from the start (see /__control/fault)\n"
                 "  --app-bundle PATH  the application bundle that \"app.zip\" is made from\n"
                 "                (default: \"Marnholt Helper.app\" beside the server)\n"
                 "  --exit-with-parent  end when the process that started the server ends\n");
}

// A test that dies must not leave its server behind.
void exitWithParent()
{
    std::thread ([parent = ::getppid()]
    {
        while (::getppid() == parent)
            std::this_thread::sleep_for (std::chrono::milliseconds (200));

        std::_Exit (0);
    }).detach();
}
}

int main (int argc, char** argv)
{
    int port = 8470;
    int generatedProducts = 0;
    size_t payloadKib = 0;
    std::vector<Fault> faults;

    for (int i = 1; i < argc; ++i)
    {
        auto hasValue = i + 1 < argc;

        if (std::strcmp (argv[i], "--port") == 0 && hasValue)
            port = std::atoi (argv[++i]);
        else if (std::strcmp (argv[i], "--products") == 0 && hasValue)
            generatedProducts = std::atoi (argv[++i]);
        else if (std::strcmp (argv[i], "--payload-kib") == 0 && hasValue)
            payloadKib = (size_t) std::atoll (argv[++i]);
        else if (std::strcmp (argv[i], "--app-bundle") == 0 && hasValue)
            AppArchive::setBundle (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[++i])));
        else if (std::strcmp (argv[i], "--exit-with-parent") == 0)
            exitWithParent();
        else if (std::strcmp (argv[i], "--fault") == 0 && hasValue)
        {
            auto fault = Faults::parse (Faults::parseQuery (argv[++i]));

            if (! fault)
            {
                std::fprintf (stderr, "devserver: unknown fault '%s'\n", argv[i]);
                return 2;
            }

            faults.push_back (*fault);
        }
        else
        {
            printUsage();
            return std::strcmp (argv[i], "--help") == 0 ? 0 : 2;
        }
    }

    CloudServer server (generatedProducts > 0 ? DemoCatalogue::generated (generatedProducts) : DemoCatalogue::demo());

    server.setArchivePayload (payloadKib * 1024);

    for (auto& fault : faults)
        server.addFault (fault);

    // With a payload, an archive is built when it is first needed, not at start: the first
    // product list builds every one it lists (for their "filesize"), a download the one it
    // fetches. A run that only downloads never holds the others.
    if (payloadKib == 0)
        server.prepareArchives();

    if (! server.bind (port))
    {
        std::fprintf (stderr, "devserver: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }

    std::printf ("devserver listening on http://127.0.0.1:%d\n", server.port());

    for (const auto& account : CloudServer::demoAccounts())
        std::printf ("demo account: %s password %s%s\n", account.email.c_str(), account.password.c_str(),
                     account.staff ? " (staff)" : "");

    std::fflush (stdout);
    server.run();
    return 0;
}
