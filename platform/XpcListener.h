#pragma once

#include "platform/UnixSocket.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The service side of platform/XpcConnection: what a launchd job uses to serve its Mach
// service. It owns the service's socket under the system root, accepts connections only from
// the same user or root, and answers each request line with the line its handler returns.
// Requests of one connection are handled in the order they came.
//
// The service ends when its socket file is gone or replaced (launchd unloaded the job), and
// after idleMs with no connection open.
class XpcListener
{
public:
    // Returns the reply (its "id" is set here), or a void var to send nothing.
    using Handler = std::function<juce::var (const juce::var& request, const UnixSocket::Peer& peer)>;
    using Logger = std::function<void (const juce::String& line)>;

    XpcListener (juce::String machServiceName, Handler handler, Logger logger);
    ~XpcListener();

    // Takes the service's socket; false when another instance keeps serving it.
    bool start();

    // Serves until the socket is gone or the service has been idle for idleMs.
    void run (int idleMs);

private:
    struct Connection;
    struct Served;

    bool socketIsStillOurs() const;
    void serve (std::shared_ptr<Connection> connection);
    void dropFinishedConnections();
    void endConnections();

    const juce::String serviceName;
    Handler handler;
    Logger log;
    juce::File socketFile;
    int lockFd = -1;
    int listenFd = -1;
    ino_t socketInode = 0;

    std::mutex connectionsLock;
    std::vector<Served> connections;
    std::atomic<int> openConnections { 0 };
    std::atomic<juce::uint32> lastActivity { 0 };

    JUCE_DECLARE_NON_COPYABLE (XpcListener)
};
