/*
 * Wraps the POSIX calls for local stream sockets: connecting, listening, sending whole buffers,
 * reading lines and checking the peer's credentials. listenUnlessServed probes with connectTo
 * before it replaces a socket file and calls listenAt, and Address gives both the same path
 * handling. A LineReader keeps whatever follows a line's "\n" in its buffer for the next call, so
 * a descriptor should be read through a single reader for as long as it is used.
 */
#include "platform/UnixSocket.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace UnixSocket
{
namespace
{
// A Unix socket address holds at most about 100 bytes of path. A longer path (a deep home
// folder or system root) is reached through the folder's descriptor in /proc, which keeps the
// address short.
struct Address
{
    explicit Address (const juce::File& file)
    {
        auto path = file.getFullPathName();

        // The path needs its terminating NUL as well, so a path of exactly sizeof (sun_path) bytes
        // already takes the /proc route.
        if (path.getNumBytesAsUTF8() >= sizeof (address.sun_path))
        {
            folderFd = ::open (file.getParentDirectory().getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            // The folder's descriptor stays open for the Address's lifetime, because the kernel
            // resolves "/proc/self/fd/<n>" only while bind or connect runs.
            path = "/proc/self/fd/" + juce::String (folderFd) + "/" + file.getFileName();
        }

        address.sun_family = AF_UNIX;
        // At most size - 1 bytes are copied, and the last byte stays zero from the
        // value-initialised address, so the path always ends in a NUL.
        path.copyToUTF8 (address.sun_path, sizeof (address.sun_path) - 1);
    }

    ~Address()
    {
        if (folderFd >= 0)
            ::close (folderFd);
    }

    const sockaddr* get() const { return reinterpret_cast<const sockaddr*> (&address); }
    socklen_t size() const      { return sizeof (address); }

    sockaddr_un address {};
    // -1 when the path fitted directly; otherwise this object owns the descriptor and closes it.
    int folderFd = -1;

    JUCE_DECLARE_NON_COPYABLE (Address)
};
}

int connectTo (const juce::File& file)
{
    int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

    if (fd < 0)
        return -1;

    Address address (file);

    // A missing file and a file nobody listens at both give -1; callers cannot tell them apart.
    if (::connect (fd, address.get(), address.size()) != 0)
    {
        ::close (fd);
        return -1;
    }

    return fd;
}

int listenAt (const juce::File& file, int backlog)
{
    int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

    if (fd < 0)
        return -1;

    Address address (file);

    // bind() makes the file with the umask's mode; it is narrowed before listen(), as until
    // then nobody can connect.
    if (::bind (fd, address.get(), address.size()) != 0 || ::chmod (address.address.sun_path, 0600) != 0
        || ::listen (fd, backlog) != 0)
    {
        ::close (fd);
        return -1;
    }

    return fd;
}

int listenUnlessServed (const juce::File& file)
{
    // A successful connect means a live listener; the probe is closed at once, so that listener
    // sees a connection that sends nothing.
    if (int probe = connectTo (file); probe >= 0)
    {
        ::close (probe);
        return -1;
    }

    // Reached when the connect failed, either because no file exists or because its owner has
    // ended.
    removeSocketFile (file);
    return listenAt (file);
}

void removeSocketFile (const juce::File& file)
{
    ::unlink (file.getFullPathName().toRawUTF8());
}

bool waitReadable (int fd, int timeoutMs)
{
    pollfd p { fd, POLLIN, 0 };
    return ::poll (&p, 1, timeoutMs) > 0;
}

bool sendAll (int fd, const std::string& bytes)
{
    size_t sent = 0;

    while (sent < bytes.size())
    {
        // MSG_NOSIGNAL makes a vanished peer return EPIPE here instead of raising SIGPIPE in this
        // process.
        auto count = ::send (fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);

        if (count < 0 && errno == EINTR)
            continue;

        // A send of zero bytes also counts as failure, so the loop cannot spin without progress.
        if (count <= 0)
            return false;

        sent += (size_t) count;
    }

    return true;
}

bool peerOf (int fd, Peer& peer)
{
    ucred credentials {};
    socklen_t length = sizeof (credentials);

    if (::getsockopt (fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;

    peer.uid = credentials.uid;
    peer.pid = credentials.pid;
    return true;
}

bool isSameUserOrRoot (const Peer& peer)
{
    // Compares with the real uid of this process; root is let through as well.
    return peer.uid == ::getuid() || peer.uid == 0;
}

bool peerIsSameUserOrRoot (int fd)
{
    Peer peer;
    return peerOf (fd, peer) && isSameUserOrRoot (peer);
}

LineReader::LineReader (int fdToRead, size_t maxBytes) : fd (fdToRead), maxLineBytes (maxBytes) {}

bool LineReader::readLine (std::string& line)
{
    for (;;)
    {
        // The buffer is searched first because an earlier recv may have delivered several lines at
        // once.
        auto end = buffer.find ('\n');

        if (end != std::string::npos)
        {
            line.assign (buffer, 0, end);
            buffer.erase (0, end + 1);
            return true;
        }

        // Only checked when no "\n" is buffered, so the buffer can exceed maxLineBytes by up to
        // one chunk before the stream is given up; with the 1 MiB default, a buffer of 1 MiB + 1
        // byte without a newline fails.
        if (buffer.size() > maxLineBytes)
            return false;

        char chunk[4096];
        auto count = ::recv (fd, chunk, sizeof (chunk), 0);

        if (count < 0 && errno == EINTR)
            continue;

        // Zero is the end of the stream; bytes of a last line without "\n" stay in the buffer and
        // are never returned.
        if (count <= 0)
            return false;

        buffer.append (chunk, (size_t) count);
    }
}
}
