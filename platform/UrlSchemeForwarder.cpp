#include "platform/UrlSchemeForwarder.h"

#include "platform/UserFolders.h"

#include <juce_events/juce_events.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
constexpr size_t maxTextBytes = 64 * 1024;

// A Unix socket address holds at most about 100 bytes of path. A longer path (a deep home
// folder) is reached through the folder's descriptor in /proc, which keeps the address short.
struct SocketAddress
{
    explicit SocketAddress (const juce::File& file)
    {
        auto path = file.getFullPathName();

        if (path.getNumBytesAsUTF8() >= sizeof (address.sun_path))
        {
            folderFd = ::open (file.getParentDirectory().getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            path = "/proc/self/fd/" + juce::String (folderFd) + "/" + file.getFileName();
        }

        address.sun_family = AF_UNIX;
        path.copyToUTF8 (address.sun_path, sizeof (address.sun_path) - 1);
    }

    ~SocketAddress()
    {
        if (folderFd >= 0)
            ::close (folderFd);
    }

    const sockaddr* get() const { return reinterpret_cast<const sockaddr*> (&address); }
    socklen_t size() const      { return sizeof (address); }

    sockaddr_un address {};
    int folderFd = -1;
};

int connectToSocket (const juce::File& file)
{
    int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

    if (fd < 0)
        return -1;

    SocketAddress address (file);

    if (::connect (fd, address.get(), address.size()) != 0)
    {
        ::close (fd);
        return -1;
    }

    return fd;
}

bool waitReadable (int fd, int timeoutMs)
{
    pollfd p { fd, POLLIN, 0 };
    return ::poll (&p, 1, timeoutMs) > 0;
}

bool peerIsSameUserOrRoot (int fd)
{
    ucred credentials {};
    socklen_t length = sizeof (credentials);

    if (::getsockopt (fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;

    return credentials.uid == ::getuid() || credentials.uid == 0;
}
}

UrlSchemeForwarder::UrlSchemeForwarder (Handler h)
    : juce::Thread ("UrlSchemeForwarder"), handler (std::move (h))
{
}

UrlSchemeForwarder::~UrlSchemeForwarder()
{
    stopThread (2000);

    if (listenFd >= 0)
    {
        ::close (listenFd);
        socketFile().deleteFile();
    }
}

juce::File UrlSchemeForwarder::socketFile()
{
    return UserFolders::makerFolder().getChildFile ("Marnholt Helper/url-scheme.socket");
}

bool UrlSchemeForwarder::isSchemeUrl (const juce::String& commandLine)
{
    return commandLine.trim().unquoted().trimStart().startsWithIgnoreCase ("zazirazeri:");
}

bool UrlSchemeForwarder::sendToRunningInstance (const juce::String& text)
{
    int fd = connectToSocket (socketFile());

    if (fd < 0)
        return false;

    auto bytes = text.toStdString();
    bool sent = ::send (fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == (ssize_t) bytes.size();
    ::shutdown (fd, SHUT_WR);

    char answer[2] {};
    bool taken = sent && waitReadable (fd, 5000) && ::recv (fd, answer, sizeof (answer), 0) == 2
                 && answer[0] == 'O' && answer[1] == 'K';
    ::close (fd);
    return taken;
}

bool UrlSchemeForwarder::startListening()
{
    auto file = socketFile();

    if (int probe = connectToSocket (file); probe >= 0)
    {
        ::close (probe);
        return false; // another instance takes the hand-overs
    }

    file.getParentDirectory().createDirectory();
    file.deleteFile(); // left behind by an instance that ended without cleaning up

    listenFd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

    if (listenFd < 0)
        return false;

    SocketAddress address (file);
    auto oldMask = ::umask (0077);
    bool bound = ::bind (listenFd, address.get(), address.size()) == 0;
    ::umask (oldMask);

    if (! bound || ::listen (listenFd, 8) != 0)
    {
        ::close (listenFd);
        listenFd = -1;
        return false;
    }

    startThread();
    return true;
}

void UrlSchemeForwarder::run()
{
    while (! threadShouldExit())
    {
        if (! waitReadable (listenFd, 200))
            continue;

        int clientFd = ::accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC);

        if (clientFd >= 0)
        {
            serveOneClient (clientFd);
            ::close (clientFd);
        }
    }
}

void UrlSchemeForwarder::serveOneClient (int clientFd)
{
    if (! peerIsSameUserOrRoot (clientFd))
        return;

    std::string bytes;
    char buffer[4096];

    while (bytes.size() < maxTextBytes && waitReadable (clientFd, 2000))
    {
        auto count = ::recv (clientFd, buffer, sizeof (buffer), 0);

        if (count <= 0)
            break;

        bytes.append (buffer, (size_t) count);
    }

    auto text = juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
    ::send (clientFd, "OK", 2, MSG_NOSIGNAL);

    if (text.isEmpty()) // a probe of another instance that only looked whether we listen
        return;

    juce::MessageManager::callAsync ([h = handler, text] { h (text); });
}
