#pragma once

#include "cloud/MarnetResponse.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <functional>

// Set by the request layer when any cloud reply has status 401; the controller's timer sees
// it and returns to the login page, and a successful login clears it.
extern std::atomic<bool> globalLoggedOutFlag;

// One call of the cloud API with the application's fixed headers, either blocking
// (performSynchronous) or on a thread of its own (performAsync), whose result comes back on
// the message thread. Status 401 sets globalLoggedOutFlag and status 403 starts the forced
// self-update, whoever made the request.
class MarnetRequest : public juce::Thread,
                      private juce::AsyncUpdater
{
public:
    enum class Method : std::int32_t
    {
        get = 0,    // parameters in the address
        post = 1    // parameters or POST data as the body
    };

    enum class ContentType : std::int32_t
    {
        json = 0,   // "Content-Type: application/json"
        bare = 1,   // no Content-Type header
        none = 2    // no Content-Type header
    };

    MarnetRequest();
    ~MarnetRequest() override;

    // Blocks the calling thread (any thread) until the reply is read or the connection fails.
    static MarnetResponse performSynchronous (const juce::URL& url, Method method, ContentType contentType,
                                              int timeoutMs, const juce::String& token);

    // Called once on a request made with new; returns at once. fn runs later on the message
    // thread with the response, then the request deletes itself.
    void performAsync (const juce::URL& url, Method method, ContentType contentType, int timeoutMs,
                       const juce::String& token, std::function<void (MarnetResponse)> fn);

    // Deletes the asynchronous requests whose result was never delivered, once their thread
    // has ended (waiting at most timeoutMs for each). For the end of the run, after the
    // message loop: their callbacks are not called.
    static void reclaimPending (int timeoutMs);

    // The extra header text of a request, one header a line.
    static juce::String buildHeaders (ContentType contentType, const juce::String& token);

protected:
    void run() override;

    // On the worker thread, once the response is in: hands the result to the message thread.
    virtual void lockAndTrigger();

    std::function<void (MarnetResponse)> callback;
    juce::URL url;
    Method method = Method::get;
    ContentType contentType = ContentType::none;
    juce::String token;
    MarnetResponse response;
    std::atomic<bool> running { false };
    int timeoutMs = 10000;

private:
    void handleAsyncUpdate() override;

    static void handleProgramWideStatus (const MarnetResponse& result);

    JUCE_DECLARE_NON_COPYABLE (MarnetRequest)
};
