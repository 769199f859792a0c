#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

// The local stand-in cloud (build/devserver), started for one test on a free loopback port
// and stopped when the object goes (and by itself when the test process dies). Its request
// log (one "METHOD /path status" line per request) goes to a temporary file that is read on
// demand, and its control interface switches faults on.
class DevServerProcess
{
public:
    // Extra arguments go to the server, e.g. { "--products", "2000" }.
    explicit DevServerProcess (const juce::StringArray& extraArguments = {});
    ~DevServerProcess();

    // True once the server has started and told its port.
    bool isRunning() const { return serverPort > 0; }

    juce::String baseUrl() const;   // "http://127.0.0.1:<port>"
    juce::String apiBase() const;   // baseUrl() + "/api"

    // The request lines printed so far, in order.
    juce::StringArray requestLog() const;
    bool waitForLogLine (const juce::String& line, int timeoutMs = 5000) const;

    // A fault as the control interface takes it, e.g. "kind=status&value=500&path=/api/zel/auth&count=1".
    bool addFault (const juce::String& fault);

    // Clears faults, replaced product lists and the recorded requests.
    void reset();

    // The requests received so far: objects with "method", "path", "headers" (names in lower
    // case) and "body".
    juce::var receivedRequests() const;

    // The most recent of them whose path is path; void when there is none.
    juce::var lastRequestTo (const juce::String& path) const;

    // The address of a product's archive as the cloud hands it to an account (the offer of
    // getPluginResourceURL for the product's latest version).
    juce::String archiveUrl (const juce::String& productName, const juce::String& email = "demo@example.com") const;

    // A token or a one-time code of an account, without a login.
    juce::String tokenFor (const juce::String& email) const;
    juce::String codeFor (const juce::String& email) const;

    // Replaces the product-list reply of an account by json, as it stands.
    bool setProductList (const juce::String& email, const juce::String& json) const;

    // A plain request to the server (no application headers); status receives the HTTP status.
    juce::String fetch (const juce::String& pathAndQuery, int* status = nullptr, const juce::String& postBody = {}) const;

    void stop();

private:
    juce::StringArray outputLines() const;

    juce::File outputFile;   // the server's standard output
    pid_t pid = -1;
    int serverPort = 0;
};
