#include "platform/ServiceManagement.h"

#include "platform/AppBundle.h"
#include "platform/ProcessLauncher.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "platform/UnixSocket.h"

#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
bool blessingIsRefused()
{
    auto value = juce::SystemStats::getEnvironmentVariable ("MARNHOLT_BLESS_REFUSE", {});
    return value.isNotEmpty() && value != "0";
}

// Puts a copy of source at destination with mode 0755. The copy is renamed into place, so a
// tool that still runs from the old file is not written over.
bool installExecutable (const juce::File& source, const juce::File& destination)
{
    if (! destination.getParentDirectory().createDirectory())
        return false;

    auto temporary = destination.getSiblingFile ("." + destination.getFileName() + ".new");

    if (! source.copyFileTo (temporary))
        return false;

    if (::chmod (temporary.getFullPathName().toRawUTF8(), 0755) != 0
        || ::rename (temporary.getFullPathName().toRawUTF8(), destination.getFullPathName().toRawUTF8()) != 0)
    {
        temporary.deleteFile();
        return false;
    }

    return true;
}

// Starts the program with nothing on its standard streams; the program puts itself in the
// background, so the process we start ends at once and is reaped here.
bool startProgram (const juce::File& program)
{
    return ProcessLauncher::run ({ program.getFullPathName() }) >= 0;
}
}

bool SMJobBless (SMDomain, const juce::String& label, AuthorizationRef authorization, juce::String* error)
{
    auto fail = [error] (const juce::String& reason)
    {
        if (error != nullptr)
            *error = reason;

        return false;
    };

    if (authorization == nullptr)
        return fail ("no authorization to install " + label);

    if (blessingIsRefused())
        return fail ("the user declined to install " + label);

    auto source = AppBundle::bundle().getChildFile ("Contents/Library/LaunchServices/" + label);

    if (! source.existsAsFile())
        return fail ("the application bundle holds no tool " + source.getFullPathName());

    Launchd::unload (label);

    auto toolText = Launchd::installedToolPath (label);

    if (! installExecutable (source, SystemRoot::map (toolText)))
        return fail ("could not install " + toolText);

    juce::StringPairArray job;
    job.set ("Label", label);
    job.set ("Program", toolText);

    if (! PropertyList::writeStrings (Launchd::jobFile (label), job))
        return fail ("could not register the job " + label);

    return true;
}

namespace Launchd
{
juce::File jobFile (const juce::String& label)
{
    return SystemRoot::map ("/Library/LaunchDaemons/" + label + ".plist");
}

juce::File serviceSocket (const juce::String& label)
{
    return SystemRoot::root().getChildFile ("var/run/" + label + ".socket");
}

juce::String installedToolPath (const juce::String& label)
{
    return "/Library/PrivilegedHelperTools/" + label;
}

int connectToService (const juce::String& label, juce::String& error, int timeoutMs)
{
    // One start at a time within this process; the tool itself makes sure that only one of
    // it serves a socket.
    static std::mutex startLock;
    std::lock_guard<std::mutex> guard (startLock);

    auto socket = serviceSocket (label);

    if (int fd = UnixSocket::connectTo (socket); fd >= 0)
        return fd;

    auto programText = PropertyList::readString (jobFile (label), "Program");

    if (programText.isEmpty())
    {
        error = "no job " + label + " is registered";
        return -1;
    }

    auto program = SystemRoot::map (programText);

    if (! program.existsAsFile() || ! startProgram (program))
    {
        error = "could not start " + programText;
        return -1;
    }

    auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (juce::Time::getMillisecondCounter() < deadline)
    {
        if (int fd = UnixSocket::connectTo (socket); fd >= 0)
            return fd;

        juce::Thread::sleep (10);
    }

    error = "the service " + label + " did not answer within " + juce::String (timeoutMs) + " ms";
    return -1;
}

void unload (const juce::String& label)
{
    UnixSocket::removeSocketFile (serviceSocket (label));
}
}
