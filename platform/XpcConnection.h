#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <thread>

// Stand-in for a connection to a privileged Mach service: a local socket to the service that
// launchd (platform/ServiceManagement) starts on demand. Messages are JSON objects, one a
// line; each gets an "id", and the service's reply line carries the same "id".
//
// Like the system's connection, it reaches the service on the first message, and once the
// service has gone (or cannot be reached) it is invalidated for good: the invalidation
// handler runs once, and every message still waiting, or sent later, gets its error handler.
// Replies, errors and the invalidation handler run on the connection's own reader thread,
// except the errors of a message that could not be sent, which run on the sending thread.
class XpcConnection
{
public:
    using ReplyHandler = std::function<void (const juce::var& reply)>;
    using ErrorHandler = std::function<void (const juce::String& error)>;

    explicit XpcConnection (juce::String machServiceName);
    ~XpcConnection();

    // Set before the first message.
    void setInvalidationHandler (std::function<void()> handler);

    // Sends message (a JSON object; its "id" is set here). Exactly one of the handlers runs
    // later, unless the connection is destroyed first.
    void sendMessage (juce::DynamicObject::Ptr message, ReplyHandler onReply, ErrorHandler onError);

    void invalidate();
    bool isInvalidated() const;

private:
    struct State;

    bool connectIfNeeded (juce::String& failure);

    std::shared_ptr<State> state;
    std::thread reader;

    JUCE_DECLARE_NON_COPYABLE (XpcConnection)
};
