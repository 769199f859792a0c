/*
 * Serves one job's service: start takes an exclusive flock on "<socket>.lock", waiting up to five
 * seconds for an earlier instance, then listens on the service socket and records its inode. run
 * accepts connections from the same user or root and gives each its own thread, which reads JSON
 * lines, passes objects to the handler and writes object answers back carrying the request's "id".
 * run returns once the socket file is removed or replaced, or after idleMs with no connection
 * open; the destructor shuts down and joins the connection threads that remain.
 */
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
    // Set as serve's last step, after the counters, so dropFinishedConnections can join the thread
    // without waiting.
    std::atomic<bool> finished { false };   // its thread has served it to the end
};

// A connection and the thread that serves it.
struct XpcListener::Served
{
    std::shared_ptr<Connection> connection;
    std::thread thread;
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

        // A newer instance may have replaced the file at this path; removing it by path alone
        // would delete that instance's socket.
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

    // Non-blocking attempts with 10 ms sleeps, so the wait can end at the deadline; on failure
    // lockFd stays open until the destructor.
    while (::flock (lockFd, LOCK_EX | LOCK_NB) != 0)
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        juce::Thread::sleep (10);
    }

    listenFd = UnixSocket::listenUnlessServed (socketFile);

    struct stat info {};

    if (listenFd < 0 || ::stat (socketFile.getFullPathName().toRawUTF8(), &info) != 0)
        return false;

    // Kept so socketIsStillOurs notices when the file is unlinked or replaced by another listener.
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

    // The test repeats at least every pollMs (100 ms), as waitReadable returns by then.
    while (socketIsStillOurs())
    {
        dropFinishedConnections();

        // Example: with idleMs 30000 and the last activity at counter 10000, the loop ends on the
        // first pass after 40000 if no connection is open.
        if (openConnections == 0 && juce::Time::getMillisecondCounter() - lastActivity > (juce::uint32) idleMs)
            break;

        if (! UnixSocket::waitReadable (listenFd, pollMs))
            continue;

        int fd = ::accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC);

        if (fd < 0)
            continue;

        UnixSocket::Peer peer;

        if (! UnixSocket::peerOf (fd, peer) || ! UnixSocket::isSameUserOrRoot (peer))
        {
            // peer is zero-initialised, so when the credentials cannot be read the line shows uid
            // 0 and pid 0.
            log ("refused a connection from uid " + juce::String ((int) peer.uid) + ", pid " + juce::String ((int) peer.pid));
            ::close (fd);
            continue;
        }

        auto connection = std::make_shared<Connection> (fd, peer);
        // Counted before the thread starts, so the idle test of the next pass sees it even if
        // serve has not begun.
        ++openConnections;

        std::lock_guard<std::mutex> guard (connectionsLock);
        connections.push_back ({ connection, std::thread ([this, connection] { serve (connection); }) });
    }
}

void XpcListener::dropFinishedConnections()
{
    std::vector<Served> finished;

    {
        std::lock_guard<std::mutex> guard (connectionsLock);
        std::vector<Served> open;

        // Every element is moved into exactly one of the two lists.
        for (auto& served : connections)
            (served.connection->finished ? finished : open).push_back (std::move (served));

        connections.swap (open);
    }

    // Their threads have nothing left to do: joining them does not wait.
    for (auto& served : finished)
        served.thread.join();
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

        // Arrays, numbers and text that fails to parse get this error; its "id" is then taken from
        // a non-object and is void.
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

        // An answer that is not an object sends nothing back, so the client's request gets no
        // reply line.
        if (auto* object = answer.getDynamicObject())
        {
            // Overwrites any "id" the handler put in, so the client can match the reply.
            object->setProperty ("id", request["id"]);
            UnixSocket::sendAll (connection->fd, juce::JSON::toString (answer, true).toStdString() + "\n");
        }
    }

    --openConnections;
    // The idle time of run counts from the end of the last connection.
    lastActivity = juce::Time::getMillisecondCounter();
    connection->finished = true;
}

void XpcListener::endConnections()
{
    std::vector<Served> running;

    {
        std::lock_guard<std::mutex> guard (connectionsLock);

        // shutdown makes each thread's blocked recv return, so readLine ends; the descriptor
        // itself closes when the last owner of its Connection goes.
        for (auto& served : connections)
            ::shutdown (served.connection->fd, SHUT_RDWR);

        running.swap (connections);
    }

    // Joined outside the lock.
    for (auto& served : running)
        served.thread.join();
}
