// Start-up benchmark: the time from starting a process to its first page on screen, for the
// application against a bare JUCE window of the same size (startup_window, built here). The
// application starts as a user who logged in before would see it: a stored token that the
// stand-in cloud accepts, so it checks the helper tool, checks the token with the cloud and
// shows the products page.
//
//   startup_bench [rounds]      (default 7; needs an X display, e.g. scripts/with-xvfb.sh)
//
// "On screen" means the window of the process (found by its _NET_WM_PID) is mapped and the
// pixel at its centre differs from what the screen showed there before the start, i.e. the
// first frame has been painted. One warm-up run of each program comes first (it installs the
// helper tool into the sandbox); then the two programs take turns and the medians are compared.
// Everything runs in a temporary sandbox (home and system root) against a devserver on
// loopback.
//
// Where the application's time goes beyond the bare window's, measured on a quiet machine
// (application ~55 ms, bare window ~40 ms):
//   - the embedded Inter faces, ~5 ms: most of it is JUCE's list of system fonts, a walk over
//     every font folder that comes with the first typeface made, an embedded one too;
//   - the login page, ~7 ms, built at the start also when the products page comes first: its
//     text in the default face loads that face's glyphs, and JUCE reads every kerning pair of
//     a glyph as it loads it;
//   - the token check, ~1.5 ms, one blocking libcurl exchange with the cloud; the helper-tool
//     check, under 1 ms once the tool runs;
//   - showing the window and painting the products page, a few ms more than the bare page.

#include "BenchSupport.h"
#include "DevServerProcess.h"
#include "Sandbox.h"
#include "TestSupport.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
using BenchSupport::median;
using BenchSupport::now;

pid_t start (const juce::File& executable)
{
    auto pid = ::fork();

    if (pid == 0)
    {
        auto path = executable.getFullPathName();
        auto quiet = ::open ("/dev/null", O_WRONLY);
        ::dup2 (quiet, STDOUT_FILENO);
        ::dup2 (quiet, STDERR_FILENO);
        ::execl (path.toRawUTF8(), path.toRawUTF8(), (char*) nullptr);
        ::_exit (127);
    }

    return pid;
}

void end (pid_t pid)
{
    ::kill (pid, SIGTERM);

    for (int i = 0; i < 200; ++i)
    {
        if (::waitpid (pid, nullptr, WNOHANG) == pid)
            return;

        juce::Thread::sleep (10);
    }

    ::kill (pid, SIGKILL);
    ::waitpid (pid, nullptr, 0);
}

// A window can go between listing it and reading it; such errors are expected here.
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}

class ScreenProbe
{
public:
    ScreenProbe() : display (XOpenDisplay (nullptr)) { XSetErrorHandler (ignoreXError); }
    ~ScreenProbe() { if (display != nullptr) XCloseDisplay (display); }

    bool isOpen() const { return display != nullptr; }

    unsigned long pixelAt (int x, int y) const
    {
        auto* image = XGetImage (display, DefaultRootWindow (display), x, y, 1, 1, AllPlanes, ZPixmap);

        if (image == nullptr)
            return 0;

        auto pixel = XGetPixel (image, 0, 0);
        XDestroyImage (image);
        return pixel;
    }

    juce::Point<int> centre() const
    {
        return { DisplayWidth (display, DefaultScreen (display)) / 2, DisplayHeight (display, DefaultScreen (display)) / 2 };
    }

    // The centre on screen of the mapped top-level window that the process owns, if any.
    std::optional<juce::Point<int>> windowCentreOf (pid_t pid) const
    {
        Window rootReturn, parent, *children = nullptr;
        unsigned int count = 0;
        std::optional<juce::Point<int>> result;

        if (XQueryTree (display, DefaultRootWindow (display), &rootReturn, &parent, &children, &count) == 0)
            return result;

        for (unsigned int i = 0; i < count && ! result; ++i)
        {
            XWindowAttributes attributes;

            if (pidOf (children[i]) == pid
                && XGetWindowAttributes (display, children[i], &attributes) != 0
                && attributes.map_state == IsViewable)
                result = juce::Point<int> (attributes.x + attributes.width / 2, attributes.y + attributes.height / 2);
        }

        if (children != nullptr)
            XFree (children);

        return result;
    }

private:
    long pidOf (Window window) const
    {
        Atom type;
        int format;
        unsigned long items, remaining;
        unsigned char* data = nullptr;
        long pid = -1;

        if (XGetWindowProperty (display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &remaining, &data) == Success
            && data != nullptr && items == 1)
            pid = *reinterpret_cast<long*> (data);

        if (data != nullptr)
            XFree (data);

        return pid;
    }

    Display* display;
    Atom pidAtom = display != nullptr ? XInternAtom (display, "_NET_WM_PID", False) : None;
};

// Milliseconds from the start of the program to its first painted frame; negative when none
// came within 30 seconds.
double timeToFirstFrame (const ScreenProbe& screen, const juce::File& executable)
{
    auto before = screen.pixelAt (screen.centre().x, screen.centre().y);
    auto started = now();
    auto pid = start (executable);
    double result = -1;

    while (now() - started < 30000)
    {
        if (auto centre = screen.windowCentreOf (pid); centre && screen.pixelAt (centre->x, centre->y) != before)
        {
            result = now() - started;
            break;
        }

        juce::Thread::sleep (1);
    }

    end (pid);
    juce::Thread::sleep (200);   // the screen settles before the next start
    return result;
}

// A user who logged in before: the settings hold a token the server accepts, and the address
// of the stand-in cloud.
void storeLogin (const DevServerProcess& server)
{
    TestSupport::writeSettings ({ { "email", "demo@example.com" },
                                  { "token", server.tokenFor ("demo@example.com") },
                                  { "acceptedTerms", "yes" },
                                  { "useTestUrl", true },
                                  { "testUrl", server.baseUrl() } });
}
}

int main (int argc, char** argv)
{
    const Sandbox sandbox ("marnholt-startup-bench");
    juce::ScopedJuceInitialiser_GUI juce;
    const int rounds = argc > 1 ? std::max (1, std::atoi (argv[1])) : 7;

    ScreenProbe screen;

    if (! screen.isOpen())
    {
        std::printf ("startup_bench needs an X display (run it through scripts/with-xvfb.sh)\n");
        return 1;
    }

    DevServerProcess server;

    if (! server.isRunning())
    {
        std::printf ("devserver did not start\n");
        return 1;
    }

    storeLogin (server);

    const auto app = TestSupport::appExecutable();
    const auto bare = juce::File (MARNHOLT_BUILD_DIR).getChildFile ("bench/startup_window");

    std::printf ("warm-up: application %.0f ms (helper tool installed), bare window %.0f ms\n",
                 timeToFirstFrame (screen, app), timeToFirstFrame (screen, bare));

    std::vector<double> appTimes, bareTimes;

    for (int i = 0; i < rounds; ++i)
    {
        appTimes.push_back (timeToFirstFrame (screen, app));
        bareTimes.push_back (timeToFirstFrame (screen, bare));
    }

    auto failed = [] (const std::vector<double>& times) { return std::any_of (times.begin(), times.end(), [] (double t) { return t < 0; }); };

    if (failed (appTimes) || failed (bareTimes))
    {
        std::printf ("a program showed no window within 30 s\n");
        return 1;
    }

    // Every start of the application checked the stored token and so showed the products page.
    auto log = server.requestLog();
    auto acceptedTokenChecks = std::count (log.begin(), log.end(), juce::String ("GET /api/zel/resources/macos 200"));

    if (acceptedTokenChecks < rounds + 1)
    {
        std::printf ("only %d of %d starts of the application showed the products page\n", (int) acceptedTokenChecks, rounds + 1);
        return 1;
    }

    const auto appMedian = median (appTimes), bareMedian = median (bareTimes);
    std::printf ("first frame, median of %d: application %.1f ms, bare window %.1f ms, ratio %.2f\n",
                 rounds, appMedian, bareMedian, appMedian / bareMedian);

    // The helper tool the application started from the sandbox ends when the sandbox goes.
    return 0;
}
