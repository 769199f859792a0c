#include "platform/XpcListener.h"

#include "platform/ServiceManagement.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// An instance whose job was just replaced may still hold the service for a moment.
constexpr int lockWaitMs = 5000;
constexpr int pollMs = 100;
}

struct XpcListener::Connection
{
    Connection (int socketFd, UnixSocket::Peer p) : fd (socketFd), peer (p) {}
    ~Connection() { ::close (fd); }

    const int fd;
    const UnixSocket::Peer peer;
};

XpcListener::XpcListener (juce::String name, Handler h, Logger l)
    : serviceName (std::move (name)), handler (std::move (h)), log (std::move (l)),
      socketFile (Launchd::serviceSocket (serviceName))
{
}

XpcListener::~XpcListener()
{
    endConnections();

    if (listenFd >= 0)
    {
        ::close (listenFd);

        if (socketIsStillOurs())
            UnixSocket::removeSocketFile (socketFile);
    }

    if (lockFd >= 0)
        ::close (lockFd);
}

bool XpcListener::start()
{
    socketFile.getParentDirectory().createDirectory();
    auto lockPath = socketFile.getFullPathName() + ".lock";
    lockFd = ::open (lockPath.toRawUTF8(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);

    if (lockFd < 0)
        return false;

    auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) lockWaitMs;

    while (::flock (lockFd, LOCK_EX | LOCK_NB) != 0)
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        juce::Thread::sleep (10);
    }

    if (int probe = UnixSocket::connectTo (socketFile); probe >= 0)
    {
        ::close (probe);
        return false;
    }

    UnixSocket::removeSocketFile (socketFile);
    listenFd = UnixSocket::listenAt (socketFile);

    struct stat info {};

    if (listenFd < 0 || ::stat (socketFile.getFullPathName().toRawUTF8(), &info) != 0)
        return false;

    socketInode = info.st_ino;
    return true;
}

bool XpcListener::socketIsStillOurs() const
{
    struct stat info {};
    return ::stat (socketFile.getFullPathName().toRawUTF8(), &info) == 0 && info.st_ino == socketInode;
}

void XpcListener::run (int idleMs)
{
    lastActivity = juce::Time::getMillisecondCounter();

    while (socketIsStillOurs())
    {
        if (openConnections == 0 && juce::Time::getMillisecondCounter() - lastActivity > (juce::uint32) idleMs)
            break;

        if (! UnixSocket::waitReadable (listenFd, pollMs))
            continue;

        int fd = ::accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC);

        if (fd < 0)
            continue;

        UnixSocket::Peer peer;

        if (! UnixSocket::peerOf (fd, peer) || (peer.uid != ::getuid() && peer.uid != 0))
        {
            log ("refused a connection from uid " + juce::String ((int) peer.uid) + ", pid " + juce::String ((int) peer.pid));
            ::close (fd);
            continue;
        }

        auto connection = std::make_shared<Connection> (fd, peer);
        ++openConnections;

        std::lock_guard<std::mutex> guard (connectionsLock);
        connections.push_back (connection);
        threads.emplace_back ([this, connection] { serve (connection); });
    }
}

void XpcListener::serve (std::shared_ptr<Connection> connection)
{
    UnixSocket::LineReader lines (connection->fd);
    std::string line;

    while (lines.readLine (line))
    {
        lastActivity = juce::Time::getMillisecondCounter();

        // JSON text never holds a raw NUL; a request that does is not taken apart at all.
        auto request = line.find ('\0') == std::string::npos
                           ? juce::JSON::parse (juce::String::fromUTF8 (line.data(), (int) line.size()))
                           : juce::var();

        juce::var answer;

        if (! request.isObject())
        {
            auto* error = new juce::DynamicObject();
            error->setProperty ("error", "malformed request");
            answer = juce::var (error);
            log ("refused a malformed request from pid " + juce::String ((int) connection->peer.pid));
        }
        else
        {
            answer = handler (request, connection->peer);
        }

        if (auto* object = answer.getDynamicObject())
        {
            object->setProperty ("id", request["id"]);
            UnixSocket::sendAll (connection->fd, juce::JSON::toString (answer, true).toStdString() + "\n");
        }
    }

    --openConnections;
    lastActivity = juce::Time::getMillisecondCounter();
}

void XpcListener::endConnections()
{
    std::vector<std::thread> running;

    {
        std::lock_guard<std::mutex> guard (connectionsLock);

        for (auto& connection : connections)
            ::shutdown (connection->fd, SHUT_RDWR);

        running.swap (threads);
    }

    for (auto& thread : running)
        thread.join();

    std::lock_guard<std::mutex> guard (connectionsLock);
    connections.clear();
}
