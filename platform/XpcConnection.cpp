#include "platform/XpcConnection.h"

#include "platform/ServiceManagement.h"
#include "platform/UnixSocket.h"

#include <map>
#include <mutex>
#include <sys/socket.h>
#include <unistd.h>

struct XpcConnection::State
{
    explicit State (juce::String name) : serviceName (std::move (name)) {}

    ~State()
    {
        if (fd >= 0)
            ::close (fd);
    }

    struct Handlers
    {
        ReplyHandler onReply;
        ErrorHandler onError;
    };

    // Marks the connection invalid and hands back what must be told about it; the caller
    // runs the handlers outside the lock.
    std::function<void()> invalidateLocked (std::map<juce::int64, Handlers>& orphans)
    {
        if (invalidated)
            return {};

        invalidated = true;
        orphans.swap (pending);
        return std::move (invalidationHandler);
    }

    void readReplies()
    {
        UnixSocket::LineReader lines (fd);
        std::string line;

        while (lines.readLine (line))
        {
            auto reply = juce::JSON::parse (juce::String::fromUTF8 (line.data(), (int) line.size()));
            Handlers handlers;

            {
                std::lock_guard<std::mutex> guard (lock);
                auto found = pending.find ((juce::int64) reply["id"]);

                if (found == pending.end())
                    continue;

                handlers = std::move (found->second);
                pending.erase (found);
            }

            if (handlers.onReply != nullptr)
                handlers.onReply (reply);
        }

        tellInvalidated ("the connection to " + serviceName + " was interrupted");
    }

    void tellInvalidated (const juce::String& reason)
    {
        std::map<juce::int64, Handlers> orphans;
        std::function<void()> handler;

        {
            std::lock_guard<std::mutex> guard (lock);
            handler = invalidateLocked (orphans);
        }

        for (auto& entry : orphans)
            if (entry.second.onError != nullptr)
                entry.second.onError (reason);

        if (handler != nullptr)
            handler();
    }

    const juce::String serviceName;
    mutable std::mutex lock;   // guards everything below
    std::mutex writeLock;       // held by the one thread that writes to fd
    int fd = -1;
    bool invalidated = false;
    juce::int64 lastId = 0;
    std::map<juce::int64, Handlers> pending;
    std::function<void()> invalidationHandler;
};

XpcConnection::XpcConnection (juce::String machServiceName)
    : state (std::make_shared<State> (std::move (machServiceName)))
{
}

XpcConnection::~XpcConnection()
{
    invalidate();

    // The last owner may be a handler on the reader thread itself; that thread holds the state
    // it still needs and ends on its own.
    if (reader.joinable())
    {
        if (reader.get_id() == std::this_thread::get_id())
            reader.detach();
        else
            reader.join();
    }
}

void XpcConnection::setInvalidationHandler (std::function<void()> handler)
{
    std::lock_guard<std::mutex> guard (state->lock);
    state->invalidationHandler = std::move (handler);
}

bool XpcConnection::isInvalidated() const
{
    std::lock_guard<std::mutex> guard (state->lock);
    return state->invalidated;
}

void XpcConnection::invalidate()
{
    {
        std::lock_guard<std::mutex> guard (state->lock);

        if (state->fd >= 0)
            ::shutdown (state->fd, SHUT_RDWR);   // ends the reader
    }

    // Told here rather than by the reader, so no message can slip onto this connection after
    // invalidate() has returned.
    state->tellInvalidated ("the connection to " + state->serviceName + " was invalidated");
}

bool XpcConnection::connectIfNeeded (juce::String& failure)
{
    {
        std::lock_guard<std::mutex> guard (state->lock);

        if (state->invalidated)
        {
            failure = "the connection to " + state->serviceName + " is invalid";
            return false;
        }

        if (state->fd >= 0)
            return true;
    }

    int fd = Launchd::connectToService (state->serviceName, failure);

    if (fd < 0)
    {
        state->tellInvalidated (failure);
        return false;
    }

    std::lock_guard<std::mutex> guard (state->lock);
    state->fd = fd;
    reader = std::thread ([s = state] { s->readReplies(); });
    return true;
}

void XpcConnection::sendMessage (juce::DynamicObject::Ptr message, ReplyHandler onReply, ErrorHandler onError)
{
    // Writers take turns, so every message goes out whole and in the order it was sent. The
    // reader never needs this lock, so a busy service cannot block it.
    std::unique_lock<std::mutex> writing (state->writeLock);
    juce::String failure;

    if (connectIfNeeded (failure))
    {
        juce::int64 id = 0;

        {
            std::lock_guard<std::mutex> guard (state->lock);

            if (state->invalidated)
            {
                failure = "the connection to " + state->serviceName + " is invalid";
            }
            else
            {
                id = ++state->lastId;
                message->setProperty ("id", id);
                state->pending[id] = { std::move (onReply), onError };
            }
        }

        if (id != 0)
        {
            auto line = juce::JSON::toString (juce::var (message.get()), true).toStdString() + "\n";

            if (UnixSocket::sendAll (state->fd, line))
                return;

            // Unless the reader has already told this message's error, tell it here.
            std::lock_guard<std::mutex> guard (state->lock);

            if (state->pending.erase (id) == 0)
                return;

            failure = "could not send to " + state->serviceName;
        }
    }

    writing.unlock();

    if (onError != nullptr)
        onError (failure);
}
