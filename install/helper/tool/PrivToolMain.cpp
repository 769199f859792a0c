// The privileged helper tool. launchd (here: the client's stand-in, platform/ServiceManagement)
// starts it on demand; it serves the application's requests on its service socket and ends
// when the job is unloaded (its socket goes) or after a while with nobody connected.

#include "PrivTool.h"

#include "install/helper/PrivToolProtocol.h"
#include "platform/XpcListener.h"

#include <unistd.h>

namespace
{
constexpr int idleMs = 30000;

// Leaves the process that started us at once, as a daemon does, keeping none of the
// descriptors it handed down.
bool moveToBackground()
{
    ::close_range (3, ~0U, 0);

    auto pid = ::fork();

    if (pid < 0)
        return false;

    if (pid > 0)
        ::_exit (0);

    ::setsid();
    return true;
}
}

int main()
{
    if (! moveToBackground())
        return 1;

    PrivTool tool;
    XpcListener listener (PrivToolProtocol::label,
                          [&tool] (const juce::var& request, const UnixSocket::Peer& peer) { return tool.handle (request, peer); },
                          [] (const juce::String& line) { PrivTool::log (line); });

    if (! listener.start())
        return 0;   // another instance serves the job

    listener.run (idleMs);
    return 0;
}
