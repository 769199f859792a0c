#include "cloud/MarnetRequest.h"

#include "app/Config.h"
#include "app/GlobalLogger.h"
#include "cloud/HttpExchange.h"
#include "install/ResponseHandler.h"
#include "platform/OperatingSystem.h"

#include <mutex>
#include <set>

std::atomic<bool> globalLoggedOutFlag { false };

namespace
{
// The asynchronous requests that exist: each deletes itself after its result was delivered,
// and the ones whose result never will be (the message loop has ended) are reclaimed at the end.
std::mutex& pendingLock()
{
    static std::mutex lock;
    return lock;
}

std::set<MarnetRequest*>& pendingRequests()
{
    static std::set<MarnetRequest*> requests;
    return requests;
}
}

MarnetRequest::MarnetRequest()
    : juce::Thread ("MarnetRequest")
{
    std::lock_guard<std::mutex> guard (pendingLock());
    pendingRequests().insert (this);
}

void MarnetRequest::reclaimPending (int timeoutMs)
{
    std::set<MarnetRequest*> requests;

    {
        std::lock_guard<std::mutex> guard (pendingLock());
        requests = pendingRequests();
    }

    for (auto* request : requests)
    {
        // One still talking to the server cannot be deleted under its thread: it is left.
        if (! request->waitForThreadToExit (timeoutMs))
            continue;

        request->cancelPendingUpdate();
        delete request;
    }
}

MarnetRequest::~MarnetRequest()
{
    {
        std::lock_guard<std::mutex> guard (pendingLock());
        pendingRequests().erase (this);
    }

    // The result is delivered only after the worker has ended (handleAsyncUpdate waits for
    // it), so a request is never destroyed under a running thread.
    jassert (! isThreadRunning());
}

juce::String MarnetRequest::buildHeaders (ContentType type, const juce::String& bearerToken)
{
    juce::String headers;

    if (type == ContentType::json)
        headers << "Content-Type: application/json";

    if (bearerToken.isNotEmpty())
    {
        if (headers.isNotEmpty())
            headers << "\n";

        headers << "Authorization: Bearer " << bearerToken;
    }

    auto version = Config::applicationVersion();

    if (version.isNotEmpty())
        headers << "\n" << "zel-version: " << version;

    if (OperatingSystem::getOperatingSystemName().containsIgnoreCase ("mac"))
        headers << "\n" << "platform: macOS";
    else
        headers << "\n" << "platform: Windows";

    return headers;
}

MarnetResponse MarnetRequest::performSynchronous (const juce::URL& requestUrl, Method requestMethod,
                                                  ContentType requestContentType, int connectionTimeoutMs,
                                                  const juce::String& bearerToken)
{
    auto request = HttpExchange::requestFor (requestUrl, requestMethod == Method::post,
                                             buildHeaders (requestContentType, bearerToken), connectionTimeoutMs);
    auto reply = HttpExchange::perform (request);
    MarnetResponse result;

    if (! reply.arrived)
        return result;

    result.statusCode = reply.statusCode;
    auto body = juce::String::createStringFromData (reply.body.getData(), (int) reply.body.getSize());

    // The raw bytes go before the parse: a whole catalogue would otherwise be held three times.
    reply.body.reset();
    result.json = juce::JSON::parse (body);

    // The logger masks tokens, passwords and codes inside the body.
    globalLoggerLog ("raw json for " + requestUrl.toString (true) + ": <" + body + ">");

    handleProgramWideStatus (result);
    return result;
}

void MarnetRequest::handleProgramWideStatus (const MarnetResponse& result)
{
    if (result.statusCode == 403)
    {
        // updateZel itself makes sure that only one update starts.
        if (globalResponseHandler != nullptr && ! globalResponseHandler->busy)
            globalResponseHandler->updateZel (result.json.isObject() ? result.json["url"].toString() : juce::String(), "", "");
    }
    else if (result.statusCode == 401)
    {
        globalLoggedOutFlag = true;
    }
}

void MarnetRequest::performAsync (const juce::URL& requestUrl, Method requestMethod, ContentType requestContentType,
                                  int connectionTimeoutMs, const juce::String& bearerToken,
                                  std::function<void (MarnetResponse)> fn)
{
    callback = [this, fn = std::move (fn)] (MarnetResponse result)
    {
        if (fn)
            fn (result);

        delete this;
    };

    running = true;
    // Moved in from a copy: JUCE's copy assignment of an address without POST data copies
    // from a null block.
    url = juce::URL (requestUrl);
    method = requestMethod;
    contentType = requestContentType;
    token = bearerToken;
    timeoutMs = connectionTimeoutMs;
    startThread (juce::Thread::Priority::normal);
}

void MarnetRequest::run()
{
    response = performSynchronous (url, method, contentType, timeoutMs, token);
    lockAndTrigger();
}

void MarnetRequest::lockAndTrigger()
{
    // Posting the update needs no message-manager lock; the result always reaches the
    // message thread while its loop runs.
    triggerAsyncUpdate();
}

void MarnetRequest::handleAsyncUpdate()
{
    // The worker triggers this update as its last step; wait until it has really ended, so
    // that the request can be deleted safely afterwards.
    waitForThreadToExit (-1);
    running = false;

    // The completion deletes this request: keep it and the result outside the object.
    auto completion = std::move (callback);
    auto result = response;

    if (completion)
        completion (result);
}
