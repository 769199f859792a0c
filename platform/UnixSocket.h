#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <sys/types.h>

// Small helpers for the local sockets that stand in for the system's message channels (the
// URL-scheme hand-over, the helper tool's service). Descriptors are plain ints, -1 when
// missing; every descriptor made here is close-on-exec.
namespace UnixSocket
{
// Connects to the socket at file; -1 when nobody listens there.
int connectTo (const juce::File& file);

// Binds a socket at file (mode 0600) and listens; -1 on failure. A file left at that place
// must be removed by the caller first (removeSocketFile).
int listenAt (const juce::File& file, int backlog = 8);

// Listens at file unless another process answers there already (-1 then, as on failure). A
// socket file that nobody answers at was left by a process that ended without removing it,
// and is replaced.
int listenUnlessServed (const juce::File& file);

// Removes a socket file. (juce::File takes a socket for a folder and cannot delete it.)
void removeSocketFile (const juce::File& file);

// True when fd has data (or end of stream) within timeoutMs.
bool waitReadable (int fd, int timeoutMs);

// Writes all bytes; false when the peer went away.
bool sendAll (int fd, const std::string& bytes);

struct Peer
{
    uid_t uid = 0;
    pid_t pid = 0;
};

// The credentials of the process at the other end; false when they cannot be read.
bool peerOf (int fd, Peer& peer);

// Only processes of the same user, or root, may talk to our listeners.
bool isSameUserOrRoot (const Peer& peer);
bool peerIsSameUserOrRoot (int fd);

// Splits what arrives on a stream into lines ending in "\n". A line longer than maxLineBytes
// ends the stream, so a peer cannot make us buffer without bound.
class LineReader
{
public:
    explicit LineReader (int fd, size_t maxLineBytes = 1024 * 1024);

    // Blocks until a whole line has come (without its "\n"); false at the end of the stream.
    bool readLine (std::string& line);

private:
    int fd;
    size_t maxLineBytes;
    std::string buffer;
};
}
