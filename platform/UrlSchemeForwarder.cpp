/*
 * Runs a background thread that accepts one connection at a time on a socket in the user's folder,
 * reads the text until the sender closes its writing side, answers "OK" and posts the text to the
 * handler on the message thread. A second process uses sendToRunningInstance, which shuts its
 * writing side after sending so the reader sees the end, then waits up to five seconds for the
 * two-byte answer. The thread is started by startListening only after listenFd is set.
 */
#include "platform/UrlSchemeForwarder.h"

#include "platform/UnixSocket.h"
#include "platform/UserFolders.h"

#include <juce_events/juce_events.h>

#include <sys/socket.h>
#include <unistd.h>

namespace
{
constexpr size_t maxTextBytes = 64 * 1024;
}

UrlSchemeForwarder::UrlSchemeForwarder (Handler h)
    : juce::Thread ("UrlSchemeForwarder"), handler (std::move (h))
{
}

UrlSchemeForwarder::~UrlSchemeForwarder()
{
    // The thread is stopped before listenFd is closed; it checks threadShouldExit at least every
    // 200 ms.
    stopThread (2000);

    if (listenFd >= 0)
    {
        ::close (listenFd);
        // The file is removed only when this instance listened, so a failed startListening leaves
        // another instance's socket alone.
        UnixSocket::removeSocketFile (socketFile());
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
    int fd = UnixSocket::connectTo (socketFile());

    if (fd < 0)
        return false;

    auto bytes = text.toStdString();
    bool sent = UnixSocket::sendAll (fd, bytes);
    ::shutdown (fd, SHUT_WR);

    char answer[2] {};
    // The answer counts only when both bytes arrive in one recv.
    bool taken = sent && UnixSocket::waitReadable (fd, 5000) && ::recv (fd, answer, sizeof (answer), 0) == 2
                 && answer[0] == 'O' && answer[1] == 'K';
    ::close (fd);
    return taken;
}

bool UrlSchemeForwarder::startListening()
{
    auto file = socketFile();
    file.getParentDirectory().createDirectory();
    listenFd = UnixSocket::listenUnlessServed (file);

    if (listenFd < 0)
        return false;

    startThread();
    return true;
}

void UrlSchemeForwarder::run()
{
    while (! threadShouldExit())
    {
        if (! UnixSocket::waitReadable (listenFd, 200))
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
    if (! UnixSocket::peerIsSameUserOrRoot (clientFd))
        return;

    std::string bytes;
    char buffer[4096];

    // Reading ends at the end of the stream, after 2 seconds of silence, or once 64 KiB or more
    // have arrived; whatever came is taken.
    while (bytes.size() < maxTextBytes && UnixSocket::waitReadable (clientFd, 2000))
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

    // The handler is copied into the call, so it can run even after this object has gone.
    juce::MessageManager::callAsync ([h = handler, text] { h (text); });
}
